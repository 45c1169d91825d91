#include <string>
#include <vector>

#include "FaderScene.h"
#include "MenuFixture.h"
#include "flow/SceneLoader.h"
#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

using Names = std::vector<std::string>;

// World x of the five places from left to right, 3.5 units apart. Index 2 is the centre, the only
// place where a slot takes a tap.
const std::vector<float> kRestingX = {-7, -3.5f, 0, 3.5f, 7};

class Carousel : public MenuTest {
protected:
    // Every slot at rest where it belongs, within a hair.
    void expectAtRest() {
        const std::vector<float> xs = slotWorldX();
        // Ends this helper at once if the count is wrong, since the loop indexes both lists. The
        // calling test goes on.
        ASSERT_EQ(xs.size(), kRestingX.size());
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], kRestingX[i], 1e-4) << i;
    }
    bool buttonsOn() {
        for (const char* name :
             {"Piano_btn", "Instruments_btn", "Sounds_btn", "Games_btn", "Lullabies_btn"})
            if (!button(name).enabled()) return false;
        return true;
    }
};

TEST_F(Carousel, OpensAroundTheLastOpenedCategory) {
    struct Case {
        const char* what;
        int lastOpened;
        int miniGamesPanel;
        Names order;
        bool panelOpen;
    };
    // The slot at index 2 is the last opened one, and the others follow in the order Piano,
    // Instruments, Sounds, Games, Lullabies, wrapping round. For index 2 that puts Sounds in the
    // middle, with Piano and Instruments before it. An index outside 0 to 4 gives the same picture
    // as 0.
    const Case cases[] = {
        {"a fresh launch",
         0,
         0,
         {"GamesSlot", "LullabiesSlot", "PianoSlot", "InstrumentsSlot", "SoundsSlot"},
         false},
        {"back from Sounds",
         2,
         0,
         {"PianoSlot", "InstrumentsSlot", "SoundsSlot", "GamesSlot", "LullabiesSlot"},
         false},
        {"back from a mini-game",
         3,
         1,
         {"InstrumentsSlot", "SoundsSlot", "GamesSlot", "LullabiesSlot", "PianoSlot"},
         true},
        {"back from Lullabies",
         4,
         0,
         {"SoundsSlot", "GamesSlot", "LullabiesSlot", "PianoSlot", "InstrumentsSlot"},
         false},
        // A settings file edited by hand or damaged.
        {"a stored index past the end",
         5,
         0,
         {"GamesSlot", "LullabiesSlot", "PianoSlot", "InstrumentsSlot", "SoundsSlot"},
         false},
        {"a negative stored index",
         -1,
         0,
         {"GamesSlot", "LullabiesSlot", "PianoSlot", "InstrumentsSlot", "SoundsSlot"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMenu({.lastOpened = c.lastOpened, .miniGamesPanel = c.miniGamesPanel});
        EXPECT_EQ(slotOrder(), c.order);
        expectAtRest();
        EXPECT_EQ(object("MiniGamesPanel").activeSelf(), c.panelOpen);
        // These belong together: with the panel open, scrolling is blocked, its collider is off
        // and the canvas is raised to 102.
        EXPECT_EQ(menu().canNotScroll, c.panelOpen);
        EXPECT_EQ(menu().scrollBoxCollider->enabled(), !c.panelOpen);
        EXPECT_EQ(object("Canvas").getComponent<mb::Canvas>()->sortingOrder, c.panelOpen ? 102 : 0);
        EXPECT_FALSE(menu().choosed);
        EXPECT_EQ(clicksPlayed(), 0);
        // Gives the opening movements time to finish, since the height and the scales below are
        // their final values.
        seconds(1);
        EXPECT_NEAR(slots().position().y, c.panelOpen ? -10 : 0, 1e-4);
        // The centre slot is drawn larger than the rest.
        EXPECT_NEAR(slots().child(2)->localScale().x, 0.85f, 1e-3);
        EXPECT_NEAR(slots().child(0)->localScale().x, 0.5f, 1e-3);
    }
}

TEST_F(Carousel, ADragTurnsOneSlotPerPressAndTheReleaseSnapsInAFifthOfASecond) {
    struct Case {
        const char* what;
        float towards;  // pixels the finger travels, in steps of 100
        Names order;
    };
    // A turn to the right takes the last slot to the front, so Lullabies moves into the centre; a
    // turn to the left does the opposite and brings Instruments there.
    const Case cases[] = {
        {"to the right",
         1,
         {"SoundsSlot", "GamesSlot", "LullabiesSlot", "PianoSlot", "InstrumentsSlot"}},
        {"to the left",
         -1,
         {"LullabiesSlot", "PianoSlot", "InstrumentsSlot", "SoundsSlot", "GamesSlot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMenu();
        seconds(1);
        // 960 is the middle of the screen, and 108 pixels make one world unit. So 150 pixels are
        // about 1.39 units, under the threshold of 1.5, and 200 are about 1.85.
        press(960);
        // 150 pixels stay short of the 1.5 world units that turn the carousel.
        move(960 + c.towards * 150);
        EXPECT_EQ(slotOrder()[2], "PianoSlot");
        move(960 + c.towards * 200);
        EXPECT_EQ(slotOrder(), c.order);
        // Further in the same press turns nothing more.
        for (int step = 3; step <= 8; ++step) move(960 + c.towards * 100 * step);
        EXPECT_EQ(slotOrder(), c.order);
        // Held still where the slots, following the drag layer, stand off their places.
        move(960 + c.towards * 200);
        frames(60);
        release();  // the snap starts and takes its first step in this frame
        frames(10);
        // Eleven of the snap's twelve frames have run, so the slots must still be on their way.
        // This shows that the snap does not finish early.
        EXPECT_GT(std::fabs(slotWorldX()[0] - kRestingX[0]), 1e-3);
        frames(1);  // 0.2 s after the release
        expectAtRest();
        EXPECT_EQ(slotOrder(), c.order);
    }
}

TEST_F(Carousel, ForAFewTenthsAfterAReleaseNeitherTheMenuNorTheDragInputTakesInput) {
    openMenu();
    seconds(1);
    // A tap far from the centre chooses nothing, but its release starts the short pause under
    // test.
    tapAt(100);
    EXPECT_FALSE(menu().canAction);
    // The menu and the drag input each keep their own pause, so the slot order and the layer
    // position are checked separately.
    const float layerX = dragLayer().position().x;
    // Pressed and dragged 0.25 s after the release: ignored by both.
    frames(13);
    press(960);
    for (int step = 1; step <= 4; ++step) move(960 + 100 * step);
    EXPECT_EQ(slotOrder()[2], "PianoSlot");
    EXPECT_EQ(dragLayer().position().x, layerX);
    release();
    // 0.3 s after this release both take input again.
    frames(18);
    EXPECT_TRUE(menu().canAction);
    press(960);
    for (int step = 1; step <= 4; ++step) move(960 + 100 * step);
    EXPECT_EQ(slotOrder()[2], "LullabiesSlot");
    EXPECT_GT(dragLayer().position().x, layerX);
    release();
}

TEST_F(Carousel, OnlyTheCentreSlotTakesATapAndASecondTapStartsNoSecondChange) {
    openMenu();
    seconds(1);
    // 3.5 units right of the centre, the middle of the neighbouring slot: 960 + 3.5 * 108 = 1338
    // pixels.
    const float side = screenX(3.5f);
    tapAt(side);
    EXPECT_EQ(clicksPlayed(), 0);
    EXPECT_FALSE(menu().choosed);

    mb::UiButton* piano = &button("Piano_btn");
    // Called directly, so both calls land in the same frame, before the scene has had a chance to
    // change.
    menu().OnClickChangeScene(piano);
    menu().OnClickChangeScene(piano);
    EXPECT_EQ(clicksPlayed(), 1);
    EXPECT_EQ(mb::SceneLoader::instance->runningSequences(), 1u);
    // The fallback of -1 keeps a missing entry apart from a stored 0.
    EXPECT_EQ(engine->settings().getInt("LastOpenedIndex", -1), 0);
    frames(2);
    EXPECT_EQ(engine->currentSceneName(), "Piano");
}

TEST_F(Carousel, ATapOnTheCentreOpensItsSceneAndStoresItsIndex) {
    struct Case {
        int lastOpened;
        const char* button;
        const char* scene;
    };
    // Index 3 is left out because the games slot opens a panel instead of a scene.
    const Case cases[] = {{1, "Instruments_btn", "Instruments"},
                          {2, "Sounds_btn", "Sounds"},
                          {4, "Lullabies_btn", "Lullabies"},
                          {0, "Piano_btn", "Piano"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        openMenu({.lastOpened = c.lastOpened});
        // Overwrites the value the menu was opened with, so the index read below can only have
        // been stored by the tap.
        engine->settings().setInt("LastOpenedIndex", -1);
        seconds(1);
        tapAt(960);
        EXPECT_EQ(clicksPlayed(), 1);
        EXPECT_EQ(engine->settings().getInt("LastOpenedIndex", -1), c.lastOpened);
        frames(2);
        EXPECT_EQ(engine->currentSceneName(), c.scene);
    }
}

TEST_F(Carousel, ADragFarEnoughSwitchesTheCategoryButtonsOffUntilTheFingerLifts) {
    struct Case {
        const char* what;
        float finger;  // pixels the finger travels right
        bool switchedOff;
    };
    // The drag layer's parent is a fiftieth of a world unit per local unit: 10 local units are
    // a fifth of a world unit, 21.6 pixels of layer travel.
    const Case cases[] = {{"a wobble", 15, false}, {"a drag", 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMenu();
        seconds(1);
        press(960);
        move(960 + c.finger);
        frames(60);  // the layer catches up with the finger
        EXPECT_EQ(!buttonsOn(), c.switchedOff);
        // Back over the centre slot: a release there is a tap only when the buttons stayed on.
        move(960);
        frames(30);
        EXPECT_EQ(!buttonsOn(), c.switchedOff);
        release();
        EXPECT_TRUE(buttonsOn());
        EXPECT_EQ(clicksPlayed(), c.switchedOff ? 0 : 1);
    }
}

TEST_F(Carousel, WithTwoFingersDownTheCarouselSnapsAndFollowsNoFinger) {
    openMenu();
    seconds(1);
    // Both outer slots are pushed two units to the right of their places, so there is something to
    // snap back.
    slots().child(0)->setPosition({-5, 0, 0});
    slots().child(4)->setPosition({9, 0, 0});
    engine->input().setExtraTouches(1);
    press(960);
    const float layerX = dragLayer().position().x;
    for (int step = 1; step <= 6; ++step) move(960 + 100 * step);
    EXPECT_EQ(slotOrder()[2], "PianoSlot");
    EXPECT_EQ(dragLayer().position().x, layerX);
    EXPECT_EQ(slots().position().x, 0);
    // Each frame starts the snap again, so the slots close in on their places.
    frames(12);
    // The tolerance is wide because a snap that starts again each frame comes closer without
    // arriving. After the release one snap can run its full 12 frames, and the strict check holds.
    EXPECT_NEAR(slotWorldX()[0], kRestingX[0], 0.1);
    EXPECT_NEAR(slotWorldX()[4], kRestingX[4], 0.1);
    engine->input().setExtraTouches(0);
    release();
    frames(12);
    expectAtRest();
}

TEST_F(Carousel, TheDragLayerStaysWithinTenUnitsOfThePressAndIsPulledToTheMiddle) {
    openMenu();
    seconds(1);
    // The limit is measured from here: 2 + 10 = 12, although the finger's 16.7 units would carry
    // the layer to 18.7. The y and z values are off zero so that the pull to the middle can be
    // seen.
    dragLayer().setPosition({2, 3, 4});
    press(960);
    for (int step = 1; step <= 9; ++step) move(960 + 200 * step);  // 16.7 world units right
    frames(240);
    const mb::Vec3 at = dragLayer().position();
    // The first check forbids going past the limit, and the second makes sure that the layer gets
    // there.
    EXPECT_LE(at.x, 12 + 1e-4);
    EXPECT_NEAR(at.x, 12, 1e-3);
    EXPECT_NEAR(at.y, 0, 1e-3);
    EXPECT_EQ(at.z, 0);
    // The slots follow the layer's x while the finger is down.
    EXPECT_NEAR(slots().position().x, at.x, 1e-4);
    release();
    // The next press measures from where the layer was left.
    frames(30);
    press(960);
    // 1500 pixels to the left are about 13.9 units, again more than allowed, so the layer stops at
    // 12 - 10 = 2.
    for (int step = 1; step <= 5; ++step) move(960 - 300 * step);
    frames(240);
    EXPECT_NEAR(dragLayer().position().x, 2, 1e-3);
    release();
}

TEST_F(Carousel, TheMiniGamesSlotOpensThePanelAndOnlyAChoiceStoresItsIndex) {
    const std::string miniGame = faderScene();
    openMenu(
        {.lastOpened = 3, .extraScenes = {{"MiniGame_5", miniGame}, {"MiniGame_6", miniGame}}});
    engine->settings().setInt("LastOpenedIndex", 4);
    seconds(1);
    tapAt(960);
    EXPECT_TRUE(object("MiniGamesPanel").activeSelf());
    EXPECT_EQ(engine->settings().getInt("LastOpenedIndex", -1), 4);
    EXPECT_TRUE(menu().canNotScroll);
    EXPECT_FALSE(menu().scrollBoxCollider->enabled());
    EXPECT_EQ(object("Canvas").getComponent<mb::Canvas>()->sortingOrder, 102);
    seconds(1);
    EXPECT_NEAR(slots().position().y, -10, 1e-4);

    click("MiniGame_5");
    EXPECT_EQ(engine->settings().getInt("LastOpenedIndex", -1), 3);
    EXPECT_EQ(engine->tweens().running(), 5u);  // only this frame's slot scales
    // A second choice, even after the first scene change has started, is ignored.
    menu().OnChooseMiniGame(&object("6").transform());
    EXPECT_EQ(clicksPlayed(), 2);
    frames(2);
    EXPECT_EQ(engine->currentSceneName(), "MiniGame_5");
}

TEST_F(Carousel, AMiniGameButtonNotNamedWithANumberDoesNothing) {
    openMenu({.lastOpened = 3, .miniGamesPanel = 1});
    seconds(1);
    // The name must consist of digits alone and fit an int. Signs, a leading space and a trailing
    // letter are refused, and 99999999999 is too large for 32 bits.
    for (const char* name : {"five", "", "-1", "+5", "3a", " 4", "99999999999"}) {
        SCOPED_TRACE(name);
        object("5").setName(name);
        menu().OnChooseMiniGame(&object(name).transform());
        EXPECT_EQ(clicksPlayed(), 0);
        EXPECT_EQ(engine->settings().getInt("LastOpenedIndex", -1), 3);
        EXPECT_FALSE(menu().choosed);
        // An accepted choice leaves just five movements running, so a higher count shows that a
        // refused name stopped nothing.
        EXPECT_GT(engine->tweens().running(), 5u);
        // Gives the object its old name back, because the next round looks it up as "5".
        object(name).setName("5");
    }
    // A later choice still works.
    engine->settings().setInt("LastOpenedIndex", 0);
    menu().OnChooseMiniGame(&object("0").transform());
    EXPECT_EQ(clicksPlayed(), 1);
    EXPECT_EQ(engine->settings().getInt("LastOpenedIndex", -1), 3);
}

TEST_F(Carousel, ClosingTheMiniGamesPanelHandsTheCarouselBack) {
    openMenu({.lastOpened = 3, .miniGamesPanel = 1});
    seconds(1);
    click("CloseMiniGames_btn");
    EXPECT_FALSE(object("MiniGamesPanel").activeSelf());
    EXPECT_FALSE(menu().canNotScroll);
    EXPECT_FALSE(menu().choosed);
    EXPECT_TRUE(menu().scrollBoxCollider->enabled());
    // Closing the panel leaves the canvas at its raised order; only opening the menu without the
    // panel was seen to give 0.
    EXPECT_EQ(object("Canvas").getComponent<mb::Canvas>()->sortingOrder, 102);
    seconds(1);
    EXPECT_NEAR(slots().position().y, 0, 1e-4);
    // The games slot, still at the centre, opens the panel again.
    tapAt(960);
    EXPECT_TRUE(object("MiniGamesPanel").activeSelf());
}

TEST_F(Carousel, AnInterstitialIsAskedForOnlyWhenTheCountdownHasRunOut) {
    struct Case {
        bool adController;
        int timerValue;
        bool asked;
    };
    // The countdown has run out at zero and below, so -3 asks just as 0 does, while 1 does not.
    const Case cases[] = {{true, 1, false}, {true, 0, true}, {true, -3, true}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timerValue) + (c.adController ? "" : " without controller"));
        openMenu({.withAdController = c.adController, .timerValue = c.timerValue});
        // The log line is the sign that the interstitial was asked for. The text has to match
        // letter for letter, spelling and missing spaces included.
        EXPECT_EQ(logHas("AdControlleris interestial readyFalse"), c.asked);
        // Without a controller there is no banner to hide either.
        EXPECT_EQ(menu().runningSequences(), c.adController ? 1u : 0u);
    }
}

TEST_F(Carousel, TheBannerIsHiddenTwoScaledSecondsAfterTheEndOfTheFirstFrame) {
    struct Case {
        float timeScale;
        int hiddenAtFrame;
    };
    for (const Case& c : {Case{1, 121}, Case{0.5f, 241}}) {
        SCOPED_TRACE(c.timeScale);
        mb::SimulatedAdNetwork ads(mb::AdNetworkConfig{}, 1);
        devices.ads = &ads;
        openMenu();
        ads.initialize();
        ads.pump(1);
        ads.createBanner(mb::AdController::bannerAdUnitId, mb::BannerPosition::BottomCenter);
        ads.showBanner(mb::AdController::bannerAdUnitId);
        engine->setTimeScale(c.timeScale);
        frames(c.hiddenAtFrame - 2);
        EXPECT_TRUE(ads.screen().bannerVisible);
        frames(1);
        EXPECT_FALSE(ads.screen().bannerVisible);
        engine.reset();  // before the network it points at
        devices.ads = nullptr;
    }
}

}  // namespace
