#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/audio/ClipAudio.h"
#include "host/core/ClipCatalogue.h"

namespace mb {

// Where the General MIDI soundfont is looked for when none is named: FluidSynth's own default,
// then Debian's (host/base/SystemData.h), its small one first.
std::vector<std::filesystem::path> soundfontCandidates();
// The first candidate that exists, or an empty path.
std::filesystem::path findSoundfont();

// Renders scores with FluidSynth and a General MIDI soundfont into the mixing format. A score
// lasts exactly its beats at its tempo: the sound of the last note is cut there, with a short fade.
// Every render starts from a fresh synthesizer, so a score always sounds the same.
class ScoreRenderer {
public:
    explicit ScoreRenderer(std::filesystem::path soundfont);

    const std::filesystem::path& soundfont() const { return soundfont_; }
    // Takes rendered stereo frames (2 * frames floats) as they come; returns an error text, which
    // ends the render, or "".
    using Sink = std::function<std::string(const float* samples, std::size_t frames)>;
    // Stereo frames per piece handed to a sink, at the most.
    static constexpr std::size_t kPieceFrames = 4096;

    // Renders one score into memory; returns an error text naming the soundfont, or "".
    std::string render(const Score& score, ClipAudio& out) const;
    // Renders one score piece by piece, so that the whole sound need never be in memory; returns
    // an error text naming the soundfont, the sink's error, or "".
    std::string render(const Score& score, const Sink& sink) const;

private:
    std::filesystem::path soundfont_;
};

}  // namespace mb
