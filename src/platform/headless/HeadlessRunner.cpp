#include "platform/headless/HeadlessRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/components/UiText.h"
#include "host/device/AdService.h"
#include "host/scene/OperationCall.h"
#include "host/services/JsonData.h"

namespace mb {

namespace {

using Args = std::vector<std::string>;

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

enum class NumberText { NotANumber, Finite, NotFinite };

// Reads a whole word as a number; nan, infinities and numbers beyond a double's range read as
// numbers that are not finite.
NumberText readNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ptr != end || text.empty()) return NumberText::NotANumber;
    return ec == std::errc() && std::isfinite(out) ? NumberText::Finite : NumberText::NotFinite;
}

bool parseNumber(const std::string& text, double& out) {
    return readNumber(text, out) == NumberText::Finite;
}

bool parseCount(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

std::string join(Args::const_iterator from, Args::const_iterator to) {
    std::string out;
    for (auto it = from; it != to; ++it) out += (it == from ? "" : " ") + *it;
    return out;
}

// How many words a command takes, read from its usage line.
struct Arity {
    std::size_t min = 0;
    std::size_t max = 0;
};

// Word 0 is the command itself and is not counted. "wait SECONDS" gives exactly 1, "expect-log
// LINE..." at least 1, and "call NAME CLASS OP [ARG...]" at least 3 with no upper limit.
// Alternatives such as "correct|wrong" hold no space and count as one word, so the handler has to
// check which one it got.
Arity arityOf(const std::string& usage) {
    const auto words = splitWords(usage);
    Arity a;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool optional = w.front() == '[';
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

enum class LineRead { Line, End, TooLong };

// Reads one line, keeping no more of it than the cap, so that endless input cannot grow memory.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') return LineRead::Line;
        // Tested before the byte is stored: a line of exactly the cap passes if its newline comes
        // next, and one more byte makes it TooLong. The rest of such a line stays unread, so the
        // caller cannot simply go on with the next line.
        if (line.size() == HeadlessRunner::kMaxLineBytes) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts as a line; End means that nothing was left to
    // read.
    return line.empty() ? LineRead::End : LineRead::Line;
}

// A whole number written in decimal digits alone.
std::optional<long long> readWholeNumber(std::string_view text) {
    long long n = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return n;
}

// The sum a grown-up reads from a question "a+b=?".
std::optional<long long> readSum(std::string_view question) {
    const std::size_t plus = question.find('+');
    if (plus == std::string_view::npos || !question.ends_with("=?")) return std::nullopt;
    const auto a = readWholeNumber(question.substr(0, plus));
    const auto b = readWholeNumber(question.substr(plus + 1, question.size() - plus - 3));
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

// An answer button: "Answer_" followed by its number.
bool isAnswerButton(const std::string& name) {
    constexpr std::string_view kPrefix = "Answer_";
    return name.starts_with(kPrefix) &&
           readWholeNumber(std::string_view(name).substr(kPrefix.size()));
}

// The text a button shows: on its own object or on a child.
const UiText* shownText(const GameObject& button) {
    if (const UiText* t = button.getComponent<UiText>()) return t;
    for (const auto& child : button.transform().children())
        if (child->activeSelf())
            if (const UiText* t = child->getComponent<UiText>()) return t;
    return nullptr;
}

}  // namespace

Data dumpOverlay(const Overlay& overlay) {
    // Indexed by the numeric value of the label's alignment, so the order here must follow that
    // enum.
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
    // For a usage of one word, such as "quit", find() returns npos and substr() takes the whole
    // text.
    return usage.substr(0, usage.find(' '));
}

const std::vector<RunnerCommand>& HeadlessRunner::builtInCommands() {
    using R = HeadlessRunner;
    static const std::vector<RunnerCommand> commands = {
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
             r.engine_.input().pressKey(a[0]);
             return r.advance(1) ? "" : "stopped";
         }},
        {"touches N", "N fingers down (0 to 10); the extra ones hold still", &R::touches},
        {"timescale S", "set the time scale (0 to 100)", &R::timescale},
        {"expect-scene NAME", "fail unless NAME is the current scene", &R::expectScene},
        {"expect-log LINE...", "fail unless the debug log has had exactly that line",
         &R::expectLog},
        {"dump FILE",
         "write every object of the scene with its state, the stored settings and what the ad "
         "service shows (banner, interstitial) as JSON",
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
        {"answer correct|wrong",
         "read the parental gate's question (a+b=?) and click an answer button that shows the "
         "sum, or one that does not",
         &R::answer},
        {"ad-close", "close the interstitial ad that is showing", &R::adClose},
        {"network on|off", "switch the network on or off", &R::network},
        {"quit", "the app-quit moment, then stop with exit code 0",
         [](R& r, const Args&) {
             r.quit_ = true;
             return "";
         }},
    };
    return commands;
}

