/*
 * Plays a LiveMix through an SDL audio device, whose own thread calls fill() for each buffer.
 * start() first undoes an earlier start; stop() can be called at any stage, also halfway through a
 * failed start.
 */
#include "platform/desktop/SdlAudioOutput.h"

#include <SDL.h>

#include "host/audio/ClipAudio.h"
#include "host/audio/LiveMix.h"

namespace mb {

SdlAudioOutput::~SdlAudioOutput() {
    stop();
}

void SdlAudioOutput::fill(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    // One frame is a float per channel: in stereo 8 bytes, so 2048 bytes make 256 frames.
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * kOutputChannels);
    auto* samples = reinterpret_cast<float*>(stream);
    out->mix_->render(samples, frames);
    if (out->listener_) out->listener_->heard(samples, frames);
}

Status SdlAudioOutput::start(LiveMix& mix) {
    stop();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return Error{std::string("no sound: ") + SDL_GetError()};
        // Lets stop() quit the audio subsystem only if this object started it.
        startedAudio_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kOutputChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOutput::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, so the mix stays one format.
    mix_ = &mix;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Error error{std::string("no sound: ") + SDL_GetError()};
        stop();
        return error;
    }
    bufferFrames_ = have.samples;
    // Devices open paused, so fill() first runs after this, with the mix already set.
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

void SdlAudioOutput::stop() {
    // Closing waits for a running callback, so the mix must be cleared only afterwards.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedAudio_ = false;
    mix_ = nullptr;
}

double SdlAudioOutput::bufferSeconds() const {
    return static_cast<double>(bufferFrames_) / kSampleRate;
}

}  // namespace mb
