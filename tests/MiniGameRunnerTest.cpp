/*
 * Runs short scripts through the script runner against a small scene and checks what the pointer
 * did in each frame. A logging component in the scene turns the input state into one text per
 * frame, and the tests compare that list, the exit code and the error text with what they expect.
 * The set-up registers the test components, loads the scene, runs one frame and clears the log, so
 * a test sees only the frames its own script causes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "EngineFixture.h"
#include "script/ScriptRunner.h"

namespace {

// Notes the pointer every frame: "press X,Y", "held X,Y", "release" or "-".
class PointerLog : public mb::Component {
public:
    static void describe(mb::ClassBuilder<PointerLog>&) {}
    // Static because the scene loader creates the component and tests hold no pointer to it. It
    // outlives each engine, so SetUp has to clear it.
    static inline std::vector<std::string> seen;
    void update() override {
        const mb::Input& in = engine().input();
        const mb::Vec2 p = in.pointerPosition();
        const std::string at =
            std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
        // Pressed is asked before held, so the first frame of a touch is logged as a press even if
        // the pointer counts as held too. A release is logged without its position.
        seen.push_back(in.pointerPressed()    ? "press " + at
                       : in.pointerHeld()     ? "held " + at
                       : in.pointerReleased() ? "release"
                                              : "-");
    }
};

// Moves its object 10 pixels to the right every frame.
class Mover : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Mover>&) {}
    void update() override {
        mb::Vec3 p = transform().localPosition();
        p.x += 10;
        transform().setLocalPosition(p);
    }
};

// On a 1920x1080 screen the canvas centre is (960, 540): "Hero" is at screen (460, 240); the
// tagged objects, in the order they were made: "Gone" off the screen, "Far" at (1660, 840),
// "Near" at (660, 340), "Other" (tagged differently) right on the hero.
class MiniGameRunner : public EngineTest {
protected:
    // The components are registered before the scene is loaded because its JSON refers to them by
    // name.
    void SetUp() override {
        registry.add<PointerLog>("PointerLog");
        registry.add<Mover>("Mover");
        makeEngine(10);
        loadScene(R"({"objects":[
            {"name":"Log","components":[{"type":"PointerLog"}]},
            {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
                {"name":"Hero","position":[-500,-300],"rect":{"size":[100,100]}},
                {"name":"Gone","tag":"item","position":[-1500,0],"rect":{"size":[50,50]}},
                {"name":"Far","tag":"item","position":[700,300],"rect":{"size":[50,50]}},
                {"name":"Near","tag":"item","position":[-300,-200],"rect":{"size":[50,50]},
                 "components":[{"type":"Mover","enabled":MOVES}]},
                {"name":"Other","tag":"pebble","position":[-500,-300],"rect":{"size":[50,50]}}]}]})");
        // This frame also runs Mover when it is enabled, so "Near" stands at x 670 instead of 660
        // when a script starts.
        frames(1);
        PointerLog::seen.clear();
    }
    // Hides the base class's loadScene to swap the bare word MOVES for true or false, since the
    // text is not valid JSON until then. A scene without that word makes replace throw.
    void loadScene(std::string json) {
        const std::string key = "MOVES";
        json.replace(json.find(key), key.size(), moves ? "true" : "false");
        EngineTest::loadScene(json);
    }
    // The "s" is the script name that starts each remark, as in "s:1:". Remarks pile up in errors
    // over several runs.
    int run(const std::string& script) {
        std::istringstream in(script);
        mb::ScriptRunner runner(*engine, errors);
        return runner.run(in, "s");
    }
    bool moves = false;
    std::ostringstream errors;
};

// "Gone" is older but lies at screen x 960 - 1500 = -540, so it is passed over. "Far" wins over
// "Near" by age, although "Near" is closer to the hero.
TEST_F(MiniGameRunner, TapTaggedTapsTheOldestTaggedObjectOnTheScreen) {
    ASSERT_EQ(run("tap-tagged item\n"), 0) << errors.str();
    EXPECT_EQ(PointerLog::seen, (std::vector<std::string>{"press 1660,840", "release"}));
    EXPECT_EQ(errors.str(), "");
}

// A frame lasts 0.1 seconds here, so 0.4 seconds make four held frames. The way from (460, 240) to
// (660, 340) is split into steps of (50, 25). "Other" is nearer still, but its tag does not match.
TEST_F(MiniGameRunner, DragOntoSlidesFromTheObjectToTheNearestTaggedOneAndLetsGo) {
    ASSERT_EQ(run("drag-onto Hero item 0.4\n"), 0) << errors.str();
    EXPECT_EQ(PointerLog::seen,
              (std::vector<std::string>{"press 460,240", "held 510,265", "held 560,290",
                                        "held 610,315", "held 660,340", "release"}));
}

TEST_F(MiniGameRunner, WithoutATaggedObjectOnTheScreenTheLinesDoNothingAndSaySo) {
    // A missing target is only a remark: the script goes on and still returns 0, unlike the
    // malformed lines in the next test.
    ASSERT_EQ(run("tap-tagged star\ndrag-onto Hero star 1\nframes 1\n"), 0);
    EXPECT_EQ(PointerLog::seen, (std::vector<std::string>{"-"})) << "only the frames line ran";
    EXPECT_EQ(errors.str(),
              "s:1: tap-tagged: no object tagged \"star\" on the screen; nothing tapped\n"
              "s:2: drag-onto: no object tagged \"star\" on the screen; nothing dragged\n");
}

TEST_F(MiniGameRunner, BadDragOntoLinesStopTheScript) {
    struct Case {
        std::string line, message;
    };
    const Case cases[] = {
        {"drag-onto Hero item", "s:1: usage: drag-onto NAME TAG SECONDS\n"},
        {"drag-onto Hero item soon",
         "s:1: drag-onto: \"soon\" is not a number of seconds (0 to 86400)\n"},
        {"drag-onto Nobody item 1", "s:1: drag-onto: no shown object named \"Nobody\"\n"},
        {"tap-tagged", "s:1: usage: tap-tagged TAG\n"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or the message of the case before would still be in front.
        errors.str("");
        EXPECT_EQ(run(c.line + "\n"), 1) << c.line;
        EXPECT_EQ(errors.str(), c.message);
    }
}

class MiniGameRunnerMoving : public MiniGameRunner {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, which loads the scene and reads it.
        moves = true;
        MiniGameRunner::SetUp();
    }
};

TEST_F(MiniGameRunnerMoving, DragOntoFollowsAMovingTarget) {
    // "Near" moves 10 pixels a frame: at (670, 340) in the press frame, then on by 10 each frame.
    ASSERT_EQ(run("drag-onto Hero item 0.2\n"), 0) << errors.str();
    // The target is looked up afresh for each held frame. Halfway from (460, 240) to "Near", by
    // then at (680, 340), is (570, 290); the last step lands on it at (690, 340).
    EXPECT_EQ(PointerLog::seen, (std::vector<std::string>{"press 460,240", "held 570,290",
                                                          "held 690,340", "release"}));
}

}  // namespace
