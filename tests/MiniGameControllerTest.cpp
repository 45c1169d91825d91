/*
 * Checks the rules of a mini-game from its first item to the return to the menu. A controller
 * spawns items after a real-time delay, the items drift until they are caught or pass a bound, and
 * each catch fills a slot of the bar. When a delay ends with the bar full, the items are cleared,
 * a celebration chosen by the game's number runs, and the fader leaves the scene with a win. The
 * tests count frames of a sixtieth of a second, so the exact frame of a change is part of what
 * they check.
 */
#include <algorithm>

#include "MiniGameFixture.h"
#include "RecordingAnalytics.h"
#include "flow/Fader.h"
#include "host/components/PointerTrigger.h"
#include "reporting/AdController.h"
#include "reporting/AnalyticsEvents.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

using mb::GameObject;

// Per mini-game number: where items appear (W = 960, H = 540 on this canvas), which way they
// drift, where they are destroyed (the full canvas size 1920 by 1080 plus 700), and whether they
// keep their tap trigger.
struct Band {
    int number;
    // The axis the random position lies on; the other coordinate stays 0.
    char axis;  // 'x', 'y' or '-' (always at the spawner)
    float low, high;
    // A unit direction with y pointing up, so {0, -1} falls.
    mb::Vec2 drift;
    float bound;  // along the drift
    bool keepsTaps;
};
// The bounds follow from the canvas: 1080 + 700 = 1780 for vertical drift and 1920 + 700 = 2620
// for sideways drift. Games 0 and 5, the two that rise, are the ones where taps collect. Games 9
// and 12 have no drift, so their bound is not reached.
const Band kBands[] = {
    {0, 'x', -860, 860, {0, 1}, 1780, true},   {1, 'x', -860, 860, {0, -1}, 1780, false},
    {2, 'y', -240, 340, {-1, 0}, 2620, false}, {3, 'x', -860, 860, {0, -1}, 1780, false},
    {4, 'x', -860, 860, {0, -1}, 1780, false}, {5, 'x', -860, 860, {0, 1}, 1780, true},
    {6, 'y', -240, 240, {1, 0}, 2620, false},  {7, 'y', -240, 240, {-1, 0}, 2620, false},
    {9, '-', 0, 0, {0, 0}, 0, false},          {12, '-', 0, 0, {0, 0}, 0, false},
};

TEST_F(MiniGameTest, TheNumberComesFromTheSceneNameAndTheHalfSizeFromTheCanvas) {
    load({.number = 6, .scaleFactor = 2});
    // The number and the instance are ready as soon as the scene is loaded, before a frame has
    // run.
    EXPECT_EQ(game().miniGameIndex, 6);
    EXPECT_EQ(mb::MiniGamesManager::instance.get(), &game());
    frames(1);
    // 1920 / 2 / 2 = 480 and 1080 / 2 / 2 = 270.
    EXPECT_FLOAT_EQ(game().halfScreenWidth, 480);  // the canvas is the screen over its scale
    EXPECT_FLOAT_EQ(game().halfScreenHeigth, 270);
    // Before the first frame the bar's placeholder and progress images take their kinds.
    EXPECT_EQ(slot(1).grayImg->sprite.name, "kind_1");
    EXPECT_EQ(slot(1).fillImgs[1]->sprite.name, "kind_1");
    EXPECT_EQ(slot(1).fillImgs[0]->sprite.name, "");
}

TEST_F(MiniGameTest, ASceneNameWithoutANumberPlaysWithTheNeutralRulesAndSaysSo) {
    makeEngine();
    // Loaded by hand to give the scene a word where its number belongs.
    loadScene(sceneJson({.number = 1}), "MiniGame_one");
    EXPECT_EQ(game().miniGameIndex, -1);
    ASSERT_FALSE(engine->diagnostics().lines().empty());
    EXPECT_NE(engine->diagnostics().lines().back().find("\"MiniGame_one\""), std::string::npos);
    frames(1);
    // Under the neutral rules an item appears exactly at the spawner.
    EXPECT_EQ(items().front()->transform().localPosition(), (mb::Vec3{0, 0, 0}));
}

