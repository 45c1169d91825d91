/*
 * Covers scene changes with an animated black overlay and leaves the load itself to the registered
 * SceneLoader. The overlay is looked up in awake, played forwards and hidden by the sequence begun
 * in start, and shown again with its animation reversed by ChangeScene. The return to the main
 * menu goes through ChangeScene too, after the level's end has been reported.
 */
#include "flow/Fader.h"

#include "flow/SceneLoader.h"
#include "host/components/Animator.h"
#include "host/core/Engine.h"
#include "vocabulary/Instance.h"
#include "vocabulary/Roles.h"
#include "vocabulary/SceneCatalogue.h"
#include "vocabulary/StoredSettings.h"

namespace mb {

void Fader::describe(ClassBuilder<Fader>& c) {
    c.op("ChangeScene", &Fader::ChangeScene)
        .op("OnClickReturnMainScene", &Fader::OnClickReturnMainScene);
}

void Fader::awake() {
    if (instance) return;  // another live fader stays registered; this one does nothing more
    registerAlways(instance, this);
    // Only shown objects can be found: the scene data keeps the overlay shown at this moment.
    GameObject* black = engine().find("BlackScreen");
    // Without an overlay the reference is empty; its users check for that, so scenes still change,
    // only without the fade.
    BlackScreen = black ? black->ref() : Ref<GameObject>();
}

void Fader::start() {
    startSequence(BlackScreenRoutine());
}

void Fader::setBlackScreenSpeed(float speed) {
    if (GameObject* black = BlackScreen.get())
        if (Animator* a = black->getComponent<Animator>()) a->speed = speed;
}

Sequence Fader::BlackScreenRoutine() {
    if (!BlackScreen) co_return;
    setBlackScreenSpeed(1);
    co_await WaitForSeconds{0.5f};
    // The overlay is fetched again because it may have been destroyed during the wait.
    if (GameObject* black = BlackScreen.get()) black->setActive(false);
}

void Fader::ChangeScene(std::string sceneName) {
    engine().tweens().killAll();
    // Played backwards, the fade goes from clear to black.
    setBlackScreenSpeed(-1);
    if (GameObject* black = BlackScreen.get()) black->setActive(true);
    // Must be read before the load is requested, while the current scene is still the one being
    // left.
    const bool leavingMiniGame = scenes::isMiniGame(engine().currentSceneName());
    engine().settings().setInt(settings::kMiniGamesPanel, leavingMiniGame ? 1 : 0);
    if (SceneLoader* loader = SceneLoader::instance.get())
        loader->LoadScene(sceneName);
    else
        engine().fail("no scene loader is registered to load \"" + sceneName + "\"");
}

void Fader::OnClickReturnMainScene(std::string leaveReason) {
    // A second press during the fade would otherwise report the level's end again and request
    // another load.
    if (clickedExit) return;
    if (LevelReporter* reporter = roles::levelReporter.get()) reporter->EndLevel(leaveReason);
    if (!scenes::isMiniGame(engine().currentSceneName()))
        if (ReturnClick* click = roles::returnClick.get()) click->PlayReturnClick();
    clickedExit = true;
    ChangeScene(scenes::kMainScene);
}

void Fader::dumpState(Data& state) const {
    state.set("registered", instance.get() == this);
    state.set("clickedExit", clickedExit);
}

}  // namespace mb
