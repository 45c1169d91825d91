/*
 * Gives the page blocks of stereo samples from a borrowed mix between start and stop, reusing one
 * buffer, so a returned block holds good only until the next render.
 */
#include "platform/web/WebAudioOutput.h"

#include "host/audio/ClipAudio.h"
#include "host/audio/LiveMix.h"
#include "platform/web/WebAudioGlue.h"

namespace mb {

WebAudioOutput::~WebAudioOutput() {
    stop();
}

Status WebAudioOutput::start(LiveMix& mix) {
    mix_ = &mix;
    mb_audio_mix_ready(1);
    return {};
}

void WebAudioOutput::stop() {
    // The test keeps a repeated stop, such as the destructor's after an explicit one, from telling
    // the page again.
    if (mix_) mb_audio_mix_ready(0);
    mix_ = nullptr;
}

float* WebAudioOutput::render(std::size_t frames) {
    if (!mix_ || frames == 0) return nullptr;
    block_.resize(frames * kOutputChannels);
    mix_->render(block_.data(), frames);
    mixed_ += frames;
    return block_.data();
}

}  // namespace mb
