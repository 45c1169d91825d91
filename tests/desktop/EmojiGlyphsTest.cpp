// The emoji glyph cache: a picture is read back only when its file is whole, and made again
// otherwise.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "platform/desktop/EmojiGlyphs.h"
#include "platform/desktop/TextPainter.h"
#include "platform/desktop/WholePng.h"

namespace {

// An unopenable file gives an empty vector, the same as an empty one, so callers that need content
// check for it.
std::vector<char> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::vector<char>& bytes) {
    // Truncating matters because the tests overwrite longer files with shorter bytes, and an old
    // tail would otherwise remain. The temporary stream closes at the end of this statement, so
    // the bytes are in the file before anyone reads it back.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A PNG file's chunk checksum: CRC-32 (the reflected 0xEDB88320 polynomial) of type and data.
std::uint32_t pngCrc(const char* from, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        // Without the cast, a negative char would be sign-extended and disturb the upper 24 bits
        // of the checksum.
        crc ^= static_cast<unsigned char>(from[i]);
        // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<char>& bytes, std::size_t at, std::uint32_t value) {
    // The shifts run 24, 16, 8, 0, so 16384 (0x00004000) is stored as 00 00 40 00. There is no
    // bounds check: the vector must already hold four bytes from this position.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A picture of this size saved by SDL_image, one opaque colour.
std::vector<char> savedPicture(const std::filesystem::path& file, int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 30, 200, 90, 255));
    const bool saved = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    // A failure at either step comes back as an empty vector, which the caller must rule out
    // before patching header bytes.
    return saved ? bytesOf(file) : std::vector<char>{};
}

// The same file with another size in its header, the checksum made to hold again: its image
// data stays that of the smaller picture.
std::vector<char> declaring(std::vector<char> png, std::uint32_t width, std::uint32_t height) {
    // The signature (8), the header's length and type (8), then its width and height.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    // The checksum covers the four type bytes at 12 and the 13 data bytes after them, but not the
    // length at 8. It sits at 12 + 4 + 13 = 29 and must be computed after both sizes are in place.
    putBigEndian(png, 29, pngCrc(&png[12], 4 + 13));
    return png;
}

long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This is a high-water mark that never falls, in KiB on Linux, so the difference of two
    // readings shows only growth past the earlier peak.
    return usage.ru_maxrss;
}

}  // namespace

TEST(WholePng, APictureSavedInOnePieceIsWholeAndEveryDamageIsFound) {
    TempFolder folder;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 90, 255));
    const auto good = folder.path() / "good.png";
    ASSERT_EQ(IMG_SavePNG(s, good.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    EXPECT_TRUE(mb::isWholePng(good));

    const std::vector<char> bytes = bytesOf(good);
    // The signature (8), header chunk (25) and end chunk (12) take 45 bytes, so this leaves room
    // for image data and keeps every cut below within the file.
    ASSERT_GT(bytes.size(), 60u);
    const auto cut = [&](std::size_t n) {
        return std::vector<char>(bytes.begin(), bytes.begin() + n);
    };
    std::vector<char> flipped = bytes;
    // Flipping a bit keeps the file's length, so its size gives no hint of the damage.
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    std::vector<char> trailing = bytes;
    trailing.push_back('x');
    std::vector<char> hugeLength = bytes;
    // Byte 8 is the high byte of the big-endian length: 13 (00 00 00 0D) becomes 7F 00 00 0D, or
    // 2130706445.
    hugeLength[8] = static_cast<char>(0x7f);  // the first chunk claims nearly 2 GB

    const struct {
        const char* what;
        std::vector<char> bytes;
    } damaged[] = {
        {"empty", {}},
        {"the signature alone", cut(8)},
        {"cut in half", cut(bytes.size() / 2)},
        {"cut before the image end", cut(bytes.size() - 12)},
        {"one bit flipped inside", flipped},
        {"a byte after the image end", trailing},
        {"a chunk longer than the file", hugeLength},
        {"not a picture", std::vector<char>(100, 'a')},
    };
    for (const auto& d : damaged) {
        const auto file = folder.path() / "damaged.png";
        writeBytes(file, d.bytes);
        EXPECT_FALSE(mb::isWholePng(file)) << d.what;
    }
    EXPECT_FALSE(mb::isWholePng(folder.path() / "missing.png"));
    EXPECT_FALSE(mb::isWholePng(folder.path())) << "a folder";
}

// Every cached glyph damaged between two runs, each in its own way: the second run makes them
// again, keeps them whole, and says nothing of them.
TEST(EmojiGlyphs, DamagedCachedGlyphsAreMadeAgainWithoutAWord) {
    TempFolder folder;
    const auto script = folder.write("s.txt", "wait 0.5\n");
    const std::string options = "--windowed --fast --scene MainScene --data-dir '" +
                                (folder.path() / "data").string() + "' --script '" +
                                script.string() + "'";
    // Both runs share this cache folder, so the second one meets the files damaged after the
    // first.
    const std::string environment =
        "SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" + (folder.path() / "cache").string() + "'";
    const ProgramRun first = runMusicBoxWith(folder, options, environment);
    ASSERT_EQ(first.exitCode, 0) << first.err;

    std::vector<std::filesystem::path> glyphs;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path() / "cache"))
        if (e.path().extension() == ".png") glyphs.push_back(e.path());
    // Three files are the least that let each kind of damage below occur once: index 0 is halved,
    // 1 is overwritten with text, 2 is emptied.
    ASSERT_GE(glyphs.size(), 3u) << "the menu shows several emoji";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        std::vector<char> bytes = bytesOf(glyphs[i]);
        switch (i % 3) {
            case 0:
                bytes.resize(bytes.size() / 2);
                break;
            case 1:
                bytes.assign(100, 'a');
                break;
            default:
                bytes.clear();
        }
        writeBytes(glyphs[i], bytes);
    }

    const ProgramRun second = runMusicBoxWith(folder, options, environment);
    EXPECT_EQ(second.exitCode, 0);
    // Comparing with the first run, rather than with silence, allows for messages that have
    // nothing to do with the glyphs.
    EXPECT_EQ(second.err, first.err) << "nothing more is said";
    for (const auto& g : glyphs) EXPECT_TRUE(mb::isWholePng(g)) << g;
}

