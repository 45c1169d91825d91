#pragma once

#include <filesystem>

namespace mb {

// Whether a file is a PNG file in one piece: the signature, then chunks whose lengths fit and
// whose checksums hold, up to an image end with nothing after it. A cached picture cut short or
// overwritten is found here and made again, instead of being handed to the PNG reader, which
// complains on standard error about every broken file.
bool isWholePng(const std::filesystem::path& file);

}  // namespace mb
