#pragma once

#include "host/components/AudioChannel.h"
#include "host/components/ParticleEmitter.h"
#include "host/scene/Reflect.h"

namespace mb {

// The sound and the burst of a mini-game's win: an animation event of the win's animator calls
// Cheer, which plays the jingle's channel and starts the confetti emitter (an emitter has no
// operation of its own for an event to call). It decides nothing of the game.
class WinCheer : public Component {
public:
    static void describe(ClassBuilder<WinCheer>& c);

    Ref<AudioChannel> jingle;
    Ref<ParticleEmitter> confetti;

    void Cheer();
    int cheers() const { return cheers_; }

    void dumpState(Data& state) const override;

private:
    int cheers_ = 0;
};

}  // namespace mb
