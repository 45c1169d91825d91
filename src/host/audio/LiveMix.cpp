/*
 * Carries channel changes from the main thread to the mixer on the audio thread. Main-thread calls
 * add to the backlog, handOver moves it into the ring, and render empties the ring before it
 * mixes.
 */
#include "host/audio/LiveMix.h"

#include <utility>

#include "host/core/Engine.h"

namespace mb {

LiveMix::LiveMix(const ClipBank& clips)
    : LiveMix([&clips](const std::string& name) { return clips.find(name); }) {}

LiveMix::LiveMix(ChannelFeed::ClipLookup clips) : feed_(std::move(clips)) {}

// Stops at the first refusal and erases only what was sent, so commands keep their order.
void LiveMix::handOver() {
    std::size_t sent = 0;
    while (sent < backlog_.size() && ring_.push(backlog_[sent])) ++sent;
    backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void LiveMix::afterFrame(Engine& engine) {
    feed_.update(engine, backlog_);
    handOver();
}

void LiveMix::silence() {
    feed_.stopAll(backlog_);
    handOver();
}

void LiveMix::playOwn(const ClipAudio* clip) {
    backlog_.push_back({MixerCommand::Kind::Play, kOwnChannel, clip});
    handOver();
}

void LiveMix::render(float* out, std::size_t frames) {
    for (MixerCommand c; ring_.pop(c);) mixer_.apply(c);
    mixer_.render(out, frames);
}

}  // namespace mb