// A whole picture in the cache folder that declares a size no glyph has is not decoded (the
// reader would allocate all of it before finding its data short) but made again, with one line
// naming it.
TEST(EmojiGlyphs, ACachedPictureLargerThanAnyGlyphIsNotDecodedAndIsMadeAgain) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    TempFolder cache, scratch;
    mb::Log diagnostics;
    const std::string dog = "\xF0\x9F\x90\xB6";
    const std::filesystem::path font = mb::findEmojiFont();
    ASSERT_FALSE(font.empty()) << "install fonts-noto-color-emoji";
    std::filesystem::path file;
    mb::PngSize made;
    {
        mb::EmojiGlyphs glyphs(font, cache.path(), diagnostics);
        ASSERT_NE(glyphs.glyph(dog), nullptr);
        // The cache folder began empty and one glyph was asked for, so the picture found here is
        // that glyph's file, the path the planted pictures will replace.
        for (const auto& e : std::filesystem::recursive_directory_iterator(cache.path()))
            if (e.path().extension() == ".png") file = e.path();
        ASSERT_FALSE(file.empty());
        made = mb::wholePngSize(file).value();
    }
    const int side = mb::EmojiGlyphs::kLargestSide;
    // Each of these two exceeds the limit on one side only, and by a single pixel, so the width
    // and height checks are tested separately.
    const std::vector<char> wide = savedPicture(scratch.path() / "wide.png", side + 1, 1);
    const std::vector<char> tall = savedPicture(scratch.path() / "tall.png", 1, side + 1);
    const std::vector<char> row = savedPicture(scratch.path() / "row.png", 16384, 1);
    // This has to come before the table below, where the header of the row picture is patched at
    // fixed offsets.
    ASSERT_FALSE(wide.empty() || tall.empty() || row.empty()) << IMG_GetError();
    const struct {
        const char* what;
        std::vector<char> bytes;
        std::string size;
    } planted[] = {
        {"one pixel wider than the largest glyph", wide, std::to_string(side + 1) + "x1"},
        {"one pixel taller", tall, "1x" + std::to_string(side + 1)},
        // 1 GiB of pixels declared over one row of data.
        {"16384x16384 pixels declared", declaring(row, 16384, 16384), "16384x16384"},
    };
    for (const auto& p : planted) {
        writeBytes(file, p.bytes);
        // A picture with a bad checksum would be remade for that reason alone, and the size limit
        // would go untested.
        ASSERT_TRUE(mb::isWholePng(file)) << p.what << ": the checksums hold";
        diagnostics.clear();
        const long before = peakKib();
        // A new object for each picture starts its counts afresh, so the 0 and 1 expected below
        // belong to this picture alone.
        mb::EmojiGlyphs glyphs(font, cache.path(), diagnostics);
        const SDL_Surface* g = glyphs.glyph(dog);
        ASSERT_NE(g, nullptr) << p.what;
        EXPECT_EQ(glyphs.readFromCache(), 0) << p.what;
        EXPECT_EQ(glyphs.rendered(), 1) << p.what;
        EXPECT_EQ(g->w, static_cast<int>(made.width)) << p.what;
        // The limit is 256 MiB, while 16384 x 16384 pixels at 4 bytes each would take 1 GiB; the
        // gap leaves room for rendering the glyph.
        EXPECT_LT(peakKib() - before, 256 * 1024) << p.what << ": the picture was not allocated";
        const std::optional<mb::PngSize> now = mb::wholePngSize(file);
        ASSERT_TRUE(now) << p.what;
        EXPECT_EQ(now->width, made.width) << p.what << ": made again in the cache folder";
        EXPECT_EQ(now->height, made.height) << p.what;
        const std::string said = "art: the cached emoji glyph \"" + file.string() + "\" is " +
                                 p.size + " pixels, larger than a glyph made here (at most " +
                                 std::to_string(side) + " a side); it is made again";
        // Comparing the whole list also fails on a second message, not just on a missing or
        // different one.
        EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{said}) << p.what;
    }
    TTF_Quit();
}
