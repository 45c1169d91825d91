#pragma once

#include <initializer_list>
#include <string>

#include "EngineFixture.h"
#include "flow/Player.h"
#include "flow/SplashScreen.h"
#include "reporting/AdController.h"
#include "reporting/AnalyticsEvents.h"

// An engine over the project's scenes that launches afresh in every test, splash included.
class LaunchTest : public EngineTest {
protected:
    // The splash's "animation seen" flag is static and outlives engines: an earlier test's run
    // would let this one's splash skip its wait.
    void SetUp() override { mb::SplashScreen::splashScreenAnimEnd = false; }

    // Runs frames until the scene is current; fails after a limit.
    void runUntilScene(const std::string& name, int limit = 600) {
        for (int i = 0; i < limit && engine->currentSceneName() != name; ++i) engine->step();
        ASSERT_EQ(engine->currentSceneName(), name);
    }

    // The services the splash scene creates for the whole run are there and survive scene loads.
    // Call it under ASSERT_NO_FATAL_FAILURE: a missing service ends the test.
    static void checkLaunchServices() {
        ASSERT_TRUE(mb::Player::instance);
        ASSERT_TRUE(mb::AnalyticsEvents::instance);
        ASSERT_TRUE(mb::AdController::instance);
        EXPECT_EQ(mb::AdController::instance->timerValuePerinterestial, 60);
        for (mb::Component* c : std::initializer_list<mb::Component*>{
                 mb::Player::instance.get(), mb::AnalyticsEvents::instance.get(),
                 mb::AdController::instance.get()})
            EXPECT_TRUE(c->gameObject().persistent()) << c->className();
    }
};
