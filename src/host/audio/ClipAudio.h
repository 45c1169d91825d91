#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mb {

// The one format every sound is mixed in: 48 kHz, stereo, 32-bit float samples, interleaved.
inline constexpr int kSampleRate = 48000;
inline constexpr int kOutputChannels = 2;
// The fade that keeps a start, stop, pause, restart or a clip's edge from jumping: 5 ms.
inline constexpr std::size_t kFadeFrames = kSampleRate / 200;

// Sample frames in a span of seconds, rounded to the nearest frame.
std::int64_t framesIn(double seconds);

// A clip's sound, ready to mix.
struct ClipAudio {
    std::vector<float> samples;  // left, right, left, right...
    std::size_t frames() const { return samples.size() / kOutputChannels; }
};

// Gives the sound exactly `frames` frames, cutting or padding with silence at the end.
void fitToFrames(ClipAudio& audio, std::size_t frames);
// Scales the sound so that its loudest sample reaches `peak`; silence stays silent.
void normalisePeak(ClipAudio& audio, float peak);
// Fades the first and the last `fadeFrames` in and out, so that the clip starts and ends at zero.
void fadeEdges(ClipAudio& audio, std::size_t fadeFrames = kFadeFrames);

}  // namespace mb
