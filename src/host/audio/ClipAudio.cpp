#include "host/audio/ClipAudio.h"

#include <algorithm>
#include <cmath>

namespace mb {

std::int64_t framesIn(double seconds) {
    return std::llround(seconds * kSampleRate);
}

void fitToFrames(ClipAudio& audio, std::size_t frames) {
    audio.samples.resize(frames * kOutputChannels, 0.0f);
}

void normalisePeak(ClipAudio& audio, float peak) {
    float loudest = 0;
    for (float s : audio.samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0) return;
    const float gain = peak / loudest;
    for (float& s : audio.samples) s *= gain;
}

void fadeEdges(ClipAudio& audio, std::size_t fadeFrames) {
    const std::size_t frames = audio.frames();
    const std::size_t fade = std::min(fadeFrames, frames / 2);
    for (std::size_t i = 0; i < fade; ++i) {
        // Frame i of the fade-in and the i-th from the end of the fade-out share one gain: the
        // edge frame itself is silent.
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        for (int c = 0; c < kOutputChannels; ++c) {
            audio.samples[i * kOutputChannels + c] *= gain;
            audio.samples[(frames - 1 - i) * kOutputChannels + c] *= gain;
        }
    }
}

}  // namespace mb
