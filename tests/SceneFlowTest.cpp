/*
 * Runs whole scenes through the engine and checks how the game gets from one to the next: splash
 * to menu, the black-screen fade, a load under way, and the way back from a category or mini-game.
 * A test builds an engine, puts a scene in place, acts on the Fader, steps frames, and then reads
 * the scene name, the stored settings, the click count or the recorded analytics. Scene components
 * register themselves in static instance slots, which the tests read again after a load because a
 * slot follows the live scene.
 */
#include <gtest/gtest.h>

#include "FaderScene.h"
#include "LaunchFixture.h"
#include "RecordingAnalytics.h"
#include "flow/Fader.h"
#include "flow/SceneLoader.h"
#include "host/components/Animator.h"
#include "host/components/AudioChannel.h"
#include "modes/GameManager.h"
#include "vocabulary/Roles.h"

namespace {

class SceneFlow : public LaunchTest {
protected:
    // Dereferences the slot unchecked, so a scene with a live Fader has to be loaded first. The
    // lookup runs at each call, so it finds the current scene's fader; don't keep the reference
    // across a scene change.
    mb::Fader& fader() { return *mb::Fader::instance.get(); }
};

TEST_F(SceneFlow, SplashResetsTheMenuStateWaitsForItsAnimationAndOpensTheMenu) {
    makeEngine();
    // Non-zero values go in first so that the zeros read after start() prove a reset. The fallback
    // of -1 in getInt tells a stored 0 from a key that was not written.
    engine->settings().setInt("MiniGamesPanel", 1);
    engine->settings().setInt("LastOpenedIndex", 4);
    engine->setTimeScale(0.25f);
    ASSERT_TRUE(engine->start());
    EXPECT_EQ(engine->currentSceneName(), "SplashScreen");
    EXPECT_EQ(engine->settings().getInt("MiniGamesPanel", -1), 0);
    EXPECT_EQ(engine->settings().getInt("LastOpenedIndex", -1), 0);
    EXPECT_EQ(engine->time().timeScale, 1.0f);

    // The splash clip ends 2 seconds in; the menu is loaded at the end of that frame.
    seconds(1.9);
    EXPECT_EQ(engine->currentSceneName(), "SplashScreen");
    EXPECT_FALSE(mb::SplashScreen::splashScreenAnimEnd);
    runUntilScene("MainScene", 12);
    EXPECT_TRUE(mb::SplashScreen::splashScreenAnimEnd);
    EXPECT_NEAR(engine->time().realTime, 2.0, 0.05);
}

TEST_F(SceneFlow, BlackScreenOfAFadedSceneIsHiddenHalfAScaledSecondAfterItsFirstFrame) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        makeEngine();
        ASSERT_TRUE(engine->loadSceneNow("MainScene"));
        engine->setTimeScale(scale);
        mb::GameObject* black = engine->find("BlackScreen");
        ASSERT_NE(black, nullptr);
        EXPECT_EQ(fader().BlackScreen.get(), black);
        frames(1);  // the fader starts its fade-in in this frame
        // Taken after the first frame because the fade starts in that frame. The half second
        // counts in scaled time, so at scale 0.5 it lasts a whole unscaled second.
        const double startedAt = engine->time().time;
        EXPECT_EQ(black->getComponent<mb::Animator>()->speed, 1.0f);
        while (black->activeSelf()) engine->step();
        // The object is only seen hidden at a frame boundary, so the reading may be late by one
        // frame of scaled time. The next check allows no early hiding beyond rounding.
        EXPECT_NEAR(engine->time().time - startedAt, 0.5, engine->fixedStep() * scale + 1e-9);
        EXPECT_GE(engine->time().time - startedAt, 0.5 - 1e-6);
    }
}

