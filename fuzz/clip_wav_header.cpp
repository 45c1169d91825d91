// Feeds arbitrary bytes to the reader of a clip file's chunks, as a cache file damaged on disk
// would: it must find the samples inside the bytes or say what is wrong, never read past them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/audio/ClipWavHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto found = mb::findWavFloatData({data, size}, error);
    if (!found) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (found->offset % alignof(float) != 0 || found->offset > size ||
        found->frames > (size - found->offset) / (2 * sizeof(float)))
        std::abort();
    // Every sample it points at is read, so that the address sanitizer sees any read beyond.
    float sum = 0;
    for (std::size_t i = 0; i < 2 * found->frames; ++i) {
        float s = 0;
        std::memcpy(&s, data + found->offset + i * sizeof(float), sizeof s);
        sum += s;
    }
    volatile float kept = sum;
    (void)kept;
    return 0;
}
