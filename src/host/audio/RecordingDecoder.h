#pragma once

#include <filesystem>
#include <string>

#include "host/audio/ClipAudio.h"

namespace mb {

// Decodes a sound file (Ogg Vorbis, FLAC, WAV: what libsndfile reads) into the mixing format:
// mono goes to both sides, a wider file gives its first two channels, and another sample rate
// is converted with libsamplerate (band-limited sinc interpolation, its fastest grade). Only a
// regular file is read: a FIFO or a device is refused without waiting on it. Returns an error
// text naming the file, or "".
std::string decodeRecording(const std::filesystem::path& file, ClipAudio& out);

}  // namespace mb