TEST_F(SceneFlow, ChangeSceneStopsTweensShowsTheBlackScreenAndLoadsInTheBackground) {
    makeEngine();
    ASSERT_TRUE(engine->loadSceneNow("MainScene"));
    seconds(1);
    // A surviving object shows where a tween left it after the scene has changed.
    mb::GameObject& moving = engine->createObject("Moving");
    // Without this the object would go with the old scene, and the position read after the swap
    // would use a dead reference.
    engine->dontDestroyOnLoad(moving);
    engine->tweens().moveX(moving.transform(), 5000, 1.0f);
    frames(10);
    const float stoppedAt = moving.transform().position().x;
    ASSERT_GT(stoppedAt, 0);

    fader().ChangeScene("Piano");
    EXPECT_EQ(engine->tweens().running(), 0u);
    mb::GameObject& black = object("BlackScreen");
    EXPECT_TRUE(black.activeSelf());
    // The sign of the speed gives the direction of the fade: 1 when the scene is being revealed,
    // -1 when the screen comes back to cover it.
    EXPECT_EQ(black.getComponent<mb::Animator>()->speed, -1.0f);
    EXPECT_EQ(engine->settings().getInt("MiniGamesPanel", -1), 0);
    EXPECT_EQ(engine->currentSceneName(), "MainScene");

    // The frame loop runs on while the load is under way; the swap comes at a frame boundary.
    frames(1);
    EXPECT_EQ(engine->currentSceneName(), "Piano");
    // An unchanged position shows that the tween really halted; the count of running tweens alone
    // would not show that nothing moved the object afterwards.
    EXPECT_EQ(moving.transform().position().x, stoppedAt);
}

TEST_F(SceneFlow, LeavingAMiniGameRecordsTheMiniGamesPanel) {
    const std::string scene = faderScene();
    struct Case {
        std::string scene;
        int stored;
    };
    // Both rounds load the same scene text under different names, so the name alone decides the
    // stored value: 1 on leaving MiniGame_3, 0 on leaving Sounds.
    for (const Case& c : {Case{"MiniGame_3", 1}, Case{"Sounds", 0}}) {
        makeEngine();
        loadScene(scene, c.scene);
        fader().ChangeScene("MainScene");
        EXPECT_EQ(engine->settings().getInt("MiniGamesPanel", -1), c.stored) << c.scene;
    }
}

// A return button tapped twice, or tapped while a finished mini-game returns by itself.
TEST_F(SceneFlow, ASecondReturnRequestEndsNoSecondLevelPlaysNoSecondClickAndStartsNoSecondLoad) {
    RecordingAnalytics analytics;
    devices.analytics = &analytics;
    makeEngine();
    // The analytics service comes from this first scene and lives on into Piano, where StartLevel
    // is called on it.
    loadScene(kReporterServices, "SplashScreen");
    ASSERT_TRUE(engine->loadSceneNow("Piano"));
    mb::AnalyticsEvents::instance->StartLevel();
    frames(2);
    mb::AudioChannel& click = *mb::GameManager::instance->clickSound.get();

    // No frame runs between the two calls, so the second arrives while the first one's load is
    // still pending. One click, one level_finish and one running sequence show that it changed
    // nothing.
    fader().OnClickReturnMainScene("home");
    fader().OnClickReturnMainScene("home");
    EXPECT_TRUE(fader().clickedExit);
    EXPECT_EQ(click.timesStarted(), 1);
    EXPECT_EQ(analytics.names(), (std::vector<std::string>{"level_start", "level_finish"}));
    EXPECT_EQ(mb::SceneLoader::instance->runningSequences(), 1u);
    frames(2);
    EXPECT_EQ(engine->currentSceneName(), "MainScene");
}

