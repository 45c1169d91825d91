#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/audio/MappedClipFile.h"

namespace mb {

// The one format every sound is mixed in: 48 kHz, stereo, 32-bit float samples, interleaved.
inline constexpr int kSampleRate = 48000;
inline constexpr int kOutputChannels = 2;
// The fade that keeps a start, stop, pause, restart or a clip's edge from jumping: 5 ms.
inline constexpr std::size_t kFadeFrames = kSampleRate / 200;

// Sample frames in a span of seconds, rounded to the nearest frame.
std::int64_t framesIn(double seconds);

// A clip's sound, ready to mix: the samples as they were made, or a cache file mapped in.
struct ClipAudio {
    std::vector<float> samples;  // left, right, left, right...: while it is made, or held
    std::shared_ptr<const MappedClipFile> mapped;  // when set, the sound, and `samples` is empty

    // The sound to mix, left, right, left, right...
    const float* data() const { return mapped ? mapped->samples() : samples.data(); }
    std::size_t frames() const {
        return mapped ? mapped->frames() : samples.size() / kOutputChannels;
    }
    std::span<const float> view() const { return {data(), frames() * kOutputChannels}; }
};

// Gives the sound exactly `frames` frames, cutting or padding with silence at the end.
void fitToFrames(ClipAudio& audio, std::size_t frames);
// Scales the sound so that its loudest sample reaches `peak` (peak normalisation, not a loudness
// measure such as EBU R128); silence stays silent.
void normalisePeak(ClipAudio& audio, float peak);

// How a clip is levelled when it is made. With no loudness: its loudest sample brought to `peak`
// (peak normalisation). With one (in LUFS): its loudness brought to it (loudness normalisation,
// EBU R128), so that every clip sounds as loud as the next, but never so far that its loudest
// sample passes `peak`: gain = min(target / loudness, peak / loudest).
struct ClipLevelling {
    float peak = 0.9f;
    std::optional<double> loudness;
};
// The gain that levels a sound of that loudest sample and loudness (LUFS): 1 for silence.
float levelGain(const ClipLevelling& levelling, float loudest, double loudness);
// Levels a whole sound held in memory as the levelling says.
void level(ClipAudio& audio, const ClipLevelling& levelling);
// Fades the first and the last `fadeFrames` in and out (linear fades), so that the clip starts
// and ends at zero.
void fadeEdges(ClipAudio& audio, std::size_t fadeFrames = kFadeFrames);
// The gain that levels a sound whose loudest sample is `loudest` to `peak`: 1 for silence.
float levelGain(float loudest, float peak);
// What normalisePeak and fadeEdges do to a whole clip, done to a part of one: `samples` are the
// frames from frame `first` of a clip `frames` frames long, scaled by `gain` and faded where the
// edges' fades fall in them. A clip done part by part comes out as it would whole.
void levelAndFadePart(std::span<float> samples, std::size_t first, std::size_t frames, float gain,
                      std::size_t fadeFrames = kFadeFrames);

}  // namespace mb
