#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio/AudioOutput.h"

namespace mb {

// The browser's sound output: Web Audio's AudioWorklet, fed by the page's thread. After each
// frame the page asks for just enough of the mix to last until the next frame and a few
// milliseconds more (kAheadSeconds), and posts it to the worklet, which plays it from a small
// queue; should a frame come late, the worklet's own reports ask for a little more. A tap thus
// sounds at most kAheadSeconds after the frame that took it, plus the wait for that frame.
class WebAudioOutput : public AudioOutput {
public:
    static constexpr double kAheadSeconds = 0.008;

    WebAudioOutput() = default;
    ~WebAudioOutput() override;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    // The page opens its audio at the first tap and says so itself if it cannot: the mix is
    // made ready here whatever becomes of it.
    Status start(LiveMix& mix) override;
    void stop() override;
    double bufferSeconds() const override { return kAheadSeconds; }

    // The next `frames` stereo frames of the mix; null when stopped.
    float* render(std::size_t frames);
    // The frames of the mix made since the start.
    std::uint64_t framesMixed() const { return mixed_; }

private:
    LiveMix* mix_ = nullptr;
    std::uint64_t mixed_ = 0;
    std::vector<float> block_;
};

}  // namespace mb