TEST_F(MiniGameTest, TheBannerIsHiddenWhenAMiniGameStarts) {
    mb::SimulatedAdNetwork network(mb::AdNetworkConfig{}, 1);
    mb::AdController::bannerAdUnitId = "0123456789abcdef";
    // The banner is made and shown before the game loads, so there is something to hide.
    network.createBanner(mb::AdController::bannerAdUnitId, mb::BannerPosition::BottomCenter);
    network.showBanner(mb::AdController::bannerAdUnitId);
    devices.ads = &network;
    load({.number = 4});
    // Loading alone leaves the banner up; the first frame takes it down.
    ASSERT_TRUE(network.screen().bannerVisible);
    frames(1);
    EXPECT_FALSE(network.screen().bannerVisible);
    engine.reset();  // before the network it points at
}

TEST_F(MiniGameTest, ItemsAppearInTheirBandAndKeepTheirTapTriggerOnlyWhereTapsCollect) {
    for (const Band& b : kBands) {
        SCOPED_TRACE(b.number);
        // The long delay keeps the controller from spawning by itself after the first frame, so
        // the items counted here come from the calls below.
        load({.number = b.number, .spawnDelay = 1000});
        frames(1);
        float least = 1e9f, most = -1e9f;
        for (int i = 0; i < 400; ++i) {
            const mb::Vec3 p = game().SpawnItem()->transform().localPosition();
            const float along = b.axis == 'x' ? p.x : b.axis == 'y' ? p.y : 0;
            const float across = b.axis == 'x' ? p.y : p.x;
            EXPECT_EQ(across, 0);
            EXPECT_EQ(p.z, 0);
            // For these games the sideways check above covers x, so y is checked here.
            if (b.axis == '-') {
                EXPECT_EQ(p.y, 0);
            }
            least = std::min(least, along);
            most = std::max(most, along);
        }
        EXPECT_GE(least, b.low);
        EXPECT_LE(most, b.high);
        // The outer 2% at both ends must be hit too, which proves the band is used in full: for
        // -860 to 860 that is 34.4 units, so one item must lie below about -825.6. With 400 even
        // draws the chance to miss an end is about 0.0003. The small extra term lets the games
        // without a band pass, where both sides are 0.
        EXPECT_LT(least, b.low + (b.high - b.low) * 0.02f + 1e-3f);
        EXPECT_GT(most, b.high - (b.high - b.low) * 0.02f - 1e-3f);

        frames(1);  // a trigger is removed at the end of the frame
        for (GameObject* o : items())
            ASSERT_EQ(pictureOf(o).getComponent<mb::PointerTrigger>() != nullptr, b.keepsTaps);
    }
}

TEST_F(MiniGameTest, ItemsDriftTheirWayAndGoOnlyOncePastTheFullCanvasSizeAndTheMargin) {
    for (const Band& b : kBands) {
        SCOPED_TRACE(b.number);
        load({.number = b.number, .spawnDelay = 1000, .speed = 120});
        frames(1);
        GameObject* item = items().front();
        // The reference turns false once the object is gone, while the plain pointer must not be
        // used after that.
        const mb::Ref<GameObject> ref = item->ref();
        const float step = 120.0f / 60.0f;
        // Half a step inside the bound: the next frame stays inside, the one after goes past.
        item->transform().setLocalPosition(
            {b.drift.x * (b.bound - 1.5f * step), b.drift.y * (b.bound - 1.5f * step), 0});
        const mb::Vec3 before = item->transform().localPosition();
        frames(1);
        ASSERT_TRUE(ref);
        const mb::Vec3 after = item->transform().localPosition();
        EXPECT_NEAR(after.x - before.x, b.drift.x * step, 1e-3f);
        EXPECT_NEAR(after.y - before.y, b.drift.y * step, 1e-3f);
        frames(1);
        // Gone if it drifts; the items of games 9 and 12 stay.
        EXPECT_EQ(!ref, b.drift.x != 0 || b.drift.y != 0);
    }
}

