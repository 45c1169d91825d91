#pragma once

#include <cstddef>

#include "host/audio/ClipAudio.h"

namespace mb {

// What is cut from a recording when its clip is made, before it is levelled.
//
// The lead-in: the near silence before a recording's onset, less a few milliseconds kept before
// it so that the attack stays whole, so that a tap sounds at once. The onset is the first 10 ms
// window whose RMS level comes within 25 dB of the loudest window's (a gate relative to the
// sound's own level, on short windows rather than single samples): the recordings' noise floor
// and the faint rise of a buzz or a siren sit above a -40 dB sample gate for half a second.
inline constexpr double kLeadInGateDb = -25;
inline constexpr std::size_t kLeadInWindowFrames = kSampleRate / 100;  // 10 ms
inline constexpr std::size_t kLeadInKeptFrames = kSampleRate / 100;    // 10 ms
// A recording cut to a longest length fades out over its last this many frames.
inline constexpr std::size_t kCutFadeFrames = kSampleRate * 3 / 10;  // 300 ms

// The frames at the start of the sound that the lead-in trim cuts: 0 for silence.
std::size_t leadInFrames(const ClipAudio& audio);
// Cuts the lead-in from a sound held in memory.
void trimLeadIn(ClipAudio& audio);
// Cuts a sound held in memory to at most `frames` frames; a sound cut fades out over its last
// `fadeFrames` (a linear fade), so that it ends rather than stops.
void capLength(ClipAudio& audio, std::size_t frames, std::size_t fadeFrames = kCutFadeFrames);

}  // namespace mb
