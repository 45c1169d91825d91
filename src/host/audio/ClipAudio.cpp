/*
 * Sets the length, level and edge fades of interleaved stereo samples. A clip held whole can go
 * through fitToFrames, level and fadeEdges; one handled in parts needs its gain worked out
 * beforehand and then passes through levelAndFadePart, which shares fadeGain with fadeEdges. The
 * functions that take a ClipAudio change `samples`, so they need a clip that is not mapped.
 */
#include "host/audio/ClipAudio.h"

#include <algorithm>
#include <cmath>

#include "host/audio/LoudnessMeter.h"

namespace mb {

std::int64_t framesIn(double seconds) {
    return std::llround(seconds * kSampleRate);
}

void fitToFrames(ClipAudio& audio, std::size_t frames) {
    audio.samples.resize(frames * kOutputChannels, 0.0f);
}

float levelGain(float loudest, float peak) {
    return loudest > 0 ? peak / loudest : 1.0f;
}

void normalisePeak(ClipAudio& audio, float peak) {
    float loudest = 0;
    for (float s : audio.samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0) return;
    const float gain = levelGain(loudest, peak);
    for (float& s : audio.samples) s *= gain;
}

float levelGain(const ClipLevelling& levelling, float loudest, double loudness) {
    const float byPeak = levelGain(loudest, levelling.peak);
    // Without a target, or with a loudness that is not finite, the peak alone decides.
    if (!levelling.loudness || !std::isfinite(loudness) || loudest <= 0) return byPeak;
    // From -22 to a target of -16 the gain is 10^(6/20), about 2.0; with a loudest sample of 0.6
    // and a peak of 0.9 the result is held to 1.5.
    const auto byLoudness =
        static_cast<float>(std::pow(10.0, (*levelling.loudness - loudness) / 20));
    return std::min(byLoudness, byPeak);
}

void level(ClipAudio& audio, const ClipLevelling& levelling) {
    float loudest = 0;
    for (float s : audio.samples) loudest = std::max(loudest, std::fabs(s));
    const double loudness =
        levelling.loudness ? loudnessOf(audio.samples.data(), audio.frames()) : 0.0;
    const float gain = levelGain(levelling, loudest, loudness);
    if (gain != 1.0f)
        for (float& s : audio.samples) s *= gain;
}

namespace {

// Frame i of the fade-in and the i-th from the end of the fade-out share one gain: the edge
// frame itself is silent.
float fadeGain(std::size_t i, std::size_t fade) {
    return static_cast<float>(i) / static_cast<float>(fade);
}

}  // namespace

void fadeEdges(ClipAudio& audio, std::size_t fadeFrames) {
    const std::size_t frames = audio.frames();
    // A clip of 0 or 1 frames gets a fade of 0, so the loop never runs and fadeGain never divides
    // by zero. Five frames get the gains 0, 0.5, 1, 0.5, 0.
    const std::size_t fade = std::min(fadeFrames, frames / 2);
    for (std::size_t i = 0; i < fade; ++i) {
        const float gain = fadeGain(i, fade);
        for (int c = 0; c < kOutputChannels; ++c) {
            audio.samples[i * kOutputChannels + c] *= gain;
            audio.samples[(frames - 1 - i) * kOutputChannels + c] *= gain;
        }
    }
}

void levelAndFadePart(std::span<float> samples, std::size_t first, std::size_t frames, float gain,
                      std::size_t fadeFrames) {
    if (gain != 1.0f)
        for (float& s : samples) s *= gain;
    // The two fades never overlap: each lasts at most half the clip.
    const std::size_t fade = std::min(fadeFrames, frames / 2);
    const std::size_t end = first + samples.size() / kOutputChannels;
    const auto scale = [&](std::size_t frame, float g) {
        for (int c = 0; c < kOutputChannels; ++c)
            samples[(frame - first) * kOutputChannels + c] *= g;
    };
    for (std::size_t f = first; f < std::min(end, fade); ++f) scale(f, fadeGain(f, fade));
    // With 1000 frames and a fade of 240, a part holding frames 700 to 799 is faded from 760 on,
    // starting at 239/240.
    for (std::size_t f = std::max(first, frames - fade); f < std::min(end, frames); ++f)
        scale(f, fadeGain(frames - 1 - f, fade));
}

}  // namespace mb