TEST_F(MiniGameTest, AnItemDriftsAlongItsOwnAxes) {
    load({.number = 1, .spawnDelay = 1000, .speed = 60});
    frames(1);
    GameObject* item = items().front();
    item->transform().setLocalRotation(90);  // "down" now points to the right
    const mb::Vec3 before = item->transform().localPosition();
    frames(60);
    // 60 units a second for 60 frames is 60 units, now along x.
    EXPECT_NEAR(item->transform().localPosition().x - before.x, 60, 0.05f);
    EXPECT_NEAR(item->transform().localPosition().y, before.y, 0.01f);
}

TEST_F(MiniGameTest, TheFirstItemComesInTheFirstFrameAndThenOnePerSpawnDelayOfRealTime) {
    load({.number = 3, .spawnDelay = 1});
    EXPECT_EQ(game().spawner->childCount(), 0);
    frames(1);
    EXPECT_EQ(game().spawner->childCount(), 1);
    engine->setTimeScale(0);  // the spawn delay ignores the time scale
    // The second item is due 60 frames after the first, so 59 frames bring nothing and one more
    // brings it. Two more seconds bring two more items.
    frames(59);
    EXPECT_EQ(game().spawner->childCount(), 1);
    frames(1);
    EXPECT_EQ(game().spawner->childCount(), 2);
    frames(120);
    EXPECT_EQ(game().spawner->childCount(), 4);
    EXPECT_EQ(game().runningSequences(), 1u) << "one spawn sequence at a time";
}

TEST_F(MiniGameTest, AtTimeScaleZeroSpawningGoesOnButItemsAndTheCelebrationStandStill) {
    load({.number = 0,
          .spawnDelay = 0.5f,
          .speed = 100,
          .waitSecondsToFinish = 1,
          .withFader = true});
    engine->setTimeScale(0);
    frames(1);
    GameObject* first = items().front();
    const mb::Vec3 at = first->transform().localPosition();
    frames(60);
    EXPECT_EQ(first->transform().localPosition(), at);
    // Half a second is 30 frames, so the items came in frames 1, 31 and 61.
    EXPECT_EQ(game().spawner->childCount(), 3);

    fillBar();
    frames(30);  // the delay ends: the celebration starts and waits in scaled time
    EXPECT_EQ(game().spawner->childCount(), 0);
    const mb::Ref<mb::Fader> fader = mb::Fader::instance;
    // Ten seconds of real time pass, yet none of the one-second wait, because that runs in scaled
    // time.
    frames(600);
    EXPECT_FALSE(fader->clickedExit);
    engine->setTimeScale(1);
    frames(59);
    EXPECT_FALSE(fader->clickedExit);
    frames(1);  // one scaled second later
    EXPECT_TRUE(fader->clickedExit);
    frames(1);
    EXPECT_EQ(engine->currentSceneName(), "MainScene");
}

TEST_F(MiniGameTest, TheBarIsLookedAtOnlyAtTheEndOfADelayAndNoItemComesAfterItFills) {
    // The long wait at the end keeps the scene open for the 600 frames below.
    load({.number = 4, .spawnDelay = 1, .waitSecondsToFinish = 100});
    frames(61);  // two items so far
    ASSERT_EQ(game().spawner->childCount(), 2);
    frames(10);
    fillBar();
    EXPECT_TRUE(game().CheckFillStatus());
    // The second item came in frame 61, so its delay ends in frame 121. The bar is filled after
    // frame 71, and these frames lead up to 120.
    frames(49);  // the delay has not ended yet: nothing changes
    EXPECT_EQ(game().spawner->childCount(), 2);
    frames(1);  // at its end the ending starts instead of a new spawn
    EXPECT_EQ(game().spawner->childCount(), 0);
    frames(1);
    frames(600);
    EXPECT_EQ(game().spawner->childCount(), 0);
}

