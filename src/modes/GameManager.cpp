/*
 * Drives the piano, instrument and sound-button scenes from calls by the scene's controls and from
 * the per-frame update. Playing picks clips and characters through ActiveModeIndex, while sound
 * channels are picked by slot alone. Stopping is delayed: a release or tap starts a sequence that
 * waits and then reads a shared flag, selected for the piano and clickedInstrumentBtn for
 * instruments, to decide whether the dance goes on. awake must have run first, since it publishes
 * the one registered player and gathers the modes.
 */
#include "modes/GameManager.h"

#include "host/components/ScreenView.h"
#include "host/core/Engine.h"
#include "modes/PerMode.h"
#include "vocabulary/Instance.h"
#include "vocabulary/SceneCatalogue.h"

namespace mb {

void GameManager::describe(ClassBuilder<GameManager>& c) {
    c.field("modesParent", &GameManager::modesParent)
        .field("animatorList", &GameManager::animatorList)
        .field("ActiveModeIndex", &GameManager::ActiveModeIndex)
        .field("clickSound", &GameManager::clickSound)
        .field("soundsList", &GameManager::soundsList)
        .field("audioSource", &GameManager::audioSource)
        .field("waitForStopMusicScs", &GameManager::waitForStopMusicScs)
        .field("parallaxModes", &GameManager::parallaxModes)
        .field("NightMode", &GameManager::NightMode)
        .field("particleOnTouch", &GameManager::particleOnTouch)
        .op("PlaySounds", &GameManager::PlaySounds)
        .op("StopAnimators", &GameManager::StopAnimators)
        .op("StopParallax", &GameManager::StopParallax)
        .op("SelectPianoBtns", &GameManager::SelectPianoBtns)
        .op("DeselectPianoBtns", &GameManager::DeselectPianoBtns)
        .op("OnSelectInstrumentBtn", &GameManager::OnSelectInstrumentBtn)
        .op("OnDeselectInstrumentBtn", &GameManager::OnDeselectInstrumentBtn)
        .op("OnClickSoundsBtn", &GameManager::OnClickSoundsBtn);
}

void GameManager::awake() {
    // The first player to wake keeps the role; a later one destroys its own object and returns
    // before it can touch the shared role or gather modes.
    if (!registerIfEmpty(instance, this)) {
        engine().destroy(gameObject());
        return;
    }
    roles::returnClick = instance;
    if (Transform* parent = modesParent.get())
        for (const auto& child : parent->children()) modes.push_back(child->ref());
}

void GameManager::start() {
    // No background scrolls before the first note.
    if (engine().currentSceneName() == scenes::kPiano) StopParallax();
}

void GameManager::update() {
    const Input& input = engine().input();
    ParticleEmitter* touch = particleOnTouch.get();
    if (input.pointerReleased()) {
        // Letting go anywhere on the screen counts as letting go of the keyboard.
        if (engine().currentSceneName() == scenes::kPiano) {
            // The release is recorded before the sequence starts, so its check after the wait sees
            // false unless a key was pressed again.
            selected = false;
            startSequence(StopPiano());
        }
        if (touch && touch->isPlaying()) touch->stop();
    }
    if (input.pointerHeld() && touch) {
        const Vec2 screen = input.pointerPosition();
        Vec3 world = ScreenView(engine()).toWorld({screen.x, screen.y, 0});
        // The effect stays on the plane z = 0, whatever depth the screen conversion gives.
        world.z = 0;
        touch->transform().setPosition(world);
        if (!touch->isPlaying()) touch->play();
    }
}

const std::vector<Ref<Animator>>& GameManager::animatorsOf(int mode) const {
    // The result is a reference, so the empty list has to outlive the call; being static, it does.
    static const std::vector<Ref<Animator>> none;
    const AnimatorList* list = entryAt(animatorList, mode);
    return list ? list->animators : none;
}

// The clip depends on mode and slot, the channel on the slot alone: with ActiveModeIndex 2 and
// index 0, soundsList[2].audioClips[0] plays on audioSource[0]. A missing clip or channel means no
// sound and leaves the channel as it was.
void GameManager::PlaySounds(int index) {
    const SoundsList* sounds = entryAt(soundsList, ActiveModeIndex);
    const AudioClip* clip = sounds ? entryAt(sounds->audioClips, index) : nullptr;
    const Ref<AudioChannel>* channelRef = entryAt(audioSource, index);
    AudioChannel* channel = channelRef ? channelRef->get() : nullptr;
    if (!clip || !channel) return;
    // Modes share the slot's channel, so it may still hold another mode's clip. When the clip
    // already matches, it is not set again.
    if (!(channel->clip == *clip)) channel->setClip(*clip);
    channel->play();
}

void GameManager::StopAnimators(int animatorIndex) {
    // The "dance" parameter is a bool in the sounds scene and a number elsewhere, so it must be
    // cleared with the type it was set with.
    const bool sounds = scenes::lowerCase(engine().currentSceneName()) == "sounds";
    for (const Ref<Animator>& ref : animatorsOf(animatorIndex)) {
        Animator* a = ref.get();
        if (!a) continue;
        if (sounds)
            a->setBool("dance", false);
        else
            a->setFloat("dance", 0);
    }
}

// The draw starts at 1, which leaves 0 as the value StopAnimators writes to end a dance.
void GameManager::StartAnimations() {
    // All characters of the mode get the same dance.
    const int dance = engine().random().range(1, 6);
    for (const Ref<Animator>& ref : animatorsOf(ActiveModeIndex))
        if (Animator* a = ref.get()) a->setFloat("dance", static_cast<float>(dance));
}

// Relies on parallaxModes standing in mode order; layers of the other modes are switched off in
// the same pass.
void GameManager::StartParallax() {
    for (std::size_t i = 0; i < parallaxModes.size(); ++i)
        if (Parallax* layer = parallaxModes[i].get())
            layer->setEnabled(static_cast<int>(i) == ActiveModeIndex);
}

void GameManager::StopParallax() {
    for (const Ref<Parallax>& ref : parallaxModes)
        if (Parallax* layer = ref.get()) layer->setEnabled(false);
}

void GameManager::SelectPianoBtns() {
    selected = true;
    // While the piece plays, a press only renews selected, which is what a waiting StopPiano looks
    // at.
    if (!musicPlaying) StartPiano();
}

void GameManager::DeselectPianoBtns() {
    selected = false;
    startSequence(StopPiano());
}

void GameManager::StartPiano() {
    StartParallax();
    StartAnimations();
    PlaySounds(0);
    musicPlaying = true;
}

Sequence GameManager::StopPiano() {
    co_await WaitForSeconds{waitForStopMusicScs};
    // Each release has its own check; a keyboard held again by now keeps the piece going.
    if (selected) co_return;
    // Paused rather than stopped, so that the next press goes on where the piece paused.
    if (const Ref<AudioChannel>* piece = entryAt(audioSource, 0))
        if (AudioChannel* channel = piece->get()) channel->pause();
    // Clearing this lets the next press run StartPiano again; otherwise presses would only set
    // selected.
    musicPlaying = false;
    StopParallax();
    StopAnimators(ActiveModeIndex);
}

void GameManager::OnSelectInstrumentBtn(int index) {
    clickedInstrumentBtn = true;
    StartAnimations();
    PlaySounds(index);
    // The dance ends in two waits of 0.5 s. A tap at 0 s clears the flag at 0.5 s and checks it at
    // 1.0 s; a second tap at 0.7 s sets it again, so that check passes and the second tap's own
    // check at 1.7 s stops the dance.
    startSequence(DeselectInstrumentBtn());
}

// Does nothing, as the timers started by the tap end the dance, not the release.
void GameManager::OnDeselectInstrumentBtn(int /*index*/) {}

Sequence GameManager::DeselectInstrumentBtn() {
    co_await WaitForSeconds{0.5f};
    // One flag for all taps: a later tap keeps the characters dancing past this one's check.
    clickedInstrumentBtn = false;
    startSequence(StopInstrumentsAnims());
}

Sequence GameManager::StopInstrumentsAnims() {
    co_await WaitForSeconds{0.5f};
    if (!clickedInstrumentBtn) StopAnimators(ActiveModeIndex);
}

// One index names both the sound slot and the character of the active mode; a missing character
// still lets the sound play.
void GameManager::OnClickSoundsBtn(int index) {
    PlaySounds(index);
    const Ref<Animator>* character = entryAt(animatorsOf(ActiveModeIndex), index);
    if (Animator* a = character ? character->get() : nullptr) a->setBool("dance", true);
}

void GameManager::dumpState(Data& state) const {
    Data modeList = Data::Array{};
    for (const Ref<GameObject>& m : modes) modeList.asArray().push_back(dumpField(m));
    state.set("registered", instance.get() == this);
    state.set("modes", modeList);
    state.set("musicPlaying", musicPlaying);
    state.set("selected", selected);
    state.set("clickedInstrumentBtn", clickedInstrumentBtn);
}

void GameManager::PlayReturnClick() {
    if (AudioChannel* click = clickSound.get()) click->play();
}

}  // namespace mb
