// The emoji glyph cache: a picture is read back only when its file is whole, and made again
// otherwise.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempFolder.h"
#include "platform/desktop/WholePng.h"

namespace {

std::vector<char> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    ASSERT_GT(bytes.size(), 60u);
    const auto cut = [&](std::size_t n) {
        return std::vector<char>(bytes.begin(), bytes.begin() + n);
    };
    std::vector<char> flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    std::vector<char> trailing = bytes;
    trailing.push_back('x');
    std::vector<char> hugeLength = bytes;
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
    const std::string environment =
        "SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" + (folder.path() / "cache").string() + "'";
    const ProgramRun first = runMusicBoxWith(folder, options, environment);
    ASSERT_EQ(first.exitCode, 0) << first.err;

    std::vector<std::filesystem::path> glyphs;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path() / "cache"))
        if (e.path().extension() == ".png") glyphs.push_back(e.path());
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
    EXPECT_EQ(second.err, first.err) << "nothing more is said";
    for (const auto& g : glyphs) EXPECT_TRUE(mb::isWholePng(g)) << g;
}
