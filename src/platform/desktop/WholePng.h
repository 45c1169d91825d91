#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace mb {

// The width and height a PNG file's header chunk (IHDR) declares.
struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Whether a file is a PNG file in one piece: the signature, then chunks whose lengths fit and
// whose checksums hold, up to an image end with nothing after it. A cached picture cut short or
// overwritten is found here and made again, instead of being handed to the PNG reader, which
// complains on standard error about every broken file.
bool isWholePng(const std::filesystem::path& file);
// The size a whole PNG file declares in its header, read without decoding a pixel, so that a
// caller can refuse a picture too large to be one of its own before the reader allocates it;
// nothing when the file is not whole.
std::optional<PngSize> wholePngSize(const std::filesystem::path& file);

}  // namespace mb