std::string HeadlessRunner::describe(const std::vector<RunnerCommand>& commands) {
    // The longest usage sets the column width, and every description starts two spaces to the
    // right of it.
    std::size_t width = 0;
    for (const RunnerCommand& c : commands) width = std::max(width, c.usage.size());
    std::string out;
    for (const RunnerCommand& c : commands)
        out += "  " + c.usage + std::string(width + 2 - c.usage.size(), ' ') + c.description + "\n";
    return out;
}

HeadlessRunner::HeadlessRunner(Engine& engine, std::ostream& errors)
    : engine_(engine), errors_(errors) {
    // Each runner gets its own copies, so replacing a command with addCommand() leaves the shared
    // list unchanged.
    for (const RunnerCommand& c : builtInCommands()) addCommand(c);
}

void HeadlessRunner::addCommand(RunnerCommand command) {
    const std::string name = command.name();
    // A known name replaces the old command in its slot, so the positions stored in byName_ stay
    // valid. This is how a caller can override a built-in command.
    if (auto it = byName_.find(name); it != byName_.end()) {
        commands_[it->second] = std::move(command);
        return;
    }
    byName_[name] = commands_.size();
    commands_.push_back(std::move(command));
}

// A count of 0 runs nothing and returns true. The engine error is checked before the hook, so the
// hook is not called after a failed frame. Only the hook sets stopped_, which lets run() tell a
// wanted stop from a failure, as both return false here.
bool HeadlessRunner::advance(long long frames) {
    for (long long i = 0; i < frames; ++i) {
        engine_.step();
        if (engine_.fatalError()) return false;
        if (frameHook_ && !frameHook_()) {
            stopped_ = true;
            return false;
        }
    }
    return true;
}

std::string HeadlessRunner::centreOf(const std::string& name, Vec2& out) const {
    // On failure `out` is left untouched, so callers must check the returned text before using the
    // position.
    GameObject* o = engine_.find(name);
    if (!o) return "no shown object named \"" + name + "\"";
    out = centreOf(*o);
    return {};
}

std::string HeadlessRunner::frameStep(bool down, Vec2 at) {
    // Both values outlast the frame because later commands build on them: "move" keeps the held
    // state, while "release" and "touches" reuse the last position.
    down_ = down;
    pointer_ = at;
    engine_.input().setPointer(down_, pointer_);
    return advance(1) ? "" : "stopped";
}

std::string HeadlessRunner::execute(const std::vector<std::string>& words) {
    // Needs at least one word; run() skips empty lines before it gets here.
    auto it = byName_.find(words[0]);
    if (it == byName_.end()) return "unknown command \"" + words[0] + "\"";
    const RunnerCommand& command = commands_[it->second];
    const Args args(words.begin() + 1, words.end());
    const Arity arity = arityOf(command.usage);
    // Handlers index their words without checking the size, so they rely on this test and on a
    // usage line that matches them.
    if (args.size() < arity.min || args.size() > arity.max) return "usage: " + command.usage;
    return command.run(*this, args);
}

// --- commands ---------------------------------------------------------------------------------

std::string HeadlessRunner::framesFor(const std::string& command, const std::string& seconds,
                                      long long& frames) const {
    double s = 0;
    if (!parseNumber(seconds, s) || s < 0 || s > kMaxSecondsPerLine)
        return command + ": \"" + seconds + "\" is not a number of seconds (0 to 86400)";
    frames = std::llround(s / engine_.fixedStep());
    return "";
}