TEST_F(SceneFlow, OnlyCategoryScenesClickOnTheWayBackAndAnEmptyReporterSlotIsSkipped) {
    const std::string scene = faderScene(R"(
        {"name":"Click","components":[{"type":"AudioChannel","clip":"click"}]},
        {"name":"GameManager","components":[{"type":"GameManager","clickSound":"Click"}]},)");
    struct Case {
        std::string scene;
        int clicks;
    };
    for (const Case& c : {Case{"Sounds", 1}, Case{"MiniGame_2", 0}}) {
        SCOPED_TRACE(c.scene);
        makeEngine();
        loadScene(scene, c.scene);
        frames(1);
        // Makes sure the return really meets an empty analytics slot; a service that was still
        // live would let the test pass without trying that path.
        ASSERT_FALSE(mb::AnalyticsEvents::instance);
        fader().OnClickReturnMainScene("home");
        EXPECT_EQ(mb::GameManager::instance->clickSound->timesStarted(), c.clicks);
        frames(1);
        EXPECT_EQ(engine->currentSceneName(), "MainScene");
    }
}

TEST_F(SceneFlow, RegistrationRulesOfTheLoaderAndTheFader) {
    makeEngine();
    ASSERT_TRUE(engine->loadSceneNow("MainScene"));
    mb::Fader* first = mb::Fader::instance.get();
    mb::SceneLoader* loader = mb::SceneLoader::instance.get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(loader, nullptr);

    // A second fader while the first is live stays unregistered and finds nothing; a second loader
    // destroys its own object at the end of the frame.
    mb::GameObject& extra = engine->createObject("Extra");
    auto& second = extra.addComponent<mb::Fader>();
    mb::GameObject& extraLoader = engine->createObject("ExtraLoader");
    extraLoader.addComponent<mb::SceneLoader>();
    EXPECT_EQ(mb::Fader::instance.get(), first);
    EXPECT_FALSE(second.BlackScreen);
    EXPECT_EQ(mb::SceneLoader::instance.get(), loader);
    frames(1);
    EXPECT_TRUE(extra.activeSelf());
    // Looked up by name because the object has been destroyed by now and the extraLoader reference
    // must not be used. The extra fader's object, by contrast, stays alive.
    EXPECT_EQ(engine->find("ExtraLoader"), nullptr);

    // A new scene's components take the slots the unloaded scene left behind.
    ASSERT_TRUE(engine->loadSceneNow("Piano"));
    EXPECT_NE(mb::Fader::instance.get(), nullptr);
    EXPECT_NE(mb::Fader::instance.get(), first);
    EXPECT_EQ(mb::Fader::instance->BlackScreen.get(), engine->find("BlackScreen"));
}

TEST_F(SceneFlow, StaleSlotsReadAsEmptyOnceTheirSceneIsGone) {
    makeEngine();
    ASSERT_TRUE(engine->loadSceneNow("Piano"));
    // A copy of the reference, not of the slot's raw pointer: it turns empty when the component
    // dies, which a raw pointer could not show.
    mb::Ref<mb::GameManager> kept = mb::GameManager::instance;
    ASSERT_TRUE(kept);
    EXPECT_EQ(mb::roles::returnClick.get(), static_cast<mb::ReturnClick*>(kept.get()))
        << "the mode player sounds the return click";
    // The replacement scene has no objects, so nothing can register anew and hide a slot that
    // failed to empty.
    loadScene(R"({"objects":[]})", "MainScene");
    EXPECT_FALSE(kept);
    EXPECT_EQ(kept.get(), nullptr);
    EXPECT_FALSE(mb::GameManager::instance);
    EXPECT_FALSE(mb::roles::returnClick);
    EXPECT_FALSE(mb::Fader::instance);
}

}  // namespace

namespace {

TEST_F(SceneFlow, TheSplashSceneCarriesTheServicesThatLiveForTheWholeRun) {
    makeEngine();
    ASSERT_TRUE(engine->start());
    runUntilScene("MainScene");
    // An ASSERT inside a helper ends only the helper, so this wrapper is what stops the test when
    // a service check fails.
    ASSERT_NO_FATAL_FAILURE(checkLaunchServices());
    ASSERT_TRUE(engine->loadSceneNow("Piano"));
    EXPECT_TRUE(mb::Player::instance);
    EXPECT_TRUE(mb::AnalyticsEvents::instance);
    EXPECT_TRUE(mb::AdController::instance);
}

}  // namespace
