/*
 * Feeds short scripts to the script runner over a small scene and checks the exit code, the error
 * text and what the scene's components saw. InputProbe adds one entry per frame to a static list,
 * so the list's length counts frames and its text shows the input; Dial keeps the last operation
 * called as text. The fixture registers both types, loads the scene and empties the list after one
 * warm-up frame. The last test needs no engine: it compares the README's command table with the
 * commands themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineFixture.h"
#include "launch/GameScriptCommands.h"
#include "script/ScriptRunner.h"

namespace {

// Notes the input it sees every frame.
class InputProbe : public mb::Component {
public:
    static void describe(mb::ClassBuilder<InputProbe>&) {}
    // Static, so a test reads it without finding the component, and it outlives an engine that a
    // test replaces. Nothing empties it by itself: tests clear it before they count again.
    static inline std::vector<std::string> seen;
    void update() override {
        const mb::Input& in = engine().input();
        std::ostringstream s;
        if (in.pointerPressed()) s << "press ";
        if (in.pointerReleased()) s << "release ";
        // The pointer counts as held in the frame of the press too, hence "press held 10,20 ", but
        // no longer in the frame of the release, which shows no position.
        if (in.pointerHeld())
            s << "held " << in.pointerPosition().x << "," << in.pointerPosition().y << " ";
        if (in.touchCount() > 1) s << "touches " << in.touchCount() << " ";
        if (in.keyPressed("P")) s << "key P ";
        seen.push_back(s.str());
    }
};

// Operations of every argument kind, for the runner's `call`.
class Dial : public mb::Component {
public:
    // "Set" is bound twice, to a whole number and to a text. The argument chooses: 7 reaches
    // SetLevel, while seven and the quoted "7" reach SetLabel.
    static void describe(mb::ClassBuilder<Dial>& c) {
        c.op("Reset", &Dial::Reset)
            .op("Set", &Dial::SetLevel)
            .op("Set", &Dial::SetLabel)
            .op("SetSpeed", &Dial::SetSpeed)
            .op("SetOn", &Dial::SetOn)
            .op("SetLabel", &Dial::SetLabel)
            .op("Follow", &Dial::Follow)
            .op("Break", &Dial::Break);
    }
    void Reset() { state = "reset"; }
    void SetLevel(int n) { state = "level " + std::to_string(n); }
    void SetSpeed(float f) { state = "speed " + std::to_string(f); }
    void SetOn(bool on) { state = on ? "on" : "off"; }
    void SetLabel(const std::string& t) { state = "label " + t; }
    void Follow(mb::GameObject* o) { state = "follow " + (o ? o->name() : "nothing"); }
    void Break() { engine().fail("the dial broke"); }
    std::string state;
};

class RunnerCommands : public EngineTest {
protected:
    // Other sits at (-200, 20) from the canvas centre (960, 540), so the pointer meets it at (760,
    // 560).
    static constexpr const char* kScene = R"({"objects":[
            {"name":"Probe","components":[{"type":"InputProbe"},{"type":"Dial"}]},
            {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
                {"name":"Target","position":[100,-40],"rect":{"size":[50,50]},"components":[{"type":"UiImage"}]},
                {"name":"Other","position":[-200,20],"rect":{"size":[50,50]},"components":[{"type":"UiImage"}]}]}]})";

    // The types are registered first because the scene names them. The warm-up frame is dropped
    // from the list but stays on the engine's clock as 0.1 seconds.
    void SetUp() override {
        registry.add<InputProbe>("InputProbe");
        registry.add<Dial>("Dial");
        makeEngine(10);
        loadScene(kScene);
        frames(1);
        InputProbe::seen.clear();
    }
    // A new runner each time, so line numbers start at 1 again; "s" is the script name that error
    // messages begin with. The errors stream is shared and keeps what earlier runs wrote.
    int run(const std::string& script) {
        std::istringstream in(script);
        mb::ScriptRunner runner(*engine, errors);
        return runner.run(in, "s");
    }
    std::ostringstream errors;
};

TEST_F(RunnerCommands, InputCommandsRunTheFramesTheyTakeEffectIn) {
    ASSERT_EQ(run("press 10 20\nmove 30 40\nrelease\ntap 5 6\nhold Target 0.2\ntouches 2\ntouches "
                  "0\nkey P\n"),
              0)
        << errors.str();
    // The target's centre: the canvas centre (960, 540) plus its anchored position.
    EXPECT_EQ(InputProbe::seen,
              (std::vector<std::string>{"press held 10,20 ", "held 30,40 ", "release ",
                                        "press held 5,6 ", "release ", "press held 1060,500 ",
                                        "held 1060,500 ", "held 1060,500 ", "release ",
                                        "press held 1060,500 touches 2 ", "release ", "key P "}));
}

TEST_F(RunnerCommands, SlidePressesOnOneObjectStepsToTheOtherEachFrameAndLifts) {
    ASSERT_EQ(run("slide Target Other 0.3\n"), 0) << errors.str();
    // From (1060, 500) to (760, 560) in three frames of a tenth of a second, then lifted there.
    EXPECT_EQ(InputProbe::seen,
              (std::vector<std::string>{"press held 1060,500 ", "held 960,520 ", "held 860,540 ",
                                        "held 760,560 ", "release "}));
    for (const auto& [script, message] : std::vector<std::pair<std::string, std::string>>{
             {"slide Target\n", "s:1: usage: slide NAME1 NAME2 SECONDS\n"},
             {"slide Target Other soon\n",
              "s:1: slide: \"soon\" is not a number of seconds (0 to 86400)\n"},
             {"slide Target Nowhere 1\n", "s:1: slide: no shown object named \"Nowhere\"\n"}}) {
        // Without this the message of the previous script would still stand before the new one.
        errors.str("");
        EXPECT_EQ(run(script), 1) << script;
        EXPECT_EQ(errors.str(), message);
    }
}

TEST_F(RunnerCommands, WaitsCountRealFramesAndTheTimeScaleOnlySlowsScaledTime) {
    ASSERT_EQ(run("wait 1\ntimescale 0\nwait 2\nframes 5\n"), 0) << errors.str();
    // 10 + 20 + 5 frames: at time scale 0 the second wait still lasts its 20 frames.
    EXPECT_EQ(InputProbe::seen.size(), 35u);
    // Real time is 0.1 for the warm-up frame, then 1 + 2 + 0.5; scaled time stops after the first
    // wait, at 0.1 + 1.
    EXPECT_NEAR(engine->time().realTime, 3.6, 1e-9);
    EXPECT_NEAR(engine->time().time, 1.1, 1e-9);
}

TEST_F(RunnerCommands, ExtraCommandsAndTheirErrors) {
    std::vector<std::string> calls;
    std::istringstream script("greet world\ngreet\n");
    mb::ScriptRunner runner(*engine, errors);
    runner.addCommand(
        {"greet NAME", "greets NAME", [&](mb::ScriptRunner&, const std::vector<std::string>& args) {
             calls.push_back(args[0]);
             return mb::Status{};
         }});
    // The second line has no NAME, so the runner answers with the usage text and does not call the
    // function, which reads args[0] unchecked.
    EXPECT_EQ(runner.run(script, "s"), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"world"});
    EXPECT_EQ(errors.str(), "s:2: usage: greet NAME\n");
}

TEST_F(RunnerCommands, QuitStopsTheScriptWithTheAppQuitMoment) {
    ASSERT_EQ(run("frames 2\nquit\nframes 100\n"), 0);
    // Quitting counts as success, runs no further probe frame and drops the rest of the script.
    EXPECT_EQ(InputProbe::seen.size(), 2u);
}

TEST_F(RunnerCommands, CallReachesOperationsAsABindingWould) {
    struct Case {
        std::string line;
        std::string state;  // the dial's state after the line, or "" when it fails
        std::string error;
    };
    // The number cases fail at different stages: 1e999 is too large for a double and so not
    // finite, 1e300 is finite but too large for SetSpeed's float. For Set, 1.5 stays a number and
    // is refused; it does not fall back to the text form.
    const Case cases[] = {
        {"call Probe Dial Reset", "reset", ""},
        {"call Probe Dial Set 7", "level 7", ""},
        {"call Probe Dial Set seven", "label seven", ""},
        {"call Probe Dial Set \"7\"", "label 7", ""},
        {"call Probe Dial SetLabel two words", "label two words", ""},
        {"call Probe Dial SetSpeed 1.5", "speed 1.500000", ""},
        {"call Probe Dial SetOn true", "on", ""},
        {"call Probe Dial Follow Target", "follow Target", ""},
        {"call Probe Dial", "", "s:1: usage: call NAME CLASS OP [ARG...]"},
        {"call Nobody Dial Reset", "", "s:1: call: no shown object named \"Nobody\""},
        {"call Probe Canvas Reset", "", "s:1: call: \"Probe\" has no Canvas component"},
        {"call Probe Dial Spin", "", "s:1: call: Dial has no operation \"Spin\""},
        {"call Probe Dial Reset 1", "", "s:1: call: Dial.Reset takes no argument"},
        {"call Probe Dial SetSpeed", "", "s:1: call: Dial.SetSpeed takes a number \"arg\""},
        {"call Probe Dial Set 1.5", "", "s:1: call: expected a whole number, got 1.500000"},
        {"call Probe Dial SetSpeed fast", "", "s:1: call: expected a number, got a text"},
        {"call Probe Dial SetSpeed nan", "", "s:1: call: \"nan\" is not a finite number"},
        {"call Probe Dial SetSpeed -inf", "", "s:1: call: \"-inf\" is not a finite number"},
        {"call Probe Dial SetSpeed 1e999", "", "s:1: call: \"1e999\" is not a finite number"},
        {"call Probe Dial SetSpeed 1e300", "", "s:1: call: number out of range"},
        {"call Probe Dial SetOn 1", "", "s:1: call: expected true or false, got a number"},
        {"call Probe Dial Follow Nowhere", "", "s:1: call: no shown object named \"Nowhere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Dial& dial = *object("Probe").getComponent<Dial>();
        // One dial serves all the cases, so a state left by the case before would hide that a
        // refused call must not touch it.
        dial.state.clear();
        errors.str("");
        EXPECT_EQ(run(c.line + "\n"), c.error.empty() ? 0 : 1);
        EXPECT_EQ(errors.str(), c.error.empty() ? "" : c.error + "\n");
        EXPECT_EQ(dial.state, c.state);
    }
}

TEST_F(RunnerCommands, AFailureRaisedByACallNamesTheLine) {
    // A failure raised inside the operation gets the same line prefix and exit code as a refused
    // command.
    EXPECT_EQ(run("frames 1\ncall Probe Dial Break\nframes 1\n"), 1);
    EXPECT_EQ(errors.str(), "s:2: the dial broke\n");
}

// At 10 frames per second a day is 864,000 frames; at one frame in 10 seconds, 8,640.
TEST_F(RunnerCommands, NumbersMustBeFiniteAndALineAdvancesAtMostADay) {
    // The longer time is one frame over a day at 10 frames per second.
    const std::string day = "86400", longer = "86400.1";
    struct Case {
        std::string line;
        std::string error;
    };
    // The frame limit follows from the rate: 86400 seconds times 10 is 864000, so 864001 is the
    // first count refused.
    const Case cases[] = {
        {"wait nan", "wait: \"nan\" is not a number of seconds (0 to 86400)"},
        {"wait inf", "wait: \"inf\" is not a number of seconds (0 to 86400)"},
        {"wait " + longer, "wait: \"" + longer + "\" is not a number of seconds (0 to 86400)"},
        {"wait -1", "wait: \"-1\" is not a number of seconds (0 to 86400)"},
        {"hold Target nan", "hold: \"nan\" is not a number of seconds (0 to 86400)"},
        {"hold Target " + longer,
         "hold: \"" + longer + "\" is not a number of seconds (0 to 86400)"},
        {"frames 864001", "frames: \"864001\" is not a frame count (0 to 864000)"},
        {"frames inf", "frames: \"inf\" is not a frame count (0 to 864000)"},
        {"press nan 0", "press: the position must be two numbers of pixels"},
        {"move 0 -inf", "move: the position must be two numbers of pixels"},
        {"tap 1e999 0", "tap: the position must be two numbers of pixels"},
        {"timescale nan", "timescale: \"nan\" is not a time scale (0 to 100)"},
        {"touches inf", "touches: \"inf\" is not a number of fingers (0 to 10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        errors.str("");
        InputProbe::seen.clear();
        EXPECT_EQ(run(c.line + "\n"), 1);
        EXPECT_EQ(errors.str(), "s:1: " + c.error + "\n");
        EXPECT_TRUE(InputProbe::seen.empty()) << "a refused line runs no frame";
    }

    // A frame now lasts 10 seconds, which lets a whole day run in 8640 frames.
    makeEngine(0.1);
    loadScene(kScene);
    errors.str("");
    InputProbe::seen.clear();
    ASSERT_EQ(run("wait " + day + "\nframes 8640\nhold Target " + day + "\n"), 0) << errors.str();
    // Three lines of 8640 frames each, plus the hold's press and lift. This scene had no warm-up
    // frame.
    EXPECT_EQ(InputProbe::seen.size(), 3 * 8640u + 2);
}

TEST_F(RunnerCommands, ALineLongerThan64KiBStopsTheScript) {
    const std::string longest(mb::ScriptRunner::kMaxLineBytes, ' ');
    // "frames 1" has 8 characters and 8 spaces are cut off, so the line is exactly as long as
    // allowed.
    EXPECT_EQ(run("frames 1" + longest.substr(8) + "\nframes 1\n"), 0) << errors.str();
    EXPECT_EQ(InputProbe::seen.size(), 2u);
    InputProbe::seen.clear();
    // One space over the limit: the line is refused though it is blank. The frame before it has
    // run, the one after it does not.
    EXPECT_EQ(run("frames 1\n" + longest + " \nframes 1\n"), 1);
    EXPECT_EQ(errors.str(), "s:2: the line is longer than 64 KiB\n");
    EXPECT_EQ(InputProbe::seen.size(), 1u);
}

}  // namespace

namespace {

// The usage forms in the first column of the README's script table, in order.
std::vector<std::string> readmeScriptTable() {
    // If the file cannot be opened the loop reads nothing, and the empty list fails the
    // comparison.
    std::ifstream in(std::filesystem::path(MUSICBOX_SOURCE_DIR) / "README.md");
    std::vector<std::string> usages;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| command |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("| ---", 0) == 0) continue;
        // The first line that is not a row with a usage in backquotes ends the table, so later
        // tables are not read.
        if (line.rfind("| `", 0) != 0) break;
        // Skips the three characters before the usage and stops at its closing backquote: "|
        // `greet NAME` |" gives "greet NAME".
        std::string usage = line.substr(3, line.find("` |") - 3);
        // A bar inside a Markdown table cell is written with a backslash, which the commands' own
        // usage texts lack; "A\|B" becomes "A|B".
        for (std::size_t at; (at = usage.find("\\|")) != std::string::npos;) usage.erase(at, 1);
        usages.push_back(usage);
    }
    return usages;
}

TEST(RunnerCommandTable, TheReadmeListsEveryCommandWithItsUsage) {
    std::vector<std::string> usages;
    for (const mb::RunnerCommand& c : mb::allScriptCommands()) usages.push_back(c.usage);
    // Compares whole lists, so a command that is missing, extra or out of order fails as well as a
    // changed usage.
    EXPECT_EQ(readmeScriptTable(), usages);
}

}  // namespace
