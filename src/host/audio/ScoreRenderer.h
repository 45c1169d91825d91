#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/audio/ClipAudio.h"
#include "host/core/ClipCatalogue.h"

namespace mb {

// Where the General MIDI soundfont is looked for when none is named: Debian's small one first.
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
    // Renders one score; returns an error text naming the soundfont, or "".
    std::string render(const Score& score, ClipAudio& out) const;

private:
    std::filesystem::path soundfont_;
};

}  // namespace mb
