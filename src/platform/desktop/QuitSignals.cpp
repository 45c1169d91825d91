#include "platform/desktop/QuitSignals.h"

#include <atomic>

namespace mb {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

std::atomic<int> firstCaught{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

void onSignal(int signal) {
    int none = 0;
    firstCaught.compare_exchange_strong(none, signal);
}

}  // namespace

QuitSignals::QuitSignals() {
    firstCaught = 0;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal broke off (a wait for events, a write) go on.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        // A signal ignored from the start stays ignored, as every program keeps it: `nohup`
        // ignores SIGHUP so that the app outlives the terminal, and a shell ignores SIGINT for
        // what it starts in the background.
        if (sigaction(kSignals[i], nullptr, &earlier_[i]) != 0 || earlier_[i].sa_handler == SIG_IGN)
            continue;
        installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals() {
    for (int i = 0; i < 3; ++i)
        if (installed_[i]) sigaction(kSignals[i], &earlier_[i], nullptr);
}

int QuitSignals::caught() const {
    return firstCaught.load();
}

std::string QuitSignals::name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace mb
