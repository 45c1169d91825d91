/*
 * Checks the structure of a PNG file without decoding its pixels. The file is tested by size, read
 * whole into memory, and then walked chunk by chunk, comparing lengths and checksums and taking
 * the picture's size from the first chunk. The yes-or-no check is the same walk, reduced to
 * whether a size came back.
 */
#include "platform/desktop/WholePng.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace mb {

namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Far above any glyph picture; a larger file is not one of ours.
constexpr std::uintmax_t kLargestPicture = 16u << 20;

std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

}  // namespace

bool isWholePng(const std::filesystem::path& file) {
    return wholePngSize(file).has_value();
}

std::optional<PngSize> wholePngSize(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size < kSignature.size() || size > kLargestPicture) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // A short read, or a file changed since its size was taken, fails here.
    if (bytes.size() != size || std::memcmp(bytes.data(), kSignature.data(), 8) != 0)
        return std::nullopt;

    std::size_t at = kSignature.size();
    std::optional<PngSize> declared;
    // Twelve bytes are the least a chunk takes: four each for length, type and checksum. The
    // position never passes the end, so the subtraction cannot wrap.
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = bigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12) return std::nullopt;
        const unsigned char* type = &bytes[at + 4];
        // The checksum covers the chunk's type and data.
        const auto crc = crc32(crc32(0L, Z_NULL, 0), type, length + 4);
        if (crc != bigEndian(type + 4 + length)) return std::nullopt;
        if (!declared) {
            // The header comes first: width and height, then five one-byte fields.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return std::nullopt;
            declared = PngSize{bigEndian(type + 4), bigEndian(type + 8)};
        }
        // A 13-byte header chunk, for instance, moves the position from 8 to 33.
        at += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) return at == bytes.size() ? declared : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace mb
