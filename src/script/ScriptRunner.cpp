/*
 * Runs a script against the engine: run() reads a line, strips the comment, splits it into words
 * and hands them to execute(), which finds the command, checks the word count against its usage
 * line and calls the handler. Handlers change the engine's input and then advance it frame by
 * frame, sharing the last pointer position and button state between lines. A handler returns an
 * error text or "" and does not end the run itself; run() decides that from the quit flag, the
 * frame hook's flag, the engine's error and the returned text, in that order of lines and checks.
 */
#include "script/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "host/base/JsonData.h"
#include "host/components/ScreenView.h"
#include "host/components/UiText.h"
#include "host/core/Overlay.h"
#include "host/ports/AdService.h"
#include "host/scene/OperationCall.h"
#include "script/ScriptText.h"

namespace mb {

using namespace script;

namespace {

// How many words a command takes, read from its usage line.
struct Arity {
    std::size_t min = 0;
    std::size_t max = 0;
};

// Works out the limits from the usage text alone, so a new command needs no separate count. "call
// NAME CLASS OP [ARG...]" gives at least 3 words and no upper limit, "expect-log LINE..." at least
// 1, and "release" exactly 0.
Arity arityOf(const std::string& usage) {
    const auto words = splitWords(usage);
    Arity a;
    // Starts at 1 because word 0 is the command's name.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool optional = w.front() == '[';
        // A word with dots takes the rest of the line, so nothing after it in the usage line is
        // counted.
        if (w.find("...") != std::string::npos) {
            a.max = std::numeric_limits<std::size_t>::max();
            if (!optional) ++a.min;
            break;
        }
        ++a.max;
        if (!optional) ++a.min;
    }
    return a;
}

// Keeps the end of the input apart from an empty line, which is a Line with no text.
enum class LineRead { Line, End, TooLong };

// Reads one line, keeping no more of it than the cap, so that endless input cannot grow memory.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') return LineRead::Line;
        // Checked after the newline, so a line of exactly the cap is still accepted and only one
        // more byte makes it too long. The rest of such a line stays unread, as run() stops there.
        if (line.size() == ScriptRunner::kMaxLineBytes) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts as a line. Only when nothing was read before the
    // end is the input finished.
    return line.empty() ? LineRead::End : LineRead::Line;
}

}  // namespace

Data dumpOverlay(const Overlay& overlay) {
    // Indexed by the number of the alignment, so the order must follow the enumerators, and a new
    // alignment used by a label needs an entry here.
    static const char* const kAnchors[] = {"upper left", "upper centre", "upper right",
                                           "middle centre"};
    Data::Array labels;
    for (const OverlayLabel& l : overlay.labels()) {
        const ScreenRect& r = l.rect;
        const Rgba8& c = l.style.color;
        labels.emplace_back(Data::Object{
            {"text", Data(l.text)},
            {"rect", Data(Data::Array{Data(r.x), Data(r.y), Data(r.width), Data(r.height)})},
            {"fontSize", Data(l.style.fontSize)},
            {"color", Data(Data::Array{Data(c.r), Data(c.g), Data(c.b), Data(c.a)})},
            {"alignment", Data(kAnchors[static_cast<int>(l.style.alignment)])}});
    }
    return labels;
}

std::string RunnerCommand::name() const {
    // A usage line without a space, such as "release", is the name as a whole, since substr then
    // takes everything.
    return usage.substr(0, usage.find(' '));
}

