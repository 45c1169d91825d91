#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/base/Result.h"
#include "host/core/Engine.h"

namespace mb {

class ScriptRunner;

// The labels the overlay drew in the last frame, as the dump writes them: text, rectangle
// [x, y, width, height] in pixels from the top left, font size, colour [r, g, b, a], alignment.
Data dumpOverlay(const Overlay& overlay);

// A script command. Its usage line names the command and its words: a word in brackets may be
// left out, and a last word ending in "..." takes the rest of the line ("expect-log LINE...").
// The runner checks the number of words against it before the handler runs.
struct RunnerCommand {
    std::string usage;
    std::string description;
    // Gets the words after the command; fails with what is wrong with the line.
    std::function<Status(ScriptRunner&, const std::vector<std::string>& args)> run;

    std::string name() const;
};

// Drives an engine from a script, one command per line ("#" starts a comment). Each input
// command takes effect in the next frame, which it runs. When no object with the tag is on the
// screen, tap-tagged and drag-onto do nothing and say so on the error stream, and the script goes
// on, as a child's play goes on after a game has ended. The end of the script quits like
// `quit`. A failed expectation or a bad line prints its line number and the reason and stops
// with exit code 1; so does a configuration error of the engine. A script that cannot be read
// stops with exit code 2.
class ScriptRunner {
public:
    // A line longer than this stops the script.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    // No single command advances the virtual clock by more than a day.
    static constexpr double kMaxSecondsPerLine = 24 * 60 * 60;
    // A soak loads the next scene of the scene list after this many events.
    static constexpr long long kSoakEventsPerScene = 200;

    // The commands every runner knows.
    static const std::vector<RunnerCommand>& builtInCommands();
    // The commands as a help text, one a line: usage, then description.
    static std::string describe(const std::vector<RunnerCommand>& commands);

    ScriptRunner(Engine& engine, std::ostream& errors);
    void addCommand(RunnerCommand command);
    int run(std::istream& script, const std::string& scriptName);

    Engine& engine() const { return engine_; }
    // Runs that many frames; false if the engine stopped on an error or the frame hook stopped
    // the run.
    bool advance(long long frames);
    // Presses the shown object named by the first word at its centre: `click NAME` and
    // `hold NAME SECONDS`, which `command` names in messages.
    Status press(const std::string& command, const std::vector<std::string>& args);
    // Called after every frame the script runs (a window draws it); returning false ends the
    // script there as `quit` would.
    void setFrameHook(std::function<bool()> hook) { frameHook_ = std::move(hook); }

private:
    std::string execute(const std::vector<std::string>& words);
    std::string centreOf(const std::string& name, Vec2& out) const;
    Vec2 centreOf(const GameObject& o) const;
    bool onScreen(Vec2 p) const;
    // The shown objects with the tag whose centre is on the screen, oldest first.
    std::vector<GameObject*> taggedOnScreen(const std::string& tag) const;
    // A remark on the error stream that does not stop the script.
    void note(const std::string& text);
    std::string frameStep(bool down, Vec2 at);
    // The whole frames of a span of seconds that one line may advance; returns an error text.
    std::string framesFor(const std::string& command, const std::string& seconds,
                          long long& frames) const;

    std::string pressObject(const std::string& command, const std::vector<std::string>& args);
    std::string wait(const std::vector<std::string>& args);
    std::string frames(const std::vector<std::string>& args);
    std::string pointer(const std::string& command, const std::vector<std::string>& args);
    std::string slide(const std::vector<std::string>& args);
    std::string touches(const std::vector<std::string>& args);
    std::string timescale(const std::vector<std::string>& args);
    std::string expectScene(const std::vector<std::string>& args);
    std::string expectLog(const std::vector<std::string>& args);
    std::string dump(const std::vector<std::string>& args);
    std::string tapTagged(const std::vector<std::string>& args);
    std::string dragOnto(const std::vector<std::string>& args);
    std::string call(const std::vector<std::string>& args);
    std::string adClose(const std::vector<std::string>& args);
    std::string network(const std::vector<std::string>& args);
    std::string soak(const std::vector<std::string>& args);

    Engine& engine_;
    std::ostream& errors_;
    std::vector<RunnerCommand> commands_;
    std::map<std::string, std::size_t> byName_;
    Vec2 pointer_;
    bool down_ = false;
    bool quit_ = false;
    std::string where_;     // "script:line: " of the line being run
    bool stopped_ = false;  // the frame hook ended the run
    std::function<bool()> frameHook_;
};

}  // namespace mb
