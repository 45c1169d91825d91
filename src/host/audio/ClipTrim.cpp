/*
 * Shortens a sound held in memory at either end. The front cut is found by comparing the power of
 * short windows with the loudest one, then erased; the end cut drops the frames past a limit and
 * ramps down those left. Lengths are in frames, scaled by kOutputChannels to index the interleaved
 * samples.
 */
#include "host/audio/ClipTrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mb {

namespace {

// The mean square of both sides over a window of frames.
double windowPower(const ClipAudio& audio, std::size_t first, std::size_t frames) {
    double sum = 0;
    for (std::size_t i = first * kOutputChannels; i < (first + frames) * kOutputChannels; ++i)
        sum += static_cast<double>(audio.samples[i]) * audio.samples[i];
    return sum / static_cast<double>(frames * kOutputChannels);
}

}  // namespace

std::size_t leadInFrames(const ClipAudio& audio) {
    const std::size_t frames = audio.frames();
    if (frames < kLeadInWindowFrames) return 0;
    std::vector<double> power;
    // A remainder shorter than a window is not measured.
    for (std::size_t f = 0; f + kLeadInWindowFrames <= frames; f += kLeadInWindowFrames)
        power.push_back(windowPower(audio, f, kLeadInWindowFrames));
    const double loudest = *std::max_element(power.begin(), power.end());
    if (loudest <= 0) return 0;
    // A power ratio: the gate's decibels over ten.
    const double gate = loudest * std::pow(10.0, kLeadInGateDb / 10);
    // The loudest window passes its own gate, so finite samples always give an onset.
    const auto onset =
        std::find_if(power.begin(), power.end(), [&](double p) { return p >= gate; });
    const std::size_t frame = static_cast<std::size_t>(onset - power.begin()) * kLeadInWindowFrames;
    // An onset in window 5 is frame 2400, so 1920 are cut; in window 0 the unsigned subtraction
    // would wrap.
    return frame > kLeadInKeptFrames ? frame - kLeadInKeptFrames : 0;
}

void trimLeadIn(ClipAudio& audio) {
    const std::size_t cut = leadInFrames(audio);
    audio.samples.erase(audio.samples.begin(),
                        audio.samples.begin() + static_cast<std::ptrdiff_t>(cut * kOutputChannels));
}

void capLength(ClipAudio& audio, std::size_t frames, std::size_t fadeFrames) {
    if (audio.frames() <= frames) return;
    audio.samples.resize(frames * kOutputChannels);
    const std::size_t fade = std::min(fadeFrames, frames);
    for (std::size_t i = 0; i < fade; ++i) {
        // Counted back from the end: the last frame gets 0, the one before it 1/fade.
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        for (int c = 0; c < kOutputChannels; ++c)
            audio.samples[(frames - 1 - i) * kOutputChannels + c] *= gain;
    }
}

}  // namespace mb