// Builds the table once, on the first call, and hands out the same list afterwards. The short
// handlers stand in the table itself, while the longer ones are member functions.
const std::vector<RunnerCommand>& ScriptRunner::builtInCommands() {
    using R = ScriptRunner;
    // The runner's own lines tell what went wrong as a text, "" when the line did its work.
    struct Line {
        // The word count check reads this text too, so changing its words or brackets changes
        // which lines are accepted.
        std::string usage;
        std::string description;
        std::function<std::string(R&, const Args&)> run;
    };
    static const std::vector<Line> lines = {
        {"wait SECONDS", "advance that many real seconds (whole frames, at most a day)", &R::wait},
        {"frames COUNT", "advance that many frames (at most a day's worth)", &R::frames},
        {"press X Y", "put the pointer down at screen pixel (X, Y), from the bottom left",
         [](R& r, const Args& a) { return r.pointer("press", a); }},
        {"move X Y", "move the pointer, held or not",
         [](R& r, const Args& a) { return r.pointer("move", a); }},
        {"release", "lift the pointer",
         [](R& r, const Args&) { return r.frameStep(false, r.pointer_); }},
        {"tap X Y", "press, then release one frame later",
         [](R& r, const Args& a) { return r.pointer("tap", a); }},
        {"click NAME", "press and release at the centre of the shown object NAME",
         [](R& r, const Args& a) { return r.pressObject("click", a); }},
        {"hold NAME SECONDS", "press on the shown object NAME, wait, release",
         [](R& r, const Args& a) { return r.pressObject("hold", a); }},
        {"slide NAME1 NAME2 SECONDS",
         "press on NAME1, slide to NAME2 over that many seconds (a step each frame), lift",
         &R::slide},
        {"key K", "press key K",
         [](R& r, const Args& a) {
             // The key is set before the frame runs, so that frame sees it.
             r.engine_.input().pressKey(a[0]);
             return r.advance(1) ? "" : "stopped";
         }},
        {"key-down K", "press key K and keep it down",
         [](R& r, const Args& a) {
             r.engine_.input().keyDown(a[0]);
             return r.advance(1) ? "" : "stopped";
         }},
        {"key-up K", "let go of key K",
         [](R& r, const Args& a) {
             r.engine_.input().releaseKey(a[0]);
             return r.advance(1) ? "" : "stopped";
         }},
        {"touches N", "N fingers down (0 to 10); the extra ones hold still", &R::touches},
        {"timescale S", "set the time scale (0 to 100)", &R::timescale},
        {"expect-scene NAME", "fail unless NAME is the current scene", &R::expectScene},
        {"expect-log LINE...",
         "fail unless the debug log has had exactly that line (among the latest 10,000 or more)",
         &R::expectLog},
        {"dump FILE",
         "write every object of the scene with its state, the stored settings, what the ad "
         "service shows (banner, interstitial) and the request configuration it holds, as JSON",
         &R::dump},
        {"tap-tagged TAG",
         "tap the centre of the oldest object with that tag on the screen (the oldest item of a "
         "mini-game)",
         &R::tapTagged},
        {"drag-onto NAME TAG SECONDS",
         "press on the shown object NAME and slide the finger over that many seconds to the "
         "centre of the object with that tag nearest to NAME on the screen, following it, then "
         "release",
         &R::dragOnto},
        {"call NAME CLASS OP [ARG...]",
         "call an operation of a component on the shown object NAME, as a control would", &R::call},
        {"ad-close", "close the interstitial ad that is showing", &R::adClose},
        {"network on|off", "switch the network on or off", &R::network},
        {"soak EVENTS SEED",
         "play that many seeded random input events, loading each listed scene after the first "
         "in turn every " +
             std::to_string(kSoakEventsPerScene),
         &R::soak},
        {"quit", "the app-quit moment, then stop with exit code 0",
         [](R& r, const Args&) {
             // Only sets the flag. run() leaves its loop before reading another line and then
             // quits the engine, the same way as at the end of the script.
             r.quit_ = true;
             return "";
         }},
    };
    // Wraps each text-returning handler into the Status form that commands added from outside use,
    // so execute() needs only one way to call them. Every wrapper holds its own copy of the
    // handler.
    static const std::vector<RunnerCommand> commands = [] {
        std::vector<RunnerCommand> out;
        for (const Line& l : lines)
            out.push_back({l.usage, l.description, [run = l.run](R& r, const Args& a) -> Status {
                               std::string error = run(r, a);
                               if (error.empty()) return {};
                               return Error{std::move(error)};
                           }});
        return out;
    }();
    return commands;
}

std::string ScriptRunner::describe(const std::vector<RunnerCommand>& commands) {
    // The longest usage sets the column. With usages of 4 and 9 characters the width is 9, and
    // they get 7 and 2 spaces, so both descriptions start at the same column.
    std::size_t width = 0;
    for (const RunnerCommand& c : commands) width = std::max(width, c.usage.size());
    std::string out;
    for (const RunnerCommand& c : commands)
        out += "  " + c.usage + std::string(width + 2 - c.usage.size(), ' ') + c.description + "\n";
    return out;
}

ScriptRunner::ScriptRunner(Engine& engine, std::ostream& errors)
    : engine_(engine), errors_(errors) {
    // The built-in commands go in first, so a later addCommand() with one of their names replaces
    // it.
    for (const RunnerCommand& c : builtInCommands()) addCommand(c);
}

