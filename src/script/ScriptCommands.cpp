// The runner's built-in script lines.

#include <charconv>
#include <cmath>
#include <fstream>

#include "host/base/JsonData.h"
#include "host/ports/AdService.h"
#include "host/scene/OperationCall.h"
#include "script/RandomInput.h"
#include "script/ScriptRunner.h"
#include "script/ScriptText.h"

namespace mb {

using namespace script;

// --- commands ---------------------------------------------------------------------------------

std::string ScriptRunner::framesFor(const std::string& command, const std::string& seconds,
                                    long long& frames) const {
    // The number is parsed and limited before anything is converted, so a refused line leaves the
    // frame count as the caller set it. Both ends of the range are allowed: zero seconds is valid
    // and gives no frames.
    double s = 0;
    if (!parseNumber(seconds, s) || s < 0 || s > kMaxSecondsPerLine)
        return command + ": \"" + seconds + "\" is not a number of seconds (0 to 86400)";
    // Rounds to the nearest whole frame instead of cutting off. With a fixed step of 0.02, 1
    // second gives 50 frames, and 0.005 seconds is a quarter of a frame and gives 0.
    frames = std::llround(s / engine_.fixedStep());
    return "";
}

std::string ScriptRunner::wait(const Args& args) {
    long long n = 0;
    if (auto e = framesFor("wait", args[0], n); !e.empty()) return e;
    // The text "stopped" only marks the line as unfinished for the callers. run() looks at the
    // frame hook and the engine's error first, so it doesn't print this word.
    return advance(n) ? "" : "stopped";
}

std::string ScriptRunner::frames(const Args& args) {
    // The same one-day limit as for seconds, counted in frames: with a fixed step of 0.02 it is
    // 4,320,000.
    const long long most = std::llround(kMaxSecondsPerLine / engine_.fixedStep());
    long long n = 0;
    if (!parseCount(args[0], n) || n > most)
        return "frames: \"" + args[0] + "\" is not a frame count (0 to " + std::to_string(most) +
               ")";
    return advance(n) ? "" : "stopped";
}

// Serves press, move and tap, which differ only in the frames they run after the position is read.
// The limit of a million pixels either way is checked before the narrowing to float, and positions
// outside the screen are accepted.
std::string ScriptRunner::pointer(const std::string& command, const Args& args) {
    double x = 0, y = 0;
    if (!parseNumber(args[0], x) || !parseNumber(args[1], y) || std::fabs(x) > 1e6 ||
        std::fabs(y) > 1e6)
        return command + ": the position must be two numbers of pixels";
    const Vec2 at{static_cast<float>(x), static_cast<float>(y)};
    // A move keeps the button state of the last input, so between a press and a release it drags,
    // and otherwise it only moves the pointer.
    if (command == "move") return frameStep(down_, at);
    // A press ends here after one frame with the pointer still down. A tap goes on to a second
    // frame that lifts it at the same place.
    if (auto e = frameStep(true, at); !e.empty() || command == "press") return e;
    return frameStep(false, at);
}

// Turns the text convention of the built-in lines, where "" means success, into a Status for
// outside callers. No usage line is checked on this way in, so the caller must pass the name, and
// for hold also the seconds.
Status ScriptRunner::press(const std::string& command, const Args& args) {
    std::string error = pressObject(command, args);
    if (error.empty()) return {};
    return Error{std::move(error)};
}

std::string ScriptRunner::pressObject(const std::string& command, const Args& args) {
    // Stays 0 for a click, so the advance between press and release runs no frame. A hold of 50
    // frames takes 52: one to press, 50 to wait and one to release.
    long long held = 0;
    if (command == "hold")
        if (auto e = framesFor("hold", args[1], held); !e.empty()) return e;
    Vec2 at;
    // The centre is taken once, before the press. The pointer stays there even if the object moves
    // during a hold.
    if (auto e = centreOf(args[0], at); !e.empty()) return command + ": " + e;
    if (auto e = frameStep(true, at); !e.empty()) return e;
    if (!advance(held)) return "stopped";
    return frameStep(false, at);
}

// Reads the time and finds both objects before the pointer goes down, so a bad line never leaves a
// half-done slide. Both centres are fixed at that moment.
std::string ScriptRunner::slide(const Args& args) {
    long long steps = 0;
    if (auto e = framesFor("slide", args[2], steps); !e.empty()) return e;
    Vec2 from, to;
    if (auto e = centreOf(args[0], from); !e.empty()) return "slide: " + e;
    if (auto e = centreOf(args[1], to); !e.empty()) return "slide: " + e;
    if (auto e = frameStep(true, from); !e.empty()) return e;
    // One step of the way each frame, arriving in the last one.
    steps = std::max(1LL, steps);
    for (long long k = 1; k <= steps; ++k) {
        // The share of the way covered so far. With 4 steps it runs 0.25, 0.5, 0.75, 1, so the
        // last step lands on the target; a slide of 0 seconds gets there in its single step.
        const float f = static_cast<float>(k) / static_cast<float>(steps);
        if (auto e = frameStep(true, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            !e.empty())
            return e;
    }
    return frameStep(false, to);
}

std::string ScriptRunner::touches(const Args& args) {
    long long n = 0;
    if (!parseCount(args[0], n) || n > 10)
        return "touches: \"" + args[0] + "\" is not a number of fingers (0 to 10)";
    const int fingers = static_cast<int>(n);
    // The pointer counts as the first finger, so only the others are extra: 3 fingers are the
    // pointer and 2 extra touches. With 0 or 1 finger the extras are cleared, and with 0 the
    // pointer is lifted too.
    engine_.input().setExtraTouches(fingers > 1 ? fingers - 1 : 0);
    return frameStep(fingers > 0, pointer_);
}

std::string ScriptRunner::timescale(const Args& args) {
    double s = 0;
    if (!parseNumber(args[0], s) || s < 0 || s > 100)
        return "timescale: \"" + args[0] + "\" is not a time scale (0 to 100)";
    // Runs no frame of its own, unlike the pointer and key lines.
    engine_.setTimeScale(static_cast<float>(s));
    return "";
}

std::string ScriptRunner::expectScene(const Args& args) {
    if (engine_.currentSceneName() == args[0]) return "";
    return "expected scene \"" + args[0] + "\", the current scene is \"" +
           engine_.currentSceneName() + "\"";
}

std::string ScriptRunner::expectLog(const Args& args) {
    // The words were split at white space and are joined again with single spaces, so a logged
    // line with two spaces in a row cannot be matched. The whole line must be equal, not just a
    // part of it.
    const std::string line = join(args.begin(), args.end());
    const auto& lines = engine_.log().lines();
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return "";
    // The log keeps a bounded tail: say so once older lines are gone.
    const std::string among = engine_.log().droppedLines() == 0
                                  ? ""
                                  : " among its last " + std::to_string(lines.size()) + " lines";
    return "the log has no line \"" + line + "\"" + among;
}

std::string ScriptRunner::dump(const Args& args) {
    Data scene = engine_.dumpScene();
    scene.set("overlay", dumpOverlay(engine_.lastOverlay()));
    std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
    out << toJson(scene, 2) << "\n";
    // A failed open leaves the stream in a failed state, and writing to it does nothing, so this
    // one check after the write also covers a file that could not be opened.
    if (!out) return "dump: cannot write \"" + args[0] + "\"";
    return "";
}

std::string ScriptRunner::call(const Args& args) {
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
    // The quotes keep a text from being read as something else: 5 is passed as a number and "5" as
    // a text. The length check keeps a single quote mark from counting as both the opening and the
    // closing one.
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
    // A null pointer stands for no argument at all, which is different from an empty text, written
    // as two quote marks.
    const std::string error =
        bindOperation(*target, args[2], args.size() > 3 ? &arg : nullptr, findObject, binding);
    if (!error.empty()) return "call: " + error;
    // The operation runs at once, outside any frame. That is why run() compares frame numbers to
    // tell whether an engine error came from the line itself.
    binding.invoke();
    return "";
}

std::string ScriptRunner::adClose(const Args&) {
    AdService* ads = engine_.ads();
    if (!ads || !ads->screen().interstitialShowing) return "ad-close: no interstitial is showing";
    ads->closeInterstitial();
    return "";
}

std::string ScriptRunner::network(const Args& args) {
    // The usage line only gives the number of words, and "on|off" counts as one, so the value must
    // be checked here.
    if (args[0] != "on" && args[0] != "off") return "usage: network on|off";
    engine_.setReachability(args[0] == "on" ? Reachability::ViaLocalAreaNetwork
                                            : Reachability::NotReachable);
    return "";
}

std::string ScriptRunner::soak(const Args& args) {
    long long events = 0;
    std::uint64_t seed = 0;
    const char* seedEnd = args[1].data() + args[1].size();
    // Reading into an unsigned type refuses a minus sign and anything beyond 64 bits. The
    // comparison with the end of the word below refuses leftovers, as in 12x.
    const auto [end, ec] = std::from_chars(args[1].data(), seedEnd, seed);
    if (!parseCount(args[0], events) || events > 1'000'000'000)
        return "soak: \"" + args[0] + "\" is not a number of events";
    if (ec != std::errc() || end != seedEnd)
        return "soak: \"" + args[1] + "\" is not a seed (a whole number)";
    // Each drawn line goes through the same lookup and word count check as a script line, but not
    // through the comment stripping in run().
    const auto line = [this](const std::string& text) { return execute(splitWords(text)); };
    return playRandomInput(engine_, seed, events, kSoakEventsPerScene, line, errors_);
}

}  // namespace mb
