#include "host/audio/MappedClipFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "host/audio/ClipAudio.h"
#include "host/audio/ClipWavHeader.h"
#include "host/audio/MappingFaultGuard.h"
#include "host/audio/WholeFileMapping.h"

namespace mb {

// The whole file is mapped read-only with mmap, and the samples are read where they lie after
// its header. madvise tells the system how the pages are used: MADV_SEQUENTIAL, read from start
// to end, so it reads ahead; MADV_DONTNEED, let go, so they leave the app's resident memory and
// are read again from the file cache or the disk when next touched. The mapping is guarded
// against the file being cut short while mapped (a SIGBUS on reading past its end).
std::shared_ptr<const MappedClipFile> MappedClipFile::open(const std::filesystem::path& file,
                                                           std::string& error) {
    const auto fail = [&](const std::string& what) {
        error = file.string() + ": " + what;
        return nullptr;
    };
    // Samples are read as they lie in the file, which is little-endian.
    if constexpr (std::endian::native != std::endian::little) return fail("not mapped here");
    std::size_t length = 0;
    std::string what;
    void* base = mapWholeFile(file, false, length, what);
    if (!base) return fail(what);
    if (!guardMapping(base, length)) {
        ::munmap(base, length);
        return fail("too many files mapped");
    }
    const auto data = findWavFloatData({static_cast<const unsigned char*>(base), length}, what);
    if (!data) {
        unguardMapping(base);
        ::munmap(base, length);
        return fail(what);
    }
    ::madvise(base, length, MADV_SEQUENTIAL);
    const auto* samples =
        reinterpret_cast<const float*>(static_cast<const unsigned char*>(base) + data->offset);
    return std::shared_ptr<const MappedClipFile>(
        new MappedClipFile(base, length, samples, data->frames));
}

MappedClipFile::~MappedClipFile() {
    unguardMapping(base_);
    ::munmap(base_, length_);
}

void MappedClipFile::letGoOfPages() const {
    ::madvise(base_, length_, MADV_DONTNEED);
}

bool MappedClipFile::allSamplesFinite() const {
    constexpr std::size_t kWindowFrames = 32768;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // A read maps the pages around it that the file cache holds (the kernel's fault-around),
    // those of the window before too: each window lets go of the one before it again.
    auto from = reinterpret_cast<std::uintptr_t>(samples_) & ~(page - 1);
    for (std::size_t first = 0; first < frames_; first += kWindowFrames) {
        const std::size_t n = std::min(kWindowFrames, frames_ - first);
        const float* window = samples_ + first * kOutputChannels;
        const bool finite = allFinite({window, n * kOutputChannels});
        const auto to = reinterpret_cast<std::uintptr_t>(window + n * kOutputChannels);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        if (!finite) return false;
        from = reinterpret_cast<std::uintptr_t>(window) & ~(page - 1);
    }
    return true;
}

// An IEEE 754 float is a NaN or an infinity when its eight exponent bits are all set. Adding one
// to the exponent field carries into the sign bit only then, so OR-ing the sums of every sample
// and testing the sign bit once tells whether any was: integer ANDs, adds and ORs without a
// branch. The samples go sixteen at a time, a fixed count the compiler turns into vector
// instructions (SIMD) at the build's optimisation level.
bool allFinite(std::span<const float> samples) {
    constexpr std::uint32_t kExponent = 0x7f800000;
    constexpr std::uint32_t kExponentOne = 0x00800000;
    constexpr std::uint32_t kSign = 0x80000000;
    constexpr std::size_t kLanes = 16;
    const auto carry = [](float s) {
        return (std::bit_cast<std::uint32_t>(s) & kExponent) + kExponentOne;
    };
    std::uint32_t lanes[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= samples.size(); i += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) lanes[j] |= carry(samples[i + j]);
    std::uint32_t carried = 0;
    for (; i < samples.size(); ++i) carried |= carry(samples[i]);
    for (const std::uint32_t lane : lanes) carried |= lane;
    return (carried & kSign) == 0;
}

}  // namespace mb
