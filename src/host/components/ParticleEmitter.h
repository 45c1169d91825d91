#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// A particle emitter. A looping emitter plays until stopped; another one stops by itself after
// its duration.
class ParticleEmitter : public Component {
public:
    static void describe(ClassBuilder<ParticleEmitter>& c);

    bool loop = false;
    float duration = 1;
    bool playOnAwake = false;

    // Starts the emitter unless it is playing already.
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    int timesPlayed() const { return plays_; }

    void awake() override;
    void animate(const GameTime& time) override;
    void dumpState(Data& state) const override;

private:
    bool playing_ = false;
    double elapsed_ = 0;
    int plays_ = 0;
};

}  // namespace mb
