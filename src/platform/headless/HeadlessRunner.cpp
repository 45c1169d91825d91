#include "platform/headless/HeadlessRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/services/JsonData.h"

namespace mb {

namespace {

constexpr double kMaxSeconds = 1e6;  // a longer wait is a mistake in the script

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parseCount(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

std::string rest(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? " " : "") + words[i];
    return out;
}

}  // namespace

HeadlessRunner::HeadlessRunner(Engine& engine, std::ostream& errors)
    : engine_(engine), errors_(errors) {}

void HeadlessRunner::addCommand(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

bool HeadlessRunner::reportFatal() {
    if (!engine_.fatalError()) return false;
    errors_ << *engine_.fatalError() << "\n";
    return true;
}

bool HeadlessRunner::advance(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_.step();
        if (engine_.fatalError()) return false;
    }
    return true;
}

std::string HeadlessRunner::centreOf(const std::string& name, Vec2& out) const {
    GameObject* o = engine_.find(name);
    if (!o) return "no shown object named \"" + name + "\"";
    const Transform& t = o->transform();
    if (underCanvas(*o)) {
        const Box b = worldBox(t, t.hasRect() ? t.size() : Vec2{0, 0}, {});
        out = {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
    } else {
        const Vec3 s = engine_.worldToScreen(t.position());
        out = {s.x, s.y};
    }
    return {};
}

std::string HeadlessRunner::execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    const std::vector<std::string> args(w.begin() + 1, w.end());
    auto expectArgs = [&](std::size_t n, const char* usage) -> std::string {
        return args.size() == n ? "" : std::string("usage: ") + usage;
    };
    auto number = [&](std::size_t i, double& out) { return parseNumber(args[i], out); };
    auto frameStep = [&](bool down, Vec2 at) -> std::string {
        down_ = down;
        pointer_ = at;
        engine_.input().setPointer(down_, pointer_);
        return advance(1) ? "" : "stopped";
    };

    if (auto it = commands_.find(cmd); it != commands_.end()) return it->second(args);

    if (cmd == "wait") {
        double s;
        if (auto e = expectArgs(1, "wait SECONDS"); !e.empty()) return e;
        if (!number(0, s) || s < 0 || s > kMaxSeconds)
            return "wait: \"" + args[0] + "\" is not a number of seconds (0 to 1000000)";
        return advance(static_cast<int>(std::llround(s / engine_.fixedStep()))) ? "" : "stopped";
    }
    if (cmd == "frames") {
        long long n;
        if (auto e = expectArgs(1, "frames COUNT"); !e.empty()) return e;
        if (!parseCount(args[0], n) || n > 100000000)
            return "frames: \"" + args[0] + "\" is not a frame count";
        return advance(static_cast<int>(n)) ? "" : "stopped";
    }
    if (cmd == "press" || cmd == "move" || cmd == "tap") {
        double x, y;
        if (auto e = expectArgs(2, (cmd + " X Y").c_str()); !e.empty()) return e;
        if (!number(0, x) || !number(1, y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
            return cmd + ": the position must be two numbers of pixels";
        const Vec2 at{static_cast<float>(x), static_cast<float>(y)};
        if (cmd == "move") return frameStep(down_, at);
        if (auto e = frameStep(true, at); !e.empty() || cmd == "press") return e;
        return frameStep(false, at);
    }
    if (cmd == "release") {
        if (auto e = expectArgs(0, "release"); !e.empty()) return e;
        return frameStep(false, pointer_);
    }
    if (cmd == "click" || cmd == "hold") {
        double s = 0;
        if (cmd == "click") {
            if (auto e = expectArgs(1, "click NAME"); !e.empty()) return e;
        } else {
            if (auto e = expectArgs(2, "hold NAME SECONDS"); !e.empty()) return e;
            if (!number(1, s) || s < 0 || s > kMaxSeconds)
                return "hold: \"" + args[1] + "\" is not a number of seconds";
        }
        Vec2 at;
        if (auto e = centreOf(args[0], at); !e.empty()) return cmd + ": " + e;
        if (auto e = frameStep(true, at); !e.empty()) return e;
        if (cmd == "hold" && !advance(static_cast<int>(std::llround(s / engine_.fixedStep()))))
            return "stopped";
        return frameStep(false, at);
    }
    if (cmd == "key") {
        if (auto e = expectArgs(1, "key K"); !e.empty()) return e;
        engine_.input().pressKey(args[0]);
        return advance(1) ? "" : "stopped";
    }
    if (cmd == "touches") {
        long long n;
        if (auto e = expectArgs(1, "touches N"); !e.empty()) return e;
        if (!parseCount(args[0], n) || n > 10)
            return "touches: \"" + args[0] + "\" is not a number of fingers (0 to 10)";
        const int fingers = static_cast<int>(n);
        engine_.input().setExtraTouches(fingers > 1 ? fingers - 1 : 0);
        return frameStep(fingers > 0, pointer_);
    }
    if (cmd == "timescale") {
        double s;
        if (auto e = expectArgs(1, "timescale S"); !e.empty()) return e;
        if (!number(0, s) || s < 0 || s > 100)
            return "timescale: \"" + args[0] + "\" is not a time scale (0 to 100)";
        engine_.setTimeScale(static_cast<float>(s));
        return "";
    }
    if (cmd == "expect-scene") {
        if (auto e = expectArgs(1, "expect-scene NAME"); !e.empty()) return e;
        if (engine_.currentSceneName() != args[0])
            return "expected scene \"" + args[0] + "\", the current scene is \"" +
                   engine_.currentSceneName() + "\"";
        return "";
    }
    if (cmd == "expect-log") {
        if (args.empty()) return "usage: expect-log LINE";
        const std::string line = rest(args);
        for (const std::string& l : engine_.log().lines())
            if (l == line) return "";
        return "the log has no line \"" + line + "\"";
    }
    if (cmd == "dump") {
        if (auto e = expectArgs(1, "dump FILE"); !e.empty()) return e;
        std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
        out << toJson(engine_.dumpScene(), 2) << "\n";
        if (!out) return "dump: cannot write \"" + args[0] + "\"";
        return "";
    }
    if (cmd == "call") return call(args);
    if (cmd == "quit") {
        if (auto e = expectArgs(0, "quit"); !e.empty()) return e;
        quit_ = true;
        return "";
    }
    return "unknown command \"" + cmd + "\"";
}

std::string HeadlessRunner::call(const std::vector<std::string>& args) {
    if (args.size() < 3) return "usage: call NAME CLASS OP [ARG]";
    GameObject* o = engine_.find(args[0]);
    if (!o) return "call: no shown object named \"" + args[0] + "\"";
    Component* target = nullptr;
    for (const auto& c : o->components())
        if (!target && c->className() == args[1]) target = c.get();
    if (!target) return "call: \"" + args[0] + "\" has no " + args[1] + " component";
    const std::string argText = args.size() > 3 ? rest({args.begin() + 3, args.end()}) : "";
    const ClassInfo* info = target->classInfo();
    // The argument's kind picks among overloads, as in the scene data.
    double number = 0;
    const Data argData = parseNumber(argText, number)                ? Data(number)
                         : (argText == "true" || argText == "false") ? Data(argText == "true")
                                                                     : Data(argText);
    const OpInfo* op = info->op(args[2], args.size() > 3 ? &argData : nullptr);
    if (!op) return "call: " + args[1] + " has no operation \"" + args[2] + "\"";
    OpArg arg;
    double n = 0;
    switch (op->arg) {
        case ArgKind::None:
            if (args.size() > 3) return "call: " + args[1] + "." + args[2] + " takes no argument";
            break;
        case ArgKind::Int:
        case ArgKind::Float:
            if (!parseNumber(argText, n))
                return "call: " + args[1] + "." + args[2] + " takes a number";
            if (op->arg == ArgKind::Int && (n != std::floor(n) || std::fabs(n) > 2147483647.0))
                return "call: " + args[1] + "." + args[2] + " takes a whole number";
            arg.i = static_cast<int>(n);
            arg.f = static_cast<float>(n);
            break;
        case ArgKind::Bool:
            if (argText != "true" && argText != "false")
                return "call: " + args[1] + "." + args[2] + " takes true or false";
            arg.b = argText == "true";
            break;
        case ArgKind::Text:
            arg.text = argText;
            break;
        default: {
            GameObject* argObject = engine_.find(argText);
            if (!argObject) return "call: no shown object named \"" + argText + "\"";
            arg.object = argObject->ref();
        }
    }
    op->call(*target, arg);
    return "";
}

int HeadlessRunner::run(std::istream& script, const std::string& scriptName) {
    if (reportFatal()) return 1;
    std::string line;
    int number = 0;
    while (!quit_ && std::getline(script, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto words = splitWords(line);
        if (words.empty()) continue;
        const std::string error = execute(words);
        if (reportFatal()) return 1;
        if (!error.empty()) {
            errors_ << scriptName << ":" << number << ": " << error << "\n";
            return 1;
        }
    }
    engine_.quit();
    return reportFatal() ? 1 : 0;
}

}  // namespace mb
