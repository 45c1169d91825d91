#include "flow/SplashScreen.h"

#include "host/core/Engine.h"
#include "vocabulary/SceneCatalogue.h"
#include "vocabulary/StoredSettings.h"

namespace mb {

void SplashScreen::awake() {
    engine().setTimeScale(1);
    engine().settings().setInt(settings::kMiniGamesPanel, 0);
    engine().settings().setInt(settings::kLastOpenedIndex, 0);
}

void SplashScreen::start() {
    engine().setTimeScale(1);
    startSequence(SplashWait());
}

Sequence SplashScreen::SplashWait() {
    co_await WaitWhile{[] { return !splashScreenAnimEnd; }};
    // No fade and no background load on the way out of the splash.
    engine().loadScene(scenes::kMainScene);
}

}  // namespace mb
