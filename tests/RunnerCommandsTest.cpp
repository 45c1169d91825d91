#include <gtest/gtest.h>

#include <sstream>

#include "EngineFixture.h"
#include "platform/headless/HeadlessRunner.h"

namespace {

// Notes the input it sees every frame.
class InputProbe : public mb::Component {
public:
    static void describe(mb::ClassBuilder<InputProbe>&) {}
    static inline std::vector<std::string> seen;
    void update() override {
        const mb::Input& in = engine().input();
        std::ostringstream s;
        if (in.pointerPressed()) s << "press ";
        if (in.pointerReleased()) s << "release ";
        if (in.pointerHeld())
            s << "held " << in.pointerPosition().x << "," << in.pointerPosition().y << " ";
        if (in.touchCount() > 1) s << "touches " << in.touchCount() << " ";
        if (in.keyPressed("P")) s << "key P ";
        seen.push_back(s.str());
    }
};

class RunnerCommands : public EngineTest {
protected:
    void SetUp() override {
        registry.add<InputProbe>("InputProbe");
        makeEngine(10);
        loadScene(R"({"objects":[
            {"name":"Probe","components":[{"type":"InputProbe"}]},
            {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
                {"name":"Target","position":[100,-40],"rect":{"size":[50,50]},"components":[{"type":"UiImage"}]}]}]})");
        frames(1);
        InputProbe::seen.clear();
    }
    int run(const std::string& script) {
        std::istringstream in(script);
        mb::HeadlessRunner runner(*engine, errors);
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

TEST_F(RunnerCommands, WaitsCountRealFramesAndTheTimeScaleOnlySlowsScaledTime) {
    ASSERT_EQ(run("wait 1\ntimescale 0\nwait 2\nframes 5\n"), 0) << errors.str();
    EXPECT_EQ(InputProbe::seen.size(), 35u);
    EXPECT_NEAR(engine->time().realTime, 3.6, 1e-9);
    EXPECT_NEAR(engine->time().time, 1.1, 1e-9);
}

TEST_F(RunnerCommands, ExtraCommandsAndTheirErrors) {
    std::vector<std::string> calls;
    std::istringstream script("greet world\ngreet\n");
    mb::HeadlessRunner runner(*engine, errors);
    runner.addCommand("greet", [&](const std::vector<std::string>& args) -> std::string {
        if (args.empty()) return "usage: greet NAME";
        calls.push_back(args[0]);
        return "";
    });
    EXPECT_EQ(runner.run(script, "s"), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"world"});
    EXPECT_EQ(errors.str(), "s:2: usage: greet NAME\n");
}

TEST_F(RunnerCommands, QuitStopsTheScriptWithTheAppQuitMoment) {
    ASSERT_EQ(run("frames 2\nquit\nframes 100\n"), 0);
    EXPECT_EQ(InputProbe::seen.size(), 2u);
}

}  // namespace
