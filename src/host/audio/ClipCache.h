#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/audio/ClipAudio.h"
#include "host/core/ClipCatalogue.h"

namespace mb {

class WavWriter;

// The cache folder: $XDG_CACHE_HOME/musicbox, or ~/.cache/musicbox.
std::filesystem::path defaultCacheDir();

// Clip sounds between runs, a content-addressed cache: one WAV file per clip, named by the
// FNV-1a digest of everything the sound depends on: a score's notes, program and tempo with the
// soundfont, or a recording's file (each file by its path, size and time), the clip's length and
// the version of the making, and, for a clip levelled by loudness, its loudness and the version of
// that levelling (and a recording's longest length). A changed score, soundfont or recording gets a
// new file; an old one is never read again.
class ClipCache {
public:
    explicit ClipCache(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    // The file a clip's sound is kept in.
    // `loudness`: the loudness (LUFS) a clip levelled by loudness is levelled to.
    std::filesystem::path fileFor(const Score& score, const std::filesystem::path& soundfont,
                                  std::optional<double> loudness = std::nullopt) const;
    std::filesystem::path fileFor(const Recording& recording,
                                  std::optional<double> loudness = std::nullopt) const;
    // The kept sound, when the file is there, whole and without a NaN or an infinity: `frames`
    // frames in the mixing format, mapped in from the file rather than copied when the file
    // allows. Every sample is read once to tell.
    std::optional<ClipAudio> read(const std::filesystem::path& file, std::size_t frames) const;
    // Keeps a sound; a file appears whole or not at all. Returns an error text, or "".
    std::string write(const std::filesystem::path& file, const ClipAudio& audio) const;

    // Takes stereo frames (2 * frames floats) as they are made; returns an error text, or "".
    using PieceSink = std::function<std::string(const float* samples, std::size_t frames)>;
    // Keeps a sound made piece by piece, so that it is never whole in memory: `make` hands its
    // pieces to the sink it is given. The kept sound is what fitToFrames, level (normalisePeak to
    // `peak` with no loudness) and fadeEdges would make of it: `frames` frames, levelled, faded at
    // its edges; its loudness is measured as the pieces come. Returns the first error, the
    // maker's or the cache's, with nothing kept; or "".
    std::string writeMade(const std::filesystem::path& file, std::size_t frames,
                          const ClipLevelling& levelling,
                          const std::function<std::string(const PieceSink&)>& make) const;
    std::string writeMade(const std::filesystem::path& file, std::size_t frames, float peak,
                          const std::function<std::string(const PieceSink&)>& make) const {
        return writeMade(file, frames, ClipLevelling{peak, std::nullopt}, make);
    }

    // Removes the files aside that a run stopped half-way left behind (see writeAside), and only
    // those: never one that a live run, this one or another sharing the folder, is writing.
    void removeStaleParts() const;

private:
    // Writes a file aside with `fill` (the writer open on the file aside, and its name), then
    // renames it into place. The file aside is named after the real one, ".part-", the process
    // id and a count; the run holds an advisory lock (flock) on it from just after it is made
    // until it is renamed or removed.
    std::string writeAside(
        const std::filesystem::path& file,
        const std::function<std::string(WavWriter&, const std::filesystem::path&)>& fill) const;

    std::filesystem::path folder_;
};

// The 64-bit FNV-1a digest of a text.
std::uint64_t digest(const std::string& text);

}  // namespace mb
