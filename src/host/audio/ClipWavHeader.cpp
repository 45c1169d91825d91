#include "host/audio/ClipWavHeader.h"

#include <cstdint>
#include <cstring>

#include "host/audio/ClipAudio.h"

namespace mb {

namespace {

// The format tags of the format chunk: WAVE_FORMAT_IEEE_FLOAT, and WAVE_FORMAT_EXTENSIBLE,
// which names the real format in its sub-format GUID.
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xfffe;
constexpr std::size_t kFrameBytes = kOutputChannels * sizeof(float);

// RIFF numbers are little-endian, whatever the machine's order.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A chunk's four-character code.
bool isId(const unsigned char* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// The format chunk's body: float samples, two channels, 48 kHz, 32 bits.
bool isMixingFormat(std::span<const unsigned char> fmt) {
    if (fmt.size() < 16) return false;
    std::uint16_t tag = le16(&fmt[0]);
    // The extensible form names its real format in the first two bytes of its sub-format.
    if (tag == kFormatExtensible && fmt.size() >= 26) tag = le16(&fmt[24]);
    return tag == kFormatFloat && le16(&fmt[2]) == kOutputChannels &&
           le32(&fmt[4]) == static_cast<std::uint32_t>(kSampleRate) &&
           le16(&fmt[12]) == kFrameBytes && le16(&fmt[14]) == 32;
}

}  // namespace

// A RIFF file: "RIFF", its size, "WAVE", then chunks one after another, each a four-character
// code, a 32-bit size and a body of that size. The walk checks every size against the bytes left
// before it reads the body, so a size that lies cannot take it past the end.
std::optional<WavFloatData> findWavFloatData(std::span<const unsigned char> file,
                                             std::string& error) {
    if (file.size() < 12 || !isId(&file[0], "RIFF") || !isId(&file[8], "WAVE")) {
        error = "not a WAV file";
        return std::nullopt;
    }
    bool formatSeen = false;
    std::size_t at = 12;
    while (file.size() - at >= 8) {
        const unsigned char* chunk = &file[at];
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t room = file.size() - body;
        if (isId(chunk, "fmt ")) {
            if (size > room || !isMixingFormat(file.subspan(body, size))) {
                error = "not 48 kHz stereo 32-bit float";
                return std::nullopt;
            }
            formatSeen = true;
        } else if (isId(chunk, "data")) {
            if (!formatSeen) break;
            if (size > room || size % kFrameBytes != 0) {
                error = "cut short";
                return std::nullopt;
            }
            if (body % alignof(float) != 0) {
                error = "samples off their alignment";
                return std::nullopt;
            }
            return WavFloatData{body, size / kFrameBytes};
        }
        // Chunks are padded to an even length.
        const std::size_t next = size + (size & 1);
        if (next > room) break;
        at = body + next;
    }
    error = formatSeen ? "no samples" : "no format";
    return std::nullopt;
}

}  // namespace mb
