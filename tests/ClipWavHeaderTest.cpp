/*
 * Builds small WAV files in memory and checks where findWavFloatData says their samples start and
 * how many frames they hold, or that it gives an error instead. The helpers nest: numbers go into
 * chunks, and chunks into a RIFF file, so a case can spoil a single field and leave the rest well
 * formed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/ClipWavHeader.h"

namespace {

// Puts the lowest byte first, as WAV does: 48000 (0xbb80) in four bytes gives 80 bb 00 00. Ask for
// four bytes at most, since a shift by 32 or more is undefined for this type.
std::string le(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

// The size is passed apart from the body so that a case can claim more bytes than follow. An odd
// body gets a padding byte that the size leaves out: "abc" is written as size 3 but takes 8 + 4
// bytes.
std::string chunk(const std::string& id, const std::string& body, std::uint32_t size) {
    return id + le(size, 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

// The defaults are the one plain format the cases accept. A stereo frame of 32-bit floats takes 2
// * 32 / 8 = 8 bytes.
std::string fmt(int tag = 3, int channels = 2, std::uint32_t rate = 48000, int bits = 32) {
    const int align = channels * bits / 8;
    return chunk("fmt ", le(static_cast<std::uint32_t>(tag), 2) +
                             le(static_cast<std::uint32_t>(channels), 2) + le(rate, 4) +
                             le(rate * static_cast<std::uint32_t>(align), 4) +
                             le(static_cast<std::uint32_t>(align), 2) +
                             le(static_cast<std::uint32_t>(bits), 2));
}

std::string wav(const std::string& chunks) {
    // The RIFF size counts "WAVE" and the chunks, but not the eight bytes before them.
    return "RIFF" + le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

std::optional<mb::WavFloatData> find(const std::string& file, std::string& error) {
    return mb::findWavFloatData({reinterpret_cast<const unsigned char*>(file.data()), file.size()},
                                error);
}

// Two frames of samples.
const std::string kTwoFrames(16, '\0');

TEST(ClipWavHeader, TheSamplesAreFoundOnlyInAWholeFileOfTheMixingFormat) {
    // Cutting off the first 8 bytes drops the inner chunk's id and size, leaving its 16-byte body
    // to be extended to 40. The tag 0xfffe defers to the later 3, which names float.
    const std::string extensible = chunk("fmt ", fmt(0xfffe).substr(8) + le(22, 2) + le(32, 2) +
                                                     le(3, 4) + le(3, 2) + std::string(14, 'x'));
    struct Case {
        const char* what;
        std::string file;
        std::size_t offset;  // 0: no samples found
        std::size_t frames;
    };
    // The plain offset is 12 for the RIFF header, 24 for the format chunk and 8 for the data
    // chunk's own header: 44. The odd "fact" adds 12 and "PAD " adds 28, giving 84. With "junk"
    // the samples would start at 54, which is no multiple of 4.
    const std::vector<Case> cases = {
        {"plain float", wav(fmt() + chunk("data", kTwoFrames)), 44, 2},
        {"other chunks before the samples, one of odd length",
         wav(fmt() + chunk("fact", "abc") + chunk("PAD ", std::string(20, '\0')) +
             chunk("data", kTwoFrames)),
         84, 2},
        {"the extensible format naming float", wav(extensible + chunk("data", kTwoFrames)),
         wav(extensible).size() + 8, 2},
        {"no samples", wav(fmt() + chunk("data", "")), 44, 0},
        {"not RIFF", "RIFX" + wav(fmt() + chunk("data", kTwoFrames)).substr(4), 0, 0},
        {"16-bit", wav(fmt(1, 2, 48000, 16) + chunk("data", kTwoFrames)), 0, 0},
        {"mono", wav(fmt(3, 1) + chunk("data", kTwoFrames)), 0, 0},
        {"44.1 kHz", wav(fmt(3, 2, 44100) + chunk("data", kTwoFrames)), 0, 0},
        {"samples before the format", wav(chunk("data", kTwoFrames) + fmt()), 0, 0},
        {"no format", wav(chunk("data", kTwoFrames)), 0, 0},
        {"samples beyond the end", wav(fmt() + chunk("data", kTwoFrames, 32)), 0, 0},
        {"a chunk claiming 4 GB", wav(fmt() + chunk("LIST", "ab", 0xffffffff)), 0, 0},
        {"half a frame", wav(fmt() + chunk("data", std::string(12, '\0'))), 0, 0},
        {"samples off the float alignment",
         wav(fmt() + chunk("junk", "ab") + chunk("data", kTwoFrames)), 0, 0},
        {"cut inside the header", wav(fmt()).substr(0, 30), 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto found = find(c.file, error);
        // Zero can stand for "none" because samples always come after some header.
        if (c.offset == 0) {
            EXPECT_FALSE(found);
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(found) << error;
        EXPECT_EQ(found->offset, c.offset);
        EXPECT_EQ(found->frames, c.frames);
    }
}

}  // namespace
