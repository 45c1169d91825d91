#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace mb {

// Where a WAV file in the mixing format (48 kHz, stereo, 32-bit float) keeps its samples.
struct WavFloatData {
    std::size_t offset = 0;  // of the first sample, from the start of the file
    std::size_t frames = 0;
};

// Reads the RIFF chunks of a whole WAV file (a file mapped in, or any bytes: it never reads past
// them). The samples are found when the file is in the mixing format and its data lies whole
// within it, on a sample's alignment; otherwise nullopt, with what is wrong in `error`.
std::optional<WavFloatData> findWavFloatData(std::span<const unsigned char> file,
                                             std::string& error);

}  // namespace mb
