#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/audio/AudioOutput.h"

namespace mb {

// The sound card through SDL2: 48 kHz stereo float, asking for 256 frames (5.3 ms) at a time.
// SDL's audio thread calls the mix directly; it takes nothing but the mix's command ring, so the
// main thread never waits on it.
class SdlAudioOutput : public AudioOutput {
public:
    static constexpr int kBufferFrames = 256;

    // Hears each buffer as it goes to the card, on the audio thread: a level meter, or a probe
    // that times a press to its sound. It must not block.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void heard(const float* samples, std::size_t frames) = 0;
    };

    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    Status start(LiveMix& mix) override;
    void stop() override;
    double bufferSeconds() const override;
    bool playing() const { return device_ != 0; }
    // Set before start().
    void setListener(Listener* listener) { listener_ = listener; }

private:
    static void fill(void* self, std::uint8_t* stream, int bytes);

    LiveMix* mix_ = nullptr;
    Listener* listener_ = nullptr;
    std::uint32_t device_ = 0;
    int bufferFrames_ = 0;
    bool startedAudio_ = false;
};

}  // namespace mb