TEST_F(MiniGameTest, ABarWithoutSlotsIsFullAndEndsAfterTheFirstDelay) {
    load({.number = 5, .slots = 0, .spawnDelay = 1, .waitSecondsToFinish = 1});
    // With no slot left to fill the check is true from the start, but the ending still waits for
    // the first delay to run out.
    EXPECT_TRUE(game().CheckFillStatus());
    frames(1);
    EXPECT_EQ(game().spawner->childCount(), 0) << "no kinds to spawn";
    frames(60);
    EXPECT_TRUE(object("CatWithBalloons").activeSelf());
}

TEST_F(MiniGameTest, ASlotCompletesAfterForCollectNeedsCatchesAndTwelveTakeThirteen) {
    for (int needs = 1; needs <= 12; ++needs) {
        SCOPED_TRACE(needs);
        load({.number = 3,
              .slots = 1,
              .spawnDelay = 1000,
              .forCollectNeeds = static_cast<float>(needs)});
        frames(1);
        int catches = 0;
        // The limit of 20 ends the loop if the slot never completes.
        while (!object("Tick").activeSelf() && catches < 20) {
            itemOf(spawnKind(0)).DestroyItem();
            ++catches;
        }
        // In single precision, twelve additions of 1/12 come to about 0.9999999, just short of 1,
        // hence the thirteenth catch. The fill still ends at exactly 1.
        EXPECT_EQ(catches, needs == 12 ? 13 : needs);
        EXPECT_EQ(fill(0), 1.0f);
        EXPECT_TRUE(game().itemSprites.empty()) << "the kind is spawned no more";
    }
}

TEST_F(MiniGameTest, AnItemFindsItsSlotByItsSpriteNameNotByItsPlaceInTheList) {
    load({.number = 1, .slots = 3, .spawnDelay = 1000, .forCollectNeeds = 1});
    frames(1);
    itemOf(spawnKind(0)).DestroyItem();
    ASSERT_EQ(game().itemSprites.size(), 2u);  // kind_1 is now first in the list
    // At this point kind_2 stands at index 1 of the list. A lookup by index would fill slot 1,
    // while the name leads to slot 2.
    itemOf(spawnKind(2)).DestroyItem();
    EXPECT_EQ(fill(1), 0.0f);
    EXPECT_EQ(fill(2), 1.0f);
    EXPECT_EQ(game().itemSprites, (std::vector<mb::Sprite>{{"kind_1"}}));
    // Repeated draws, since a single one could pick the remaining kind by luck.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pictureOf(game().SpawnItem()).getComponent<mb::UiImage>()->sprite.name, "kind_1");
}

TEST_F(MiniGameTest, ACompleteKindCaughtAgainStillSoundsAndSparklesAndChangesNothingElse) {
    // Two slots, so that completing the first does not fill the bar.
    load({.number = 2, .slots = 2, .spawnDelay = 1000, .forCollectNeeds = 1});
    frames(1);
    GameObject* late = spawnKind(0);  // already on screen when its kind completes
    itemOf(spawnKind(0)).DestroyItem();
    ASSERT_TRUE(object("Tick").activeSelf());
    const std::vector<mb::Sprite> kinds = game().itemSprites;
    mb::AudioChannel& pop = *object("Pop").getComponent<mb::AudioChannel>();
    const int sounds = pop.timesStarted();
    // Hidden by hand, so that the late catch has to show it again to pass.
    object("Tick").setActive(false);

    mb::ParticleEmitter& burst =
        *late->transform().child(1)->gameObject().getComponent<mb::ParticleEmitter>();
    itemOf(late).DestroyItem();
    EXPECT_EQ(pop.timesStarted(), sounds + 1);
    EXPECT_EQ(pop.clip.name, "click");
    EXPECT_TRUE(burst.isPlaying());
    EXPECT_EQ(fill(0), 1.0f);
    EXPECT_EQ(fill(1), 0.0f);
    EXPECT_TRUE(object("Tick").activeSelf()) << "the icon is shown again";
    EXPECT_EQ(game().itemSprites, kinds);
}

