#pragma once

#include <csignal>
#include <string>

namespace mb {

// The signals that ask a running program to end: SIGTERM (a grown-up's `kill`, a session's
// shutdown), SIGHUP (the terminal or the session going away, a logout) and SIGINT (Ctrl+C).
// SDL would turn SIGTERM and SIGINT into its quit event, which the child lock refuses as it
// refuses the close button, and SIGHUP would end the app at once, with nothing written. So SDL
// is told to leave signals alone and they are caught here while an instance lives: the handler
// only stores the signal's number in a lock-free atomic (all a signal handler may safely do),
// and the frame loop reads it and quits as a grown-up leaving does. A signal the app was started
// with ignored stays ignored. One instance at a time; it puts back the handlers it found when it
// goes.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The first of these signals caught since this instance began, 0 for none.
    int caught() const;
    // "SIGTERM", "SIGHUP" or "SIGINT".
    static std::string name(int signal);

private:
    struct sigaction earlier_[3] = {};
    bool installed_[3] = {};
};

}  // namespace mb
