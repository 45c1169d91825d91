#include "host/audio/MappedClipFile.h"

#include <sys/mman.h>

#include <bit>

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

}  // namespace mb
