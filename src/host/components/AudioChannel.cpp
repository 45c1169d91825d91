/*
 * Keeps a channel's play state and its position in real seconds; no sound is made here. At most
 * one of playing_ and paused_ is true, and stopped is neither. A clip whose length the engine
 * cannot give counts as 0 long, so the channel stops at the first animate.
 */
#include "host/components/AudioChannel.h"

#include <algorithm>
#include <utility>

#include "host/core/Engine.h"
#include "host/core/GameTime.h"

namespace mb {

void AudioChannel::describe(ClassBuilder<AudioChannel>& c) {
    c.field("clip", &AudioChannel::clip)
        .field("loop", &AudioChannel::loop)
        .field("playOnAwake", &AudioChannel::playOnAwake)
        .field("volume", &AudioChannel::volume)
        .op("Play", &AudioChannel::play)
        .op("Pause", &AudioChannel::pause)
        .op("Stop", &AudioChannel::stop);
}

void AudioChannel::awake() {
    if (playOnAwake) play();
}

void AudioChannel::setClip(AudioClip next) {
    stop();
    clip = std::move(next);
}

void AudioChannel::play() {
    if (!paused_) position_ = 0;
    startedFrom_ = position_;
    paused_ = false;
    // Without a clip the channel ends up stopped, and the start is not counted.
    playing_ = !clip.empty();
    if (playing_) ++starts_;
}

void AudioChannel::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

void AudioChannel::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioChannel::animate(const GameTime& time) {
    if (!playing_) return;
    position_ += time.realDeltaTime;
    const double length = engine().clipLength(clip.name).value_or(0);
    if (position_ + kTimeEpsilon < length) return;
    // Keeps the overshoot: with length 2, position 4.5 becomes 0.5. A length of 0 would never
    // leave the inner loop.
    if (loop && length > 0) {
        while (position_ + kTimeEpsilon >= length) position_ -= length;
        // The wrap comes up to kTimeEpsilon early, which can leave the position just below 0.
        position_ = std::max(position_, 0.0);
    } else {
        stop();
    }
}

void AudioChannel::dumpState(Data& state) const {
    state.set("state", playing_ ? "playing" : paused_ ? "paused" : "stopped");
    state.set("playing", playing_);
    state.set("paused", paused_);
    state.set("position", position_);
}

}  // namespace mb
