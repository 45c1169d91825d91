#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace mb {

// Where a WAV file in the mixing format (48 kHz, stereo, 32-bit float) keeps its samples.
struct WavFloatData {
    std::size_t offset = 0;  // of the first sample, from the start of the file
    std::size_t frames = 0;
};

// Reads the chunks of a whole WAV file. The samples are found when the file is in the mixing
// format and its data lies whole within it, on a sample's alignment; otherwise nullopt, with
// what is wrong in `error`.
std::optional<WavFloatData> findWavFloatData(std::span<const unsigned char> file,
                                             std::string& error);

// Levels the samples of a whole WAV file in the mixing format by `gain` and fades its edges, as
// normalisePeak and fadeEdges do in memory, in place and a window at a time, so that only a
// window's pages are resident at once. For a file being made, before it takes its real name.
// Returns an error text naming the file, or "".
std::string levelClipFileInPlace(const std::filesystem::path& file, float gain);

// A clip's sound read straight from its cache file, mapped into memory rather than copied in.
// The pages the mix reads stay resident only until letGoOfPages(): they come back from the
// system's file cache when they are read again, so memory holds what was heard lately rather
// than every clip. The file is never written in place (the cache replaces a file by renaming a
// new one over it), so the mapping keeps the sound it was opened with.
class MappedClipFile {
public:
    // The file mapped, or nullptr with an error text naming it.
    static std::shared_ptr<const MappedClipFile> open(const std::filesystem::path& file,
                                                      std::string& error);
    ~MappedClipFile();
    MappedClipFile(const MappedClipFile&) = delete;
    MappedClipFile& operator=(const MappedClipFile&) = delete;

    const float* samples() const { return samples_; }
    std::size_t frames() const { return frames_; }
    // Gives the resident pages back; reading the samples again brings them back.
    void letGoOfPages() const;

private:
    MappedClipFile(void* base, std::size_t length, const float* samples, std::size_t frames)
        : base_(base), length_(length), samples_(samples), frames_(frames) {}

    void* base_;
    std::size_t length_;
    const float* samples_;
    std::size_t frames_;
};

}  // namespace mb
