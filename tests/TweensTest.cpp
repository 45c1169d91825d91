/*
 * Checks the tweens that move and scale transforms over time, by running an engine for a set time
 * and reading the transform back. The expected values at half time follow from the ease-out curve
 * 1 - (1 - t)^2, which has covered 0.75 of the way at t = 0.5. The later tests cover what can cut
 * a tween short: a stopped clock, killAll, the loss of its object and a change of scene.
 */
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

class TweensTest : public EngineTest {
protected:
    // Child sits at local (1, 2, 3) under a parent at (10, 20) scaled by 2: world (12, 24, 3).
    mb::Transform& makeChild() {
        // Each call starts with a new engine, so no tween of an earlier case is left running.
        // Transforms returned before belong to the old engine and must not be used any more.
        makeEngine();
        mb::GameObject& parent = engine->createObject("Parent");
        parent.transform().setLocalPosition({10, 20, 0});
        parent.transform().setLocalScale({2, 2, 1});
        mb::GameObject& child = engine->createObject("Child", &parent.transform());
        child.transform().setLocalPosition({1, 2, 3});
        return child.transform();
    }
};

// One kind of tween with a duration of one second. `read` picks the single axis to check, and
// `from` must be the value makeChild gives that axis.
struct TweenCase {
    const char* what;
    std::function<void(mb::Tweens&, mb::Transform&)> start;
    std::function<float(const mb::Transform&)> read;
    float from, to;
};

TEST_F(TweensTest, EachKindEasesOutToItsTarget) {
    // The world cases start at 12 and 24, where the parent's offset and scale put the child, and
    // the local ones at the child's own 2 and 3.
    const std::vector<TweenCase> cases = {
        {"world x", [](mb::Tweens& tw, mb::Transform& t) { tw.moveX(t, 30, 1); },
         [](const mb::Transform& t) { return t.position().x; }, 12, 30},
        {"world y", [](mb::Tweens& tw, mb::Transform& t) { tw.moveY(t, -6, 1); },
         [](const mb::Transform& t) { return t.position().y; }, 24, -6},
        {"local y", [](mb::Tweens& tw, mb::Transform& t) { tw.moveLocalY(t, 10, 1); },
         [](const mb::Transform& t) { return t.localPosition().y; }, 2, 10},
        {"local position",
         [](mb::Tweens& tw, mb::Transform& t) {
             tw.moveLocal(t, {5, 6, 7}, 1);
         },
         [](const mb::Transform& t) { return t.localPosition().z; }, 3, 7},
        {"uniform scale", [](mb::Tweens& tw, mb::Transform& t) { tw.scale(t, 3.0f, 1); },
         [](const mb::Transform& t) { return t.localScale().x; }, 1, 3},
        {"scale per axis",
         [](mb::Tweens& tw, mb::Transform& t) {
             tw.scale(t, {1, 5, 1}, 1);
         },
         [](const mb::Transform& t) { return t.localScale().y; }, 1, 5},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.what);
        mb::Transform& t = makeChild();
        c.start(engine->tweens(), t);
        EXPECT_EQ(engine->tweens().running(), 1u);
        seconds(0.5);
        // For world x this is 12 + 18 * 0.75 = 25.5. The tolerance allows for the rounding of many
        // small frame times.
        EXPECT_NEAR(c.read(t), c.from + (c.to - c.from) * 0.75f, 1e-3);
        seconds(0.5);
        EXPECT_FLOAT_EQ(c.read(t), c.to);
        // A finished tween must leave the list, not just stop moving.
        EXPECT_EQ(engine->tweens().running(), 0u);
    }
}

TEST_F(TweensTest, WorldMoveKeepsTheOtherAxesAndLocalMoveSetsAllThree) {
    mb::Transform& t = makeChild();
    engine->tweens().moveX(t, 30, 0.5f);
    seconds(0.5);
    // Only x was tweened; y and z still have the world values from makeChild.
    EXPECT_EQ(t.position(), (mb::Vec3{30, 24, 3}));
    engine->tweens().moveLocal(t, {5, 6, 7}, 0.5f);
    seconds(0.5);
    EXPECT_EQ(t.localPosition(), (mb::Vec3{5, 6, 7}));
}

TEST_F(TweensTest, ATweenFinishesOnTimeExactlyOnItsTarget) {
    // Thirty frames of 1/60 s fall just short of 0.5 s, and from here the eased sum falls one
    // rounding step short of 150 in single precision; a sequence waiting for the target would
    // wait for ever.
    mb::Transform& t = makeChild();
    t.setLocalPosition({0, -126.102249f, 0});
    engine->tweens().moveLocalY(t, 150, 0.5f);
    seconds(0.5);
    EXPECT_EQ(engine->tweens().running(), 0u);
    // Compared exactly, since EXPECT_FLOAT_EQ accepts a few rounding steps and would let through
    // the very error this test is about.
    EXPECT_EQ(t.localPosition().y, 150.0f);
}

