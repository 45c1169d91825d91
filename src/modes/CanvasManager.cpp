#include "modes/CanvasManager.h"

#include <charconv>

#include "host/core/Engine.h"
#include "host/ports/AdService.h"
#include "modes/GameManager.h"
#include "modes/PerMode.h"
#include "reporting/AdController.h"
#include "reporting/AnalyticsEvents.h"
#include "vocabulary/Instance.h"
#include "vocabulary/SceneCatalogue.h"

namespace mb {

namespace {

// A mode button's name read as its mode index.
bool parseModeIndex(const std::string& name, int& out) {
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, out);
    return !name.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

void CanvasManager::describe(ClassBuilder<CanvasManager>& c) {
    c.field("chooseButtonImgs", &CanvasManager::chooseButtonImgs)
        .field("chooseButtonActiveSprites", &CanvasManager::chooseButtonActiveSprites)
        .field("chooseButtonInActiveSprites", &CanvasManager::chooseButtonInActiveSprites)
        .field("soundImgs", &CanvasManager::soundImgs)
        .field("spritesForSounds", &CanvasManager::spritesForSounds)
        .field("ragacAnims", &CanvasManager::ragacAnims)
        .field("ragacAnimsImg", &CanvasManager::ragacAnimsImg)
        .field("ragacAnimsSprites", &CanvasManager::ragacAnimsSprites)
        .op("OnClickChangeMode", &CanvasManager::OnClickChangeMode)
        .op("SetUpActiveBtns", &CanvasManager::SetUpActiveBtns);
}

void CanvasManager::awake() {
    // A second canvas stays in the scene unregistered.
    registerIfEmpty(instance, this);
}

void CanvasManager::start() {
    if (engine().currentSceneName() == scenes::kLullabies) startSequence(AppearRagacAnims());
    if (AnalyticsEvents* analytics = AnalyticsEvents::instance.get()) analytics->StartLevel();
    // A scene opened straight from the command line may start before the ad controller has
    // created the banner; there is nothing to hide then.
    if (AdService* ads = engine().ads(); ads && ads->screen().bannerCreated)
        ads->hideBanner(AdController::bannerAdUnitId);
}

void CanvasManager::OnClickChangeMode(UiButton* btn) {
    if (gmChanged) return;  // not even the click sounds
    gmChanged = true;
    startSequence(ActiveGmChange());
    GameManager* game = GameManager::instance.get();
    if (!game) return;
    if (AudioChannel* click = game->clickSound.get()) click->play();

    // A name that is no mode index ends the switch here: the click has sounded and the lock is
    // taken, nothing else changes.
    int mode = 0;
    if (!btn || !parseModeIndex(btn->gameObject().name(), mode)) return;
    if (mode < 0 || static_cast<std::size_t>(mode) >= game->modes.size()) return;

    game->ActiveModeIndex = mode;
    SetUpActiveBtns(mode);
    for (const Ref<AudioChannel>& channel : game->audioSource)
        if (AudioChannel* c = channel.get()) c->stop();
    for (std::size_t i = 0; i < game->modes.size(); ++i)
        if (GameObject* m = game->modes[i].get()) m->setActive(static_cast<int>(i) == mode);

    const std::string& scene = engine().currentSceneName();
    if (scene == scenes::kPiano) {
        game->musicPlaying = false;
        // A finger still on the screen keeps the keyboard held: the new mode's piece starts.
        if (engine().input().pointerHeld()) game->SelectPianoBtns();
    } else if (scene == scenes::kLullabies) {
        // Hidden and shown again, the night starts over as when it was first shown.
        if (GameObject* night = game->NightMode.get()) {
            night->setActive(false);
            night->setActive(true);
        }
        game->PlaySounds(0);
        for (const Ref<GameObject>& figure : ragacAnims)
            if (GameObject* f = figure.get()) f->setActive(false);
        if (const Sprite* sprite = entryAt(ragacAnimsSprites, game->ActiveModeIndex))
            for (const Ref<SpriteRenderer>& renderer : ragacAnimsImg)
                if (SpriteRenderer* r = renderer.get()) r->sprite = *sprite;
        startSequence(AppearRagacAnims());
    } else if (scene == scenes::kSounds) {
        const SpritesForSounds* pictures = entryAt(spritesForSounds, mode);
        for (std::size_t j = 0; pictures && j < soundImgs.size(); ++j) {
            const Sprite* sprite = entryAt(pictures->sprites, static_cast<int>(j));
            if (UiImage* image = soundImgs[j].get(); image && sprite) image->sprite = *sprite;
        }
    }

    // The new mode's characters rest and, in the Piano scene, its background stays still until
    // the next start of the piece, even when a held finger has just started it.
    game->StopAnimators(mode);
    if (scene == scenes::kPiano) game->StopParallax();
}

void CanvasManager::SetUpActiveBtns(int activeIndex) {
    for (std::size_t i = 0; i < chooseButtonImgs.size(); ++i) {
        UiImage* image = chooseButtonImgs[i].get();
        const bool active = static_cast<int>(i) == activeIndex;
        const Sprite* sprite = active ? entryAt(chooseButtonActiveSprites, activeIndex)
                                      : entryAt(chooseButtonInActiveSprites, static_cast<int>(i));
        if (image && sprite) image->sprite = *sprite;
    }
}

Sequence CanvasManager::ActiveGmChange() {
    co_await WaitForSeconds{kSwitchLockSeconds};
    gmChanged = false;
}

Sequence CanvasManager::AppearRagacAnims() {
    // Only shows: hiding the figures is the mode switch's business, and several of these may run.
    for (int i = 0; i < kFigures; ++i) {
        co_await WaitForSeconds{kFigureSeconds};
        if (const Ref<GameObject>* figure = entryAt(ragacAnims, i))
            if (GameObject* f = figure->get()) f->setActive(true);
    }
}

void CanvasManager::dumpState(Data& state) const {
    state.set("registered", instance.get() == this);
    state.set("gmChanged", gmChanged);
}

}  // namespace mb