std::string HeadlessRunner::wait(const Args& args) {
    long long n = 0;
    if (auto e = framesFor("wait", args[0], n); !e.empty()) return e;
    return advance(n) ? "" : "stopped";
}

std::string HeadlessRunner::frames(const Args& args) {
    const long long most = std::llround(kMaxSecondsPerLine / engine_.fixedStep());
    long long n = 0;
    if (!parseCount(args[0], n) || n > most)
        return "frames: \"" + args[0] + "\" is not a frame count (0 to " + std::to_string(most) +
               ")";
    return advance(n) ? "" : "stopped";
}

std::string HeadlessRunner::pointer(const std::string& command, const Args& args) {
    double x = 0, y = 0;
    if (!parseNumber(args[0], x) || !parseNumber(args[1], y) || std::fabs(x) > 1e6 ||
        std::fabs(y) > 1e6)
        return command + ": the position must be two numbers of pixels";
    const Vec2 at{static_cast<float>(x), static_cast<float>(y)};
    if (command == "move") return frameStep(down_, at);
    if (auto e = frameStep(true, at); !e.empty() || command == "press") return e;
    return frameStep(false, at);
}

std::string HeadlessRunner::pressObject(const std::string& command, const Args& args) {
    long long held = 0;
    if (command == "hold")
        if (auto e = framesFor("hold", args[1], held); !e.empty()) return e;
    Vec2 at;
    if (auto e = centreOf(args[0], at); !e.empty()) return command + ": " + e;
    if (auto e = frameStep(true, at); !e.empty()) return e;
    if (!advance(held)) return "stopped";
    return frameStep(false, at);
}

