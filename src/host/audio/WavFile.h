#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "host/audio/ClipAudio.h"

struct sf_private_tag;

namespace mb {

// Writes the mixing format to a WAV file as it comes: 48 kHz stereo, 32-bit float samples, so
// that the file holds the mix exactly.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or replaces the file; returns an error text naming it, or "".
    std::string open(const std::filesystem::path& file);
    // Appends stereo frames (2 * frames floats); returns an error text, or "".
    std::string write(const float* samples, std::size_t frames);
    // Finishes the file; returns an error text, or "".
    std::string close();
    bool isOpen() const { return file_ != nullptr; }

private:
    sf_private_tag* file_ = nullptr;
    std::filesystem::path path_;
};

// Reads a WAV file in the mixing format (48 kHz stereo). Returns an error text, or "".
std::string readWav(const std::filesystem::path& file, ClipAudio& out);

}  // namespace mb
