#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace mb {

// A clip's sound read straight from its cache file, mapped into memory (mmap) rather than copied
// in. The pages the mix reads stay resident only until letGoOfPages(): they come back from the
// system's file cache when they are read again, so memory holds what was heard lately rather
// than every clip. The file is never written in place (the cache replaces a file by renaming a
// new one over it), so the mapping keeps the sound it was opened with; a file cut short by
// someone else meanwhile reads as silence past its new end (MappingFaultGuard).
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
    // True when no sample is a NaN or an infinity. Read a window at a time, each window's pages
    // let go after it, so that the check leaves no more of the file resident than a window.
    bool allSamplesFinite() const;

private:
    MappedClipFile(void* base, std::size_t length, const float* samples, std::size_t frames)
        : base_(base), length_(length), samples_(samples), frames_(frames) {}

    void* base_;
    std::size_t length_;
    const float* samples_;
    std::size_t frames_;
};

// True when no sample is a NaN or an infinity.
bool allFinite(std::span<const float> samples);

}  // namespace mb
