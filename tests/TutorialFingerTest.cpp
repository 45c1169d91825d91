/*
 * Checks when a tutorial finger appears, where it is put and what takes it away. Each test loads a
 * small scene built from JSON, lets the engine run for a number of frames or seconds, and then
 * reads the finger's active flag, the holder's position or the animator's trigger count. The wait
 * starts with the first frame, so tests that time the hint step one frame before they count
 * seconds. Outside a mini-game the place is one of the click points; in a mini-game it is the
 * movable object.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EngineFixture.h"
#include "host/components/Animator.h"
#include "menu/TutorialFinger.h"

namespace {

// A finger (offset inside its holder) over three click points, and a point to move to in a
// mini-game. The hint is due 3 real seconds after the scene starts.
std::string fingerScene(bool notMiniGame, bool jiraffe, int clickPoints = 3) {
    std::string points;
    // Points lie 400 apart from x = -400, so three give -400, 0 and 400; a count of zero leaves
    // the list of children empty. The comma goes before each point but the first, which keeps the
    // JSON valid.
    for (int i = 0; i < clickPoints; ++i)
        points += std::string(i ? "," : "") + R"({"name":"Point_)" + std::to_string(i) +
                  R"(","position":[)" + std::to_string(-400 + 400 * i) + ",-300]}";
    return std::string(R"({"objects":[
        {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
            {"name":"ClickPoints","children":[)") +
           points + R"(]},
            {"name":"Movable","position":[500,200]},
            {"name":"Holder","children":[
                {"name":"Finger","active":false,"position":[30,-60],"rect":{"size":[100,100]},"components":[
                    {"type":"UiImage","raycastTarget":false},
                    {"type":"Animator","entry":"tap","states":[{"name":"tap","loop":true},{"name":"move","loop":true}],
                     "parameters":[{"name":"moveFinger","type":"trigger"}],
                     "transitions":[{"from":"tap","to":"move","when":[{"param":"moveFinger","test":"trigger"}]}]}]}]}]},
        {"name":"Hint","components":[{"type":"TutorialFinger","isJiraffeMode":)" +
           (jiraffe ? "true" : "false") + R"(,"notMiniGame":)" + (notMiniGame ? "true" : "false") +
           R"(,"startTutorialSeconds":3,"tutorialFinger":"Canvas/Holder/Finger",
            "movableObjPoint":"Canvas/Movable","clickPointsParent":"Canvas/ClickPoints"}]}]})";
}

class TutorialFingerTest : public EngineTest {
protected:
    void open(bool notMiniGame, bool jiraffe = false, std::uint64_t seed = 1, int points = 3) {
        makeEngine(60, seed);
        loadScene(fingerScene(notMiniGame, jiraffe, points));
    }
    mb::GameObject& finger() { return object("Finger"); }
    void press() {
        engine->input().setPointer(true, {10, 10});
        engine->step();
        engine->input().setPointer(false, {10, 10});
        engine->step();
    }
    // Real seconds since the first frame, in which the hint's wait starts.
    double sinceStart() const { return engine->time().realTime - engine->fixedStep(); }
};

TEST_F(TutorialFingerTest, WithNoTouchTheFingerShowsOnceAfterTheRealSecondsWhateverTheTimeScale) {
    // At scale 0 scaled time stands still, so a hint that still comes at 3 seconds must be
    // counting real time.
    for (const float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        open(true);
        engine->setTimeScale(scale);
        int appeared = 0;
        // Running on to 10 seconds, well past the hint, would catch a second showing as well as a
        // missing one.
        while (sinceStart() < 10) {
            const bool before = finger().activeSelf();
            engine->step();
            if (!before && finger().activeSelf()) {
                ++appeared;
                EXPECT_NEAR(sinceStart(), 3.0, 1e-9);
            }
        }
        EXPECT_EQ(appeared, 1);
        EXPECT_TRUE(finger().activeSelf());
    }
}

TEST_F(TutorialFingerTest, ATouchBeforeTheHintIsDueMeansNoHintInThisScene) {
    open(true);
    frames(1);
    seconds(2.9);
    // The press ends two frames after 2.9 s, at about 2.93 s, so it falls just before the hint is
    // due.
    press();
    seconds(30);
    EXPECT_FALSE(finger().activeSelf());
}

TEST_F(TutorialFingerTest, TheFirstPressHidesTheFingerAndLaterOnesChangeNothing) {
    open(true);
    frames(1);
    seconds(3);
    ASSERT_TRUE(finger().activeSelf());
    press();
    EXPECT_FALSE(finger().activeSelf());
    seconds(5);
    press();
    EXPECT_FALSE(finger().activeSelf());
}

TEST_F(TutorialFingerTest, EveryClickPointComesUpOverSeedsAndTheFingerKeepsItsOffset) {
    std::set<float> pointsChosen;
    // Each seed builds a new engine and scene; thirty of them give the random choice room to reach
    // all three points.
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        open(true, false, seed);
        frames(1);
        seconds(3);
        const mb::Vec3 holder = object("Holder").transform().position();
        // The canvas centre is at (960, 540), so taking 960 off turns the holder's x back into the
        // point's own x. The set compares floats exactly, so the positions must come out without
        // rounding.
        pointsChosen.insert(holder.x - 960);
        EXPECT_FLOAT_EQ(holder.y - 540, -300);
        const mb::Vec3 tip = finger().transform().position();
        EXPECT_FLOAT_EQ(tip.x - holder.x, 30);
        EXPECT_FLOAT_EQ(tip.y - holder.y, -60);
        EXPECT_EQ(finger().getComponent<mb::Animator>()->triggerCount("moveFinger"), 0);
    }
    EXPECT_EQ(pointsChosen, (std::set<float>{-400, 0, 400}));
}

TEST_F(TutorialFingerTest, InAMiniGameTheFingerGoesToTheMovableObjectWithOrWithoutItsMove) {
    for (const bool jiraffe : {false, true}) {
        SCOPED_TRACE(jiraffe);
        open(false, jiraffe);
        frames(1);
        seconds(3);
        ASSERT_TRUE(finger().activeSelf());
        const mb::Vec3 holder = object("Holder").transform().position();
        EXPECT_FLOAT_EQ(holder.x, 960 + 500);
        EXPECT_FLOAT_EQ(holder.y, 540 + 200);
        // moveFinger is fired once in the plain mini-game and not at all in jiraffe mode, although
        // the finger shows in both.
        EXPECT_EQ(finger().getComponent<mb::Animator>()->triggerCount("moveFinger"),
                  jiraffe ? 0 : 1);
        // The place is taken once: the finger does not follow the object.
        object("Movable").transform().setLocalPosition({0, 0, 0});
        seconds(1);
        EXPECT_FLOAT_EQ(object("Holder").transform().position().x, 960 + 500);
    }
}

TEST_F(TutorialFingerTest, NoClickPointsMeansNoFingerAndNoLogLine) {
    open(true, false, 1, 0);
    frames(1);
    seconds(10);
    EXPECT_FALSE(finger().activeSelf());
    EXPECT_TRUE(engine->log().lines().empty());
    EXPECT_TRUE(engine->diagnostics().lines().empty());
}

}  // namespace