void ScriptRunner::addCommand(RunnerCommand command) {
    // Taken before the command is moved away, since the name is cut from its usage line.
    const std::string name = command.name();
    if (auto it = byName_.find(name); it != byName_.end()) {
        // A replacement keeps the old position, so the index in the map stays valid.
        commands_[it->second] = std::move(command);
        return;
    }
    // The map holds positions and not pointers, because the vector may move its elements when it
    // grows. The size before the push is the position of the new command.
    byName_[name] = commands_.size();
    commands_.push_back(std::move(command));
}

bool ScriptRunner::advance(long long frames) {
    for (long long i = 0; i < frames; ++i) {
        engine_.step();
        // The engine's error is checked before the hook, so a frame that failed is not passed to
        // the hook, and stopped_ stays false for it.
        if (engine_.fatalError()) return false;
        if (frameHook_ && !frameHook_()) {
            stopped_ = true;
            return false;
        }
    }
    return true;
}

std::string ScriptRunner::centreOf(const std::string& name, Vec2& out) const {
    GameObject* o = engine_.find(name);
    if (!o) return "no shown object named \"" + name + "\"";
    // Set only when the object is found; on an error the caller's value is left alone.
    out = centreOf(*o);
    return {};
}

std::string ScriptRunner::frameStep(bool down, Vec2 at) {
    // The one place that changes the pointer for the script lines. Keeping both values lets a
    // later move go on dragging, and lets release and touches act at the last position.
    down_ = down;
    pointer_ = at;
    engine_.input().setPointer(down_, pointer_);
    return advance(1) ? "" : "stopped";
}

std::string ScriptRunner::execute(const std::vector<std::string>& words) {
    // Needs at least one word; run() skips blank lines before calling this.
    auto it = byName_.find(words[0]);
    if (it == byName_.end()) return "unknown command \"" + words[0] + "\"";
    const RunnerCommand& command = commands_[it->second];
    const Args args(words.begin() + 1, words.end());
    const Arity arity = arityOf(command.usage);
    // The handlers index their words without checking, relying on this test. A usage line that
    // allows fewer words than its handler reads would make it read past the end.
    if (args.size() < arity.min || args.size() > arity.max) return "usage: " + command.usage;
    const Status done = command.run(*this, args);
    return done ? "" : done.error();
}

// --- the script -------------------------------------------------------------------------------

int ScriptRunner::run(std::istream& script, const std::string& scriptName) {
    // An engine that has already failed runs no line at all.
    if (engine_.fatalError()) {
        errors_ << *engine_.fatalError() << "\n";
        return 1;
    }
    std::string line;
    int number = 0;
    const auto where = [&] { return scriptName + ":" + std::to_string(number) + ": "; };
    while (!quit_ && !stopped_) {
        const LineRead read = readLine(script, line);
        if (read == LineRead::End) break;
        // Counted before comments and blank lines are dropped, so the number in a message matches
        // the line in the script.
        ++number;
        if (read == LineRead::TooLong) {
            errors_ << where() << "the line is longer than 64 KiB\n";
            return 1;
        }
        // Cuts at the first # wherever it stands, also inside a quoted argument.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto words = splitWords(line);
        if (words.empty()) continue;
        // Kept for note(), which is called deep inside a handler and has no other way to know the
        // line.
        where_ = where();
        const std::uint64_t frameBefore = engine_.time().frame;
        const std::string error = execute(words);
        // Must come before the error text is looked at: a stop by the hook makes the handler
        // return "stopped", which is not a failure. The run then quits the engine and normally
        // returns 0.
        if (stopped_ && !engine_.fatalError()) break;
        // Checked before the line's own text, which in this case is often just "stopped" and says
        // less than the engine's error.
        if (engine_.fatalError()) {
            // A failure the line raised itself, without running a frame (a `call`), is the
            // script's; one raised by a frame names its own source.
            errors_ << (engine_.time().frame == frameBefore ? where() : "") << *engine_.fatalError()
                    << "\n";
            return 1;
        }
        if (!error.empty()) {
            errors_ << where() << error << "\n";
            return 1;
        }
    }
    // The reader reports the end of the input for a read error as well, so the stream's state has
    // to tell the two apart.
    if (script.bad()) {
        errors_ << scriptName << ": cannot read the script\n";
        return 2;
    }
    // Reached after the last line, a quit line or a stop by the hook. A failed line returns
    // earlier and does not come here.
    engine_.quit();
    // Quitting can itself raise an engine error, which still has to turn the exit code into 1.
    if (engine_.fatalError()) {
        errors_ << *engine_.fatalError() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace mb
