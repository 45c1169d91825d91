#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/audio/ChannelFeed.h"
#include "host/audio/ClipBank.h"
#include "host/audio/Mixer.h"
#include "host/audio/WavFile.h"
#include "host/base/Result.h"

namespace mb {

class Engine;

// The headless backend's ears: after every frame it mixes exactly the frame's span of the
// virtual clock and writes it to a WAV file, so that the same script, seed and assets give the
// same file sample for sample.
class MixRecorder {
public:
    explicit MixRecorder(const ClipBank& clips);
    explicit MixRecorder(ChannelFeed::ClipLookup clips);

    // Creates the file, or says why not, naming it.
    Status open(const std::filesystem::path& file);
    // Mixes up to the engine's real time after this frame.
    void afterFrame(Engine& engine);
    // Fades out whatever still sounds and finishes the file, or says what went wrong in writing.
    Status finish();

    std::size_t framesWritten() const { return written_; }
    const Mixer& mixer() const { return mixer_; }

private:
    void mix(std::size_t frames);

    ChannelFeed feed_;
    Mixer mixer_;
    WavWriter out_;
    std::vector<MixerCommand> commands_;
    std::vector<float> block_;
    std::size_t written_ = 0;
    std::string error_;
};

}  // namespace mb