std::string HeadlessRunner::slide(const Args& args) {
    long long steps = 0;
    if (auto e = framesFor("slide", args[2], steps); !e.empty()) return e;
    Vec2 from, to;
    if (auto e = centreOf(args[0], from); !e.empty()) return "slide: " + e;
    if (auto e = centreOf(args[1], to); !e.empty()) return "slide: " + e;
    if (auto e = frameStep(true, from); !e.empty()) return e;
    // One step of the way each frame, arriving in the last one.
    steps = std::max(1LL, steps);
    for (long long k = 1; k <= steps; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(steps);
        if (auto e = frameStep(true, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            !e.empty())
            return e;
    }
    return frameStep(false, to);
}

std::string HeadlessRunner::touches(const Args& args) {
    long long n = 0;
    if (!parseCount(args[0], n) || n > 10)
        return "touches: \"" + args[0] + "\" is not a number of fingers (0 to 10)";
    const int fingers = static_cast<int>(n);
    engine_.input().setExtraTouches(fingers > 1 ? fingers - 1 : 0);
    return frameStep(fingers > 0, pointer_);
}

std::string HeadlessRunner::timescale(const Args& args) {
    double s = 0;
    if (!parseNumber(args[0], s) || s < 0 || s > 100)
        return "timescale: \"" + args[0] + "\" is not a time scale (0 to 100)";
    engine_.setTimeScale(static_cast<float>(s));
    return "";
}

std::string HeadlessRunner::expectScene(const Args& args) {
    if (engine_.currentSceneName() == args[0]) return "";
    return "expected scene \"" + args[0] + "\", the current scene is \"" +
           engine_.currentSceneName() + "\"";
}

std::string HeadlessRunner::expectLog(const Args& args) {
    const std::string line = join(args.begin(), args.end());
    const auto& lines = engine_.log().lines();
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return "";
    return "the log has no line \"" + line + "\"";
}

std::string HeadlessRunner::dump(const Args& args) {
    Data scene = engine_.dumpScene();
    scene.set("overlay", dumpOverlay(engine_.lastOverlay()));
    std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
    out << toJson(scene, 2) << "\n";
    if (!out) return "dump: cannot write \"" + args[0] + "\"";
    return "";
}

std::string HeadlessRunner::call(const Args& args) {
    GameObject* o = engine_.find(args[0]);
    if (!o) return "call: no shown object named \"" + args[0] + "\"";
    Component* target = componentOfClass(*o, args[1]);
    if (!target) return "call: \"" + args[0] + "\" has no " + args[1] + " component";

    // The argument's words read as the scene data's values would: a number, true or false, or
    // a text (in double quotes, a text whatever it looks like).
    const std::string text = join(args.begin() + 3, args.end());
    Data arg;
    double number = 0;
    const NumberText kind = readNumber(text, number);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        arg = text.substr(1, text.size() - 2);
    else if (kind == NumberText::NotFinite)
        return "call: \"" + text + "\" is not a finite number";
    else if (kind == NumberText::Finite)
        arg = number;
    else if (text == "true" || text == "false")
        arg = text == "true";
    else
        arg = text;
    const auto findObject = [this](const Data& a) -> GameObject* {
        if (!a.isString())
            throw DataError("expected an object's name, got " + std::string(a.typeName()));
        GameObject* found = engine_.find(a.asString());
        if (!found) throw DataError("no shown object named \"" + a.asString() + "\"");
        return found;
    };
    Binding binding;
    const std::string error =
        bindOperation(*target, args[2], args.size() > 3 ? &arg : nullptr, findObject, binding);
    if (!error.empty()) return "call: " + error;
    binding.invoke();
    return "";
}

std::string HeadlessRunner::findAnswer(bool correct, std::string& button) const {
    GameObject* question = engine_.find("Question");
    const UiText* text = question ? question->getComponent<UiText>() : nullptr;
    if (!text) return "the parental gate is not shown (no shown text named \"Question\")";
    const std::optional<long long> sum = readSum(text->text);
    if (!sum) return "the question \"" + text->text + "\" does not read as a+b=?";
    engine_.forEachObject([&](GameObject& o) {
        if (!button.empty() || !o.activeInHierarchy() || !isAnswerButton(o.name())) return;
        const UiText* shown = shownText(o);
        const std::optional<long long> value = shown ? readWholeNumber(shown->text) : std::nullopt;
        if (value && (*value == *sum) == correct) button = o.name();
    });
    if (!button.empty()) return "";
    return std::string("no shown answer button shows ") + (correct ? "" : "anything but ") +
           "the sum " + std::to_string(*sum);
}

std::string HeadlessRunner::answer(const Args& args) {
    if (args[0] != "correct" && args[0] != "wrong") return "usage: answer correct|wrong";
    std::string button;
    if (auto e = findAnswer(args[0] == "correct", button); !e.empty()) return "answer: " + e;
    return pressObject("answer", {button});
}

std::string HeadlessRunner::adClose(const Args&) {
    AdService* ads = engine_.ads();
    if (!ads || !ads->screen().interstitialShowing) return "ad-close: no interstitial is showing";
    ads->closeInterstitial();
    return "";
}

std::string HeadlessRunner::network(const Args& args) {
    if (args[0] != "on" && args[0] != "off") return "usage: network on|off";
    engine_.setReachability(args[0] == "on" ? Reachability::ViaLocalAreaNetwork
                                            : Reachability::NotReachable);
    return "";
}

// --- the script -------------------------------------------------------------------------------

int HeadlessRunner::run(std::istream& script, const std::string& scriptName) {
    // An engine that has already failed is reported before any line of the script runs.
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
        ++number;
        if (read == LineRead::TooLong) {
            errors_ << where() << "the line is longer than 64 KiB\n";
            return 1;
        }
        // A "#" cuts the line wherever it stands, also inside double quotes, so no argument of a
        // script line can contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto words = splitWords(line);
        if (words.empty()) continue;
        where_ = where();
        const std::uint64_t frameBefore = engine_.time().frame;
        const std::string error = execute(words);
        // A stop by the frame hook leaves the loop before the handler's "stopped" can be printed
        // as an error, and the run ends as after `quit`. An engine error takes precedence and is
        // handled below.
        if (stopped_ && !engine_.fatalError()) break;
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
    // A failed read also ends the loop as if the input were over; bad() tells it from a normal
    // end.
    if (script.bad()) {
        errors_ << scriptName << ": cannot read the script\n";
        return 2;
    }
    // `quit`, the end of the script and a stop by the hook all meet here, so the quit step runs
    // once whichever came first. It can raise an error of its own, hence the second check.
    engine_.quit();
    if (engine_.fatalError()) {
        errors_ << *engine_.fatalError() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace mb
