#pragma once

#include <vector>

#include "host/components/AudioChannel.h"
#include "host/components/ParticleEmitter.h"
#include "host/scene/Reflect.h"
#include "modes/AnimatorList.h"
#include "modes/Parallax.h"
#include "modes/SoundsList.h"
#include "vocabulary/Roles.h"

namespace mb {

// The mode player of a category scene: the modes with the active one, a sound channel per sound
// slot with the clips of every mode, the characters of every mode and their dances, each mode's
// background layer, and an effect that follows the finger. The scene's controls (the piano
// keyboard, instrument and sound buttons) call its operations; the mode canvas drives it at every
// mode switch.
class GameManager : public Component, public ReturnClick {
public:
    static void describe(ClassBuilder<GameManager>& c);

    static inline Ref<GameManager> instance;

    Ref<Transform> modesParent;
    // The children of modesParent in sibling order, gathered when the player registers.
    std::vector<Ref<GameObject>> modes;
    std::vector<AnimatorList> animatorList;
    int ActiveModeIndex = 0;
    Ref<AudioChannel> clickSound;
    std::vector<SoundsList> soundsList;
    std::vector<Ref<AudioChannel>> audioSource;
    float waitForStopMusicScs = 0;
    std::vector<Ref<Parallax>> parallaxModes;
    bool musicPlaying = false;
    Ref<GameObject> NightMode;
    Ref<ParticleEmitter> particleOnTouch;

    void PlaySounds(int index);
    void StopAnimators(int animatorIndex);
    void StopParallax();
    void SelectPianoBtns();
    void DeselectPianoBtns();
    void OnSelectInstrumentBtn(int index);
    void OnDeselectInstrumentBtn(int index);
    void OnClickSoundsBtn(int index);

    void PlayReturnClick() override;
    void awake() override;
    void start() override;
    void update() override;
    void dumpState(Data& state) const override;

private:
    void StartAnimations();
    void StartParallax();
    void StartPiano();
    Sequence StopPiano();
    Sequence DeselectInstrumentBtn();
    Sequence StopInstrumentsAnims();
    // The characters of a mode; empty for an index outside animatorList.
    const std::vector<Ref<Animator>>& animatorsOf(int mode) const;

    bool selected = false;
    bool clickedInstrumentBtn = false;
};

}  // namespace mb
