/*
 * Walks a string of Ogg pages in place and rewrites two fields in each: the serial number and the
 * checksum that covers it. setOggSerial finds a page's length from its segment table, patches the
 * page and steps to the next, with crcOf for the checksum and putLittleEndian for the byte order.
 */
#include "webassets/OggPages.h"

#include <array>
#include <cstring>

namespace mb {

namespace {

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting at zero.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            // Runs the eight bits of the index through the polynomial: for index 1, seven shifts
            // reach 0x80000000 and the eighth gives 0x04C11DB7.
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

std::uint32_t crcOf(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ crcTable()[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

void putLittleEndian(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

Status setOggSerial(std::string& bytes, std::uint32_t serial) {
    // A page: "OggS", version, flags, granule position (8), serial (4), sequence (4),
    // checksum (4), the segment count, the segment table, then the segments.
    constexpr std::size_t kHeader = 27, kSerialAt = 14, kCrcAt = 22;
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kHeader || std::memcmp(data + at, "OggS", 4) != 0)
            return Error{"no Ogg page at byte " + std::to_string(at)};
        const std::size_t segments = data[at + 26];
        if (bytes.size() - at < kHeader + segments)
            return Error{"the Ogg page at byte " + std::to_string(at) + " is cut short"};
        std::size_t size = kHeader + segments;
        // The segment lengths add up to the body: two segments of 255 and 10 bytes make a page of
        // 27 + 2 + 265 = 294 bytes.
        for (std::size_t s = 0; s < segments; ++s) size += data[at + kHeader + s];
        if (bytes.size() - at < size)
            return Error{"the Ogg page at byte " + std::to_string(at) + " is cut short"};
        putLittleEndian(data + at + kSerialAt, serial);
        // The checksum is taken over the whole page with its own field at zero, and after the
        // serial is in.
        putLittleEndian(data + at + kCrcAt, 0);
        putLittleEndian(data + at + kCrcAt, crcOf(data + at, size));
        at += size;
    }
    return {};
}

}  // namespace mb
