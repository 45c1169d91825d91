/*
 * Turns the engine's state after each frame into mixer commands, renders the frames the clock has
 * moved on by, and writes them out. Commands are applied before rendering, so they take effect at
 * the start of that span.
 */
#include "host/audio/MixRecorder.h"

#include <cmath>

#include <utility>

#include "host/core/Engine.h"

namespace mb {

MixRecorder::MixRecorder(const ClipBank& clips)
    : MixRecorder([&clips](const std::string& name) { return clips.find(name); }) {}

MixRecorder::MixRecorder(ChannelFeed::ClipLookup clips) : feed_(std::move(clips)) {}

Status MixRecorder::open(const std::filesystem::path& file) {
    written_ = 0;
    error_.clear();
    if (std::string e = out_.open(file); !e.empty()) return Error{std::move(e)};
    return {};
}

void MixRecorder::mix(std::size_t frames) {
    for (const MixerCommand& c : commands_) mixer_.apply(c);
    commands_.clear();
    block_.resize(frames * kOutputChannels);
    mixer_.render(block_.data(), frames);
    // The first write error stops further writing, but mixing and counting go on.
    if (error_.empty()) error_ = out_.write(block_.data(), frames);
    written_ += frames;
}

void MixRecorder::afterFrame(Engine& engine) {
    feed_.update(engine, commands_);
    // A running total, so one frame's rounding is made up in the next instead of adding up.
    const auto due = static_cast<std::size_t>(framesIn(engine.time().realTime));
    mix(due > written_ ? due - written_ : 0);
}

Status MixRecorder::finish() {
    if (out_.isOpen()) {
        feed_.stopAll(commands_);
        mix(kFadeFrames);
        if (std::string closed = out_.close(); error_.empty()) error_ = closed;
    }
    if (!error_.empty()) return Error{error_};
    return {};
}

}  // namespace mb