TEST_F(MiniGameTest, ACollectedItemGoesAQuarterSecondLaterAndDriftsMeanwhile) {
    load({.number = 1, .spawnDelay = 1000, .speed = 60});
    frames(1);
    GameObject* item = items().front();
    const mb::Ref<GameObject> ref = item->ref();
    itemOf(item).DestroyItem();
    const float y = item->transform().localPosition().y;
    // A quarter second is 15 frames: after 14 the item is still there and drifting down, and the
    // next frame removes it.
    frames(14);
    ASSERT_TRUE(ref);
    EXPECT_LT(item->transform().localPosition().y, y);
    frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(MiniGameTest, ATapCollectsAnItemOnceWhereTapsCollect) {
    for (int number : {0, 5, 1}) {
        SCOPED_TRACE(number);
        // With 4 catches needed, one counts 0.25, so a tap counted twice would show as 0.5.
        load({.number = number, .spawnDelay = 1000, .forCollectNeeds = 4});
        frames(1);
        GameObject* item = spawnKind(1);
        item->transform().setPosition({400, 700, 0});  // on the screen, away from the hero
        // Lets the removal of the trigger in game 1 take effect before the taps.
        frames(1);
        // Three taps take 6 frames, less than the 15 a collected item stays, so the later taps
        // still meet it and must not count.
        for (int tap = 0; tap < 3; ++tap) {
            engine->input().setPointer(true, {400, 700});
            frames(1);
            engine->input().setPointer(false, {400, 700});
            frames(1);
        }
        EXPECT_EQ(fill(1), number == 1 ? 0.0f : 0.25f);
        EXPECT_EQ(itemOf(item).collected, number != 1);
    }
}

TEST_F(MiniGameTest, TheCelebrationOfEachNumberAndTheReturnWithWin) {
    struct Case {
        int number;
        bool cat, zzz, climbs, flies;
    };
    // Games 0 and 9 have no extra of their own and run just the shared animation.
    const Case cases[] = {{0, false, false, false, false}, {2, false, false, true, false},
                          {5, true, false, false, false},  {6, false, true, false, false},
                          {7, false, false, false, true},  {9, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        load({.number = c.number, .spawnDelay = 0.5f, .waitSecondsToFinish = 2, .withFader = true});
        frames(1);
        // A place that is neither the middle nor the start, so that both ending moves can be told
        // from staying put.
        hero().transform().setLocalPosition({200, -150, 0});
        fillBar();
        // The first delay ends here, in frame 31, and the celebration starts.
        frames(30);
        ASSERT_EQ(game().spawner->childCount(), 0);
        EXPECT_EQ(object("CatWithBalloons").activeSelf(), c.cat);
        EXPECT_EQ(object("Zzz").getComponent<mb::ParticleEmitter>()->isPlaying(), c.zzz);
        EXPECT_TRUE(object("Celebration").getComponent<mb::Animator>()->enabled());
        EXPECT_EQ(hero().checkOnce, c.climbs);
        // One second in, halfway through the two-second wait: the astronauts and the hero's
        // triggers are due by now, and the exit is not.
        frames(60);
        EXPECT_EQ(object("Astronauts").activeSelf(), c.flies);
        EXPECT_EQ(heroMachine().triggerCount("ClimbUp"), c.climbs ? 1 : 0);
        EXPECT_EQ(heroMachine().triggerCount("RocketDown"), c.flies ? 1 : 0);
        // The hero's ending move: to the middle of the screen, or back to where it started.
        const float x = hero().transform().localPosition().x;
        EXPECT_FLOAT_EQ(x, c.climbs ? 0.0f : c.flies ? -600.0f : 200.0f);
        EXPECT_FALSE(mb::Fader::instance->clickedExit);
        frames(60);
        EXPECT_TRUE(mb::Fader::instance->clickedExit);
        EXPECT_EQ(engine->settings().getInt("MiniGamesPanel", 0), 1);
    }
}

class MiniGameAnalytics : public MiniGameTest {
protected:
    void startWithReporter(const MiniGameSetUp& setUp) {
        // Cleared so that a second run in the same test starts with an empty list.
        client.sent.clear();
        devices.analytics = &client;
        makeEngine();
        // The reporting services come first, in a scene of their own, and outlive the load of the
        // game as they do after the splash.
        loadScene(kReporterServices, "SplashScreen");
        loadScene(sceneJson(setUp), "MiniGame_" + std::to_string(setUp.number));
    }
    std::vector<std::string> results() const {
        std::vector<std::string> out;
        for (const auto& [name, params] : client.sent) {
            out.push_back(name);
            // Joins the result to the event's name, as in "level_finish win"; an event without a
            // result keeps its bare name. The value must be a string, or std::get throws.
            for (const auto& [key, value] : params)
                if (key == "result") out.back() += " " + std::get<std::string>(value);
        }
        return out;
    }
    RecordingAnalytics client;
};

TEST_F(MiniGameAnalytics, AFinishedGameReportsWinThroughTheFaderAndQuittingReportsLeave) {
    startWithReporter(
        {.number = 3, .spawnDelay = 0.5f, .waitSecondsToFinish = 1, .withFader = true});
    frames(1);
    fillBar();
    // Half a second of delay and one of waiting fit into these two, so the level has ended before
    // quit.
    seconds(2);
    EXPECT_EQ(results(), (std::vector<std::string>{"level_start", "level_finish win"}));
    engine->quit();
    EXPECT_EQ(results().size(), 2u) << "the level has ended already";

    startWithReporter({.number = 3});
    // Half a second of play with the bar unfilled, so quitting cuts the level off.
    frames(30);
    engine->quit();
    EXPECT_EQ(results(), (std::vector<std::string>{"level_start", "level_finish leave"}));
}

TEST_F(MiniGameTest, ScenesThatBreakTheBarsRulesAreRejectedWithOneClearMessage) {
    struct Case {
        std::string from, to, message;
    };
    // Each case edits one piece of a valid two-slot scene: a slot number out of range, a number
    // that belongs to another slot, no number, no catches needed, and a slot left with a single
    // fill image.
    const Case cases[] = {
        {R"("kind_1")", R"("kind_7")",
         "itemSprites: [1] \"kind_7\": the second \"_\"-separated "
         "piece must be a slot number from 0 to 1"},
        {R"("kind_1")", R"("kind_0")",
         "itemSprites: [1] \"kind_0\": the sprite of slot 1 must "
         "carry the number 1"},
        {R"("kind_0")", R"("kind")", "itemSprites: [0] \"kind\": the second"},
        {R"("forCollectNeeds":2.000000)", R"("forCollectNeeds":0)",
         "forCollectNeeds: must be a number of collections above 0"},
        {R"("fillImgs":["Canvas/Bar/Slot_0/Ring",)", R"("fillImgs":[)",
         "fillImgs: a slot needs at least two fill images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        makeEngine();
        std::string json = sceneJson({.number = 1});
        const auto at = json.find(c.from);
        // Stops the test if the fixture's text changes and the edit no longer applies.
        ASSERT_NE(at, std::string::npos);
        json.replace(at, c.from.size(), c.to);
        // The edited text must still be valid JSON, so that the refusal comes from the bar's
        // rules.
        const auto parsed = mb::parseJson(json);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_FALSE(engine->loadSceneData("MiniGame_1", *parsed, "MiniGame_1.json"));
        ASSERT_TRUE(engine->fatalError());
        EXPECT_NE(engine->fatalError()->find(c.message), std::string::npos)
            << *engine->fatalError();
    }
}

TEST_F(MiniGameTest, TenThousandSpawnsLeaveNothingBehind) {
    // A step is 1e6 / 60, about 16667 units, far past the bound of 1780, so an item lasts a frame
    // or so.
    load({.number = 1, .spawnDelay = 0, .speed = 1e6f});
    // Spawning and removal reach a steady state before the baseline is taken.
    frames(10);
    std::size_t baseline = 0;
    engine->forEachObject([&](GameObject&) { ++baseline; });
    frames(10000);  // an item per frame, each gone past its bound in the next
    std::size_t now = 0;
    engine->forEachObject([&](GameObject&) { ++now; });
    EXPECT_EQ(now, baseline);
    EXPECT_EQ(game().runningSequences(), 1u);
    // At most the newest item and one that is about to go.
    EXPECT_LE(game().spawner->childCount(), 2);
}

}  // namespace
