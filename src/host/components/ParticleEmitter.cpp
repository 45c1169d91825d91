/*
 * Runs an emitter as a playing flag and a clock: play() resets both, and animate() advances the
 * clock and clears the flag once the duration is reached.
 */
#include "host/components/ParticleEmitter.h"

#include "host/core/GameTime.h"

namespace mb {

void ParticleEmitter::describe(ClassBuilder<ParticleEmitter>& c) {
    c.field("loop", &ParticleEmitter::loop)
        .field("duration", &ParticleEmitter::duration)
        .field("playOnAwake", &ParticleEmitter::playOnAwake);
}

void ParticleEmitter::awake() {
    if (playOnAwake) play();
}

void ParticleEmitter::play() {
    if (playing_) return;
    playing_ = true;
    elapsed_ = 0;
    ++plays_;
}

void ParticleEmitter::animate(const GameTime& time) {
    // While loop is set no time accumulates, and an inactive object pauses the clock without
    // resetting it.
    if (!playing_ || loop || !gameObject().activeInHierarchy()) return;
    elapsed_ += time.deltaTime;
    if (elapsed_ + kTimeEpsilon >= duration) playing_ = false;
}

void ParticleEmitter::dumpState(Data& state) const {
    state.set("playing", playing_);
    state.set("plays", plays_);
}

}  // namespace mb
