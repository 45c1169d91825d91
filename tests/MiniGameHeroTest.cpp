/*
 * Checks what the hero does in each mini-game: how far a drag carries it, what it catches, and how
 * it jumps, climbs and flies back. Each test loads a scene by game number and runs one frame
 * before it acts through the pointer or by direct calls. Since the engine runs at 60 frames a
 * second, the frame counts stand for exact times, and changing one shifts the moment that is
 * checked.
 */
#include "MiniGameFixture.h"
#include "host/components/HitBox.h"

namespace {

using mb::GameObject;
using mb::Vec2;

// The hero starts at (-600, -400); W = 960 and H = 540. Where a long drag up and right, and one
// down and left, leave it.
struct Clamp {
    int number;
    Vec2 upRight, downLeft;
};
// Rows that repeat the starting point are games in which a drag does not move the hero at all. In
// 1 and 3 only x changes, up to 710 either way, which is 250 short of the canvas edge at 960.
// Number 9 lies past the eight scenes and stays put as well.
const Clamp kClamps[] = {
    {0, {-600, -400}, {-600, -400}}, {1, {710, -400}, {-710, -400}},
    {2, {-600, -400}, {-600, -400}}, {3, {710, -400}, {-710, -400}},
    {4, {710, 90}, {-710, -300}},    {5, {-600, -400}, {-600, -400}},
    {6, {830, 140}, {-830, -240}},   {7, {710, 150}, {-710, -240}},
    {9, {-600, -400}, {-600, -400}},
};

TEST_F(MiniGameTest, ADragPastABoundLeavesTheHeroExactlyOnIt) {
    for (const Clamp& c : kClamps) {
        SCOPED_TRACE(c.number);
        load({.number = c.number, .spawnDelay = 1000});
        frames(1);
        // Far more than the canvas measures, so the finger passes the bound in a single frame. The
        // comparison is exact because the hero must be set onto the bound, not merely come near
        // it.
        dragHero({{5000, 5000}});
        EXPECT_EQ(heroAt().x, c.upRight.x);
        EXPECT_EQ(heroAt().y, c.upRight.y);
        // This drag presses on the hero where the first one left it, so it crosses the whole range
        // to the opposite bounds.
        dragHero({{-9000, -9000}});
        EXPECT_EQ(heroAt().x, c.downLeft.x);
        EXPECT_EQ(heroAt().y, c.downLeft.y);
    }
}

TEST_F(MiniGameTest, ADragMovesByThePointerOverTheScaleFactorAndOnlySidewaysInOneAndThree) {
    struct Case {
        int number;
        float scaleFactor;
        Vec2 after;
    };
    // The finger moves 100 right and 80 up in total. At scale 2 that is 50 canvas units sideways,
    // and y stays at -150 in 1 and 3. At scale 1 it is 100 sideways and -150 + 80 = -70 in height.
    const Case cases[] = {
        {1, 2, {50, -150}}, {3, 2, {50, -150}}, {4, 1, {100, -70}}, {7, 1, {100, -70}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        load({.number = c.number, .spawnDelay = 1000, .scaleFactor = c.scaleFactor});
        frames(1);
        // A start well inside the bounds of all four cases, so that no clamp changes the distance
        // measured.
        hero().transform().setLocalPosition({0, -150, 0});
        const float s = c.scaleFactor;
        // The hero's screen position follows from its anchored position and the canvas scale.
        const mb::Vec3 centre = object("Hero").transform().position();
        // At scale 2 this is 540 - 300 = 240.
        EXPECT_FLOAT_EQ(centre.y, 540 - 150 * s);
        dragHero({{60, 50}, {40, 30}});
        EXPECT_FLOAT_EQ(heroAt().x, c.after.x);
        EXPECT_FLOAT_EQ(heroAt().y, c.after.y);
    }
}

TEST_F(MiniGameTest, WalkFollowsTheFingerAndCatchFiresOnlyWhereTheyBelong) {
    for (int number = 0; number <= 7; ++number) {
        SCOPED_TRACE(number);
        load({.number = number, .spawnDelay = 1000});
        frames(1);
        const mb::Vec3 c = object("Hero").transform().position();
        // The finger goes down on the hero and does not move, so the press alone has to start the
        // walk.
        engine->input().setPointer(true, {c.x, c.y});
        frames(1);
        EXPECT_EQ(heroMachine().getBool("Walk"), number == 1);
        engine->input().setPointer(false, {c.x, c.y});
        frames(1);
        EXPECT_FALSE(heroMachine().getBool("Walk"));

        putOnHero(spawnKind(0));
        frames(1);
        EXPECT_EQ(fill(0), 0.5f) << "every hero catches";
        // The trigger fires in 1 and 4 only, although the slot fills in every game.
        EXPECT_EQ(heroMachine().triggerCount("Catch"), number == 1 || number == 4 ? 1 : 0);
    }
}

TEST_F(MiniGameTest, OnlyItemsThatAreNotCollectedYetAreCaught) {
    load({.number = 4, .spawnDelay = 1000});
    frames(1);
    GameObject* item = spawnKind(0);
    putOnHero(item);
    // The overlap lasts for several frames, and a second catch would raise the fill from 0.5 to 1.
    frames(5);  // staying on the hero catches it once
    EXPECT_EQ(fill(0), 0.5f);
    EXPECT_TRUE(itemOf(item).collected);

    GameObject* taken = spawnKind(1);
    // Marked by hand, so this item touches the hero but must be passed over.
    itemOf(taken).collected = true;
    putOnHero(taken);
    // Overlaps the hero with a hit box but carries another tag, so touching alone must not count
    // as a catch.
    GameObject& stone = engine->createObject("Stone", &object("Canvas").transform());
    stone.setTag("pebble");
    stone.addComponent<mb::HitBox>().size = {50, 50};
    stone.transform().setPosition(object("Hero").transform().position());
    frames(2);
    EXPECT_EQ(fill(1), 0.0f);
    EXPECT_EQ(heroMachine().triggerCount("Catch"), 1) << "only the first item was caught";
}

TEST_F(MiniGameTest, ACaughtItemShrinksOnlyInSixForTheQuarterSecondItStillLives) {
    for (int number : {6, 3}) {
        SCOPED_TRACE(number);
        load({.number = number, .spawnDelay = 1000});
        frames(1);
        GameObject* item = spawnKind(0);
        // Becomes empty once the item is destroyed, which lets the test ask about the item without
        // using a dead pointer.
        const mb::Ref<GameObject> ref = item->ref();
        GameObject& picture = pictureOf(item);
        putOnHero(item);
        frames(1);
        ASSERT_TRUE(itemOf(item).collected);
        // A quarter of a second is 15 frames: after 14 the item still exists, with its picture at
        // about half size in 6, and the next frame removes it.
        frames(14);
        ASSERT_TRUE(ref);
        const float scale = picture.transform().localScale().x;
        if (number == 6) {
            EXPECT_LT(scale, 0.6f);
            EXPECT_GT(scale, 0.4f);
        } else {
            EXPECT_EQ(scale, 1.0f);
        }
        frames(1);
        EXPECT_FALSE(ref);
    }
}

TEST_F(MiniGameTest, TwoQuickJumpsGiveOneAndTheNextComesOnceTheHeroIsDown) {
    load({.number = 2, .spawnDelay = 1000});
    frames(1);
    game().OnJumpGiraff();
    frames(5);
    // Comes 5 frames into a rise of 30, so it must be ignored.
    game().OnJumpGiraff();
    EXPECT_EQ(heroMachine().triggerCount("Jump"), 1);
    // With the 5 frames before, this makes 30, the 0.5 seconds of jumpTimeSpeed.
    frames(25);  // the rise takes jumpTimeSpeed and ends exactly at 150
    EXPECT_EQ(hero().transform().localPosition().y, 150.0f);
    EXPECT_TRUE(hero().jumped);
    while (hero().jumped) {
        // Ends the wait with a failure if the hero never lands, instead of looping forever.
        ASSERT_LT(engine->time().frame, 200u);
        frames(1);
    }
    // The flag may clear up to one unit above the resting height; exactly -150 is expected only
    // after the later, longer wait.
    EXPECT_LE(hero().transform().localPosition().y, -149.0f);
    game().OnJumpGiraff();
    EXPECT_EQ(heroMachine().triggerCount("Jump"), 2);
    frames(120);
    EXPECT_EQ(hero().transform().localPosition().y, -150.0f);
}

TEST_F(MiniGameTest, TheJumpControlWorksOnlyInTwoAndBarksOnMostJumps) {
    for (int number : {1, 3, 7}) {
        load({.number = number, .spawnDelay = 1000});
        frames(1);
        game().OnJumpGiraff();
        EXPECT_FALSE(hero().jumped) << number;
    }
    load({.number = 2, .spawnDelay = 1000});
    frames(1);
    mb::AudioChannel& bark = *object("Bark").getComponent<mb::AudioChannel>();
    // At 80 in 100, 200 jumps give about 160 barks, and the limits leave 20 either way. The
    // default seed is the same on each run.
    for (int jump = 0; jump < 200; ++jump) {
        hero().TryJump();
        while (hero().jumped) frames(1);
    }
    EXPECT_GT(bark.timesStarted(), 140);  // 80 of 100 on average
    EXPECT_LT(bark.timesStarted(), 180);
}

TEST_F(MiniGameTest, OnceTheBarIsFullTheHeroNeitherJumpsInTwoNorFliesInSeven) {
    load({.number = 2, .spawnDelay = 1000});
    frames(1);
    fillBar();
    game().OnJumpGiraff();
    EXPECT_FALSE(hero().jumped);
    EXPECT_EQ(heroMachine().triggerCount("Jump"), 0);

    load({.number = 7, .spawnDelay = 1000});
    frames(1);
    // Sideways the hero goes from -600 to -500; in height it is lifted from -400 to the lower
    // bound.
    dragHero({{100, 0}});
    EXPECT_EQ(heroAt().x, -500);
    EXPECT_EQ(heroAt().y, -240);  // the lowest the rocket flies
    fillBar();
    // With room in the bar, this drag would have ended at (-400, -190).
    dragHero({{100, 50}});
    EXPECT_EQ(heroAt().x, -500);
    EXPECT_EQ(heroAt().y, -240);
}

TEST_F(MiniGameTest, TheClimbUpHappensOnceOnlyInTwoWithAFullBar) {
    load({.number = 2, .spawnDelay = 1000});
    frames(1);
    // A call that comes too early must not use up the one climb, or the next call would do
    // nothing.
    hero().ClimpUpStartUp();
    EXPECT_FALSE(hero().checkOnce) << "the bar is not full";
    fillBar();
    hero().ClimpUpStartUp();
    EXPECT_TRUE(hero().checkOnce);
    frames(60);
    // To the middle of the screen, the shadow with it.
    EXPECT_FLOAT_EQ(hero().transform().position().x, 960);
    EXPECT_FLOAT_EQ(object("Shadow").transform().position().x, 960);
    EXPECT_EQ(heroMachine().triggerCount("ClimbUp"), 1);
    // Moves the hero off the centre, so that a second climb would show in its position.
    hero().transform().setLocalPosition({-300, -150, 0});
    hero().ClimpUpStartUp();
    frames(90);
    EXPECT_EQ(hero().transform().localPosition().x, -300);
    EXPECT_EQ(heroMachine().triggerCount("ClimbUp"), 1);

    load({.number = 3, .spawnDelay = 1000});
    frames(1);
    fillBar();
    hero().ClimpUpStartUp();
    EXPECT_FALSE(hero().checkOnce);
}

TEST_F(MiniGameTest, TheAstronautsComeOneRealSecondAfterTheReturnFlightStarts) {
    for (int number : {7, 4}) {
        SCOPED_TRACE(number);
        load({.number = number, .spawnDelay = 1000});
        frames(1);
        hero().transform().setLocalPosition({400, 100, 0});
        // Tells the two clocks apart: the flight follows scaled time, while the wait for the
        // astronauts does not.
        engine->setTimeScale(0);  // the flight stands still; the astronauts come all the same
        hero().ShipBolos();
        // One frame short of a full second, to pin down the frame in which they appear.
        frames(59);
        EXPECT_FALSE(object("Astronauts").activeSelf());
        frames(1);
        EXPECT_TRUE(object("Astronauts").activeSelf());
        EXPECT_EQ(heroMachine().triggerCount("RocketDown"), number == 7 ? 1 : 0);
        EXPECT_EQ(hero().transform().localPosition().x, 400);
        engine->setTimeScale(1);
        frames(60);
        EXPECT_EQ(hero().transform().localPosition(), hero().firstPos);
    }
}

}  // namespace
