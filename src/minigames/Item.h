#pragma once

#include <vector>

#include "host/components/AudioChannel.h"
#include "host/components/ParticleEmitter.h"
#include "host/scene/Reflect.h"
#include "modes/SoundsList.h"

namespace mb {

class MiniGamesManager;

// A collectable item, a copy of the mini-game's item template: it drifts in its mini-game's
// direction and goes away once well past the screen; collected, it plays a sound and a particle
// burst, fills its slot of the item bar by one step and disappears a quarter second later. The
// item's first child shows its kind; the number in that sprite's name is its slot.
class Item : public Component {
public:
    static void describe(ClassBuilder<Item>& c);

    static constexpr double kRemovalSeconds = 0.25;

    std::vector<Ref<ParticleEmitter>> particleEffect;  // by mini-game number
    std::vector<SoundsList> soundList;                 // by mini-game number
    Ref<AudioChannel> destroySound;
    float speed = 0;              // world units per scaled second
    float forCollectNeeds = 1;    // collections that fill a slot
    const float plusValue = 700;  // how far past the canvas size an item may drift
    bool collected = false;

    // Collects the item: sound, one step of its slot, the slot's completion, particles, and the
    // removal a quarter second later. It does not look at `collected`.
    void DestroyItem();
    // Collects the item once: what the hero's touch and the tap on an item do.
    void Collect();

    void update() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    void playCollectSound(int miniGameIndex);
    // One step of the item's slot, found by the number in its sprite's name; a complete slot
    // shows its icon and its kind is spawned no more.
    void fillSlot(MiniGamesManager& game);
};

}  // namespace mb