TEST_F(TweensTest, TweensRunOnScaledTime) {
    mb::Transform& t = makeChild();
    engine->setTimeScale(0);
    engine->tweens().moveLocalY(t, 10, 1);
    seconds(1);
    // A whole second has passed for the engine, but at time scale 0 the tween has not left its
    // start at 2.
    EXPECT_FLOAT_EQ(t.localPosition().y, 2);
    engine->setTimeScale(2);
    // A quarter second at double speed is half of the tween: 2 + 8 * 0.75 = 8.
    seconds(0.25);
    EXPECT_NEAR(t.localPosition().y, 8, 1e-3);
}

TEST_F(TweensTest, KillAllLeavesObjectsWhereTheyStand) {
    mb::Transform& t = makeChild();
    engine->tweens().moveLocalY(t, 10, 1);
    engine->tweens().scale(t, 3.0f, 1);
    seconds(0.5);
    engine->tweens().killAll();
    // Long enough for both tweens to have reached 10 and 3 if they were still running.
    seconds(1);
    EXPECT_NEAR(t.localPosition().y, 8, 1e-3);
    // Half time gives 1 + 2 * 0.75 = 2.5 for the scale, and 2 + 8 * 0.75 = 8 for the position
    // above.
    EXPECT_NEAR(t.localScale().x, 2.5f, 1e-3);
    EXPECT_EQ(engine->tweens().running(), 0u);
}

TEST_F(TweensTest, TweenOfADestroyedObjectEndsSilently) {
    mb::Transform& t = makeChild();
    mb::GameObject& other = engine->createObject("Other");
    engine->tweens().moveX(t, 30, 1);
    engine->tweens().moveX(other.transform(), 30, 1);
    // Destroys the parent, so the tweened child goes away with it and not by a call of its own.
    engine->destroy(t.gameObject().transform().parent()->gameObject());
    engine->step();
    engine->step();
    EXPECT_EQ(engine->tweens().running(), 1u) << "only the tween of the live object runs";
    seconds(1);
    // The other tween must still reach its target, so the lost one did not disturb the rest.
    EXPECT_FLOAT_EQ(other.transform().position().x, 30);
}

TEST_F(TweensTest, AnObjectMadeAfterATweenedOneWentAwayIsNotMovedByItsTween) {
    // The freed object's memory may well hold the new one: the tween must know its own is gone
    // rather than write to whatever stands where it stood.
    makeEngine();
    // Whether freed memory is used again is up to the allocator, so the round is repeated to make
    // it likely.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        mb::GameObject& gone = engine->createObject("Gone");
        engine->tweens().moveLocal(gone.transform(), {30, 30, 30}, 1);
        engine->tweens().scale(gone.transform(), 4.0f, 1);
        engine->destroy(gone);
        engine->step();
        mb::GameObject& made = engine->createObject("Made");
        // A tween still writing here would be easy to see: after a quarter of its time it has
        // covered 1 - 0.75^2 = 0.4375 of the way, about 13 of 30.
        seconds(0.25);
        EXPECT_EQ(engine->tweens().running(), 0u);
        EXPECT_EQ(made.transform().localPosition(), (mb::Vec3{0, 0, 0}));
        EXPECT_EQ(made.transform().localScale(), (mb::Vec3{1, 1, 1}));
        // Removed again, so that each round starts from the same state.
        engine->destroy(made);
        engine->step();
    }
}

TEST_F(TweensTest, SceneChangeStopsEveryTween) {
    makeEngine();
    loadScene(R"({"objects": [{"name": "Scenery"}, {"name": "Keeper"}]})", "First");
    mb::GameObject& keeper = object("Keeper");
    // The keeper survives the change of scene, so its tween cannot have ended merely because its
    // object was gone, and its position can still be read afterwards.
    engine->dontDestroyOnLoad(keeper);
    engine->tweens().moveX(object("Scenery").transform(), 30, 1);
    engine->tweens().moveX(keeper.transform(), 30, 1);
    seconds(0.5);
    loadScene(R"({"objects": []})", "Second");
    EXPECT_EQ(engine->tweens().running(), 0u);
    seconds(1);
    // Half time from 0 to 30 gives 30 * 0.75 = 22.5; one more second would have taken it to 30.
    EXPECT_NEAR(keeper.transform().position().x, 22.5f, 1e-3) << "stopped where it stood";
}

}  // namespace
