#include "host/audio/ClipFileLevelling.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "host/audio/ClipAudio.h"
#include "host/audio/ClipWavHeader.h"
#include "host/audio/WholeFileMapping.h"

namespace mb {

// The file is mapped shared and writable with mmap and changed where it lies. After each window,
// madvise(MADV_DONTNEED) drops its pages from the app: the changes stay in the system's file
// cache, which writes them to the file, so the app's memory never holds more than a window.
std::string levelClipFileInPlace(const std::filesystem::path& file, float gain) {
    const auto fail = [&](const std::string& what) { return file.string() + ": " + what; };
    // The samples are changed as they lie in the file, which is little-endian.
    if constexpr (std::endian::native != std::endian::little) return fail("not levelled here");
    std::size_t length = 0;
    std::string what;
    void* base = mapWholeFile(file, true, length, what);
    if (!base) return fail(what);
    auto* bytes = static_cast<unsigned char*>(base);
    const auto data = findWavFloatData({bytes, length}, what);
    if (data) {
        // A window's changes stay in the system's file cache when its pages are let go.
        constexpr std::size_t kWindowFrames = 32768;
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        auto* samples = reinterpret_cast<float*>(bytes + data->offset);
        for (std::size_t first = 0; first < data->frames; first += kWindowFrames) {
            const std::size_t n = std::min(kWindowFrames, data->frames - first);
            float* window = samples + first * kOutputChannels;
            levelAndFadePart({window, n * kOutputChannels}, first, data->frames, gain);
            const auto from = reinterpret_cast<std::uintptr_t>(window) & ~(page - 1);
            const auto to = reinterpret_cast<std::uintptr_t>(window + n * kOutputChannels);
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        }
    }
    ::munmap(base, length);
    return data ? std::string() : fail(what);
}

}  // namespace mb
