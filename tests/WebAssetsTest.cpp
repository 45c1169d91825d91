/*
 * Checks the tool that turns the program's art and sounds into files for the browser, from its
 * packing step up to the finished executable. The packer tests work on bare sizes. The atlas and
 * clip tests export from the real assets into temporary folders, read back the JSON map that was
 * written and hold the pictures and Ogg files against it. The last test runs the tool through a
 * shell and reads its exit code and its error output.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FileText.h"
#include "SceneSprites.h"
#include "TempFolder.h"
#include "host/audio/ClipAudio.h"
#include "host/base/JsonData.h"
#include "host/base/SystemData.h"
#include "host/core/ClipCatalogue.h"
#include "platform/desktop/TextPainter.h"
#include "platform/desktop/WholePng.h"
#include "webassets/ClipExport.h"
#include "webassets/PictureAtlas.h"
#include "webassets/ShelfPacker.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";

// Widening each rectangle by the gap on its right and lower side makes places that are too close
// count as overlapping, whichever of the two comes first. With a gap of 2, a picture 47 wide at x
// 2 allows a neighbour at 51, since 51 < 2 + 47 + 2 is false, but not at 50.
bool overlap(const mb::PackedPlace& a, mb::PackSize as, const mb::PackedPlace& b, mb::PackSize bs,
             int gap) {
    return a.page == b.page && a.x < b.x + bs.width + gap && b.x < a.x + as.width + gap &&
           a.y < b.y + bs.height + gap && b.y < a.y + as.height + gap;
}

std::vector<mb::PackSize> repeated(int count, mb::PackSize size) {
    return std::vector<mb::PackSize>(static_cast<std::size_t>(count), size);
}

TEST(ShelfPacker, PlacesEveryPictureInsideAPageAndApartFromTheOthers) {
    // A page count of 0 means that the number of pages is not checked, only the placing.
    struct Case {
        const char* what;
        int page;
        std::vector<mb::PackSize> sizes;
        int pages;
    };
    // Sizes that look random but are the same in each run: widths from 20 to 319 and heights from
    // 10 to 259, so each fits a page of 512.
    std::vector<mb::PackSize> mixed;
    for (int i = 0; i < 120; ++i) mixed.push_back({20 + (i * 37) % 300, 10 + (i * 53) % 250});
    std::vector<mb::PackSize> backdropsAndIcons = repeated(12, {1024, 576});
    for (mb::PackSize s : repeated(60, {136, 128})) backdropsAndIcons.push_back(s);
    // The margins decide these counts. Two pictures of 47 fill a side of 100 exactly, as 2 + 47 +
    // 2 + 47 + 2 = 100, so four fill a page and a fifth needs another. A picture of 60 takes the
    // whole of a 64 page, which pushes even the 1x1 picture to a second one. On 4096, three
    // backdrops fit side by side (3 * 1026 + 2 = 3080), and their four rows take 2314 pixels,
    // which leaves height for the icons.
    const std::vector<Case> cases = {
        {"one picture", 256, {{100, 50}}, 1},
        {"a page's worth filled exactly", 100, repeated(4, {47, 47}), 1},
        {"one more than a page holds", 100, repeated(5, {47, 47}), 2},
        {"a picture as large as the page allows", 64, {{60, 60}, {1, 1}}, 2},
        {"mixed sizes", 512, mixed, 0},
        {"backdrops and icons", 4096, backdropsAndIcons, 1},
    };
    constexpr int kGap = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const mb::ShelfPacker packer(c.page, kGap);
        const auto places = packer.pack(c.sizes);
        ASSERT_TRUE(places) << places.error();
        ASSERT_EQ(places->size(), c.sizes.size());
        if (c.pages > 0) {
            EXPECT_EQ(mb::ShelfPacker::pagesOf(*places), c.pages);
        }
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            // Places come back in the order of the sizes given, whatever order the packer works
            // in, so index i names the same picture in both lists.
            const mb::PackedPlace& p = (*places)[i];
            EXPECT_GE(p.x, kGap);
            EXPECT_GE(p.y, kGap);
            EXPECT_LE(p.x + c.sizes[i].width + kGap, c.page) << i;
            EXPECT_LE(p.y + c.sizes[i].height + kGap, c.page) << i;
            // Looking only at earlier pictures compares each pair once.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(overlap(p, c.sizes[i], (*places)[j], c.sizes[j], kGap))
                    << i << " " << j;
        }
        // The same sizes, the same places.
        const auto again = packer.pack(c.sizes);
        ASSERT_TRUE(again);
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_TRUE((*again)[i].page == (*places)[i].page && (*again)[i].x == (*places)[i].x &&
                        (*again)[i].y == (*places)[i].y);
    }
}

TEST(ShelfPacker, RefusesAPictureNoPageHolds) {
    const mb::ShelfPacker packer(64, 2);
    // With the gap on both sides a 64 page holds at most 60, so 61 is one too many in either
    // direction, and a picture without width is refused as well. The first size is a good one, so
    // the error has to name index 1 and not just the first picture.
    for (mb::PackSize s : {mb::PackSize{61, 10}, mb::PackSize{10, 61}, mb::PackSize{0, 5}}) {
        const auto places = packer.pack({{5, 5}, s});
        ASSERT_FALSE(places);
        EXPECT_NE(places.error().find("picture 1 of " + std::to_string(s.width) + "x"),
                  std::string::npos)
            << places.error();
    }
}

// A missing key and a value that is not a number both give -1, which fails the range checks in
// inAPage instead of crashing the test.
int number(const mb::Data& entry, const char* key) {
    const mb::Data* d = entry.find(key);
    return d && d->isNumber() ? static_cast<int>(d->asNumber()) : -1;
}

TEST(WebAssetsAtlas, MapsEverySpriteTheScenesNameToAPlaceOnAPage) {
    const TempFolder out;
    mb::AtlasOptions options;
    options.catalogue = kAssets / "art" / "sprites.json";
    options.scenesDir = kAssets / "scenes";
    options.stampsDir = mb::systemdata::kRecordingsRoot;
    options.emojiFont = mb::findEmojiFont();
    options.textFont = mb::findTextFont();
    options.cacheDir = MUSICBOX_TEST_CACHE;
    const auto summary = mb::PictureAtlas::write(options, out.path());
    ASSERT_TRUE(summary) << summary.error();

    const auto map = mb::readJsonFile(out.path() / "atlas.json");
    ASSERT_TRUE(map) << map.error();
    // Kept in the order of the map's "atlases" list, because a sprite's "atlas" number is an index
    // into that list.
    std::vector<mb::PngSize> pages;
    for (const mb::Data& name : map->find("atlases")->asArray()) {
        const auto size = mb::wholePngSize(out.path() / name.asString());
        ASSERT_TRUE(size) << name.asString();
        EXPECT_LE(size->width, 4096u);
        EXPECT_LE(size->height, 4096u);
        pages.push_back(*size);
    }
    // Asks for at least one free pixel on each side of the piece. The lower bound of 1 keeps it
    // off the left and top edges, and the strict comparison keeps it off the others: on a page 256
    // wide, x + w may be 255 at most.
    const auto inAPage = [&](const mb::Data& entry) {
        const int page = number(entry, "atlas");
        if (page < 0 || page >= static_cast<int>(pages.size())) return false;
        const auto& p = pages[static_cast<std::size_t>(page)];
        return number(entry, "x") >= 1 && number(entry, "y") >= 1 && number(entry, "w") >= 1 &&
               number(entry, "h") >= 1 &&
               number(entry, "x") + number(entry, "w") < static_cast<int>(p.width) &&
               number(entry, "y") + number(entry, "h") < static_cast<int>(p.height);
    };

    auto inScenes = scenesprites::inScenes(kAssets / "scenes");
    ASSERT_TRUE(inScenes) << inScenes.error();
    std::set<std::string> named = *inScenes;
    // Guards the loop below, which would pass without checking much if the scan of the scene files
    // came back nearly empty.
    ASSERT_GT(named.size(), 50u);
    // These three must have a place whether or not a scene file names them.
    for (const char* own : {"ad_banner", "ad_interstitial", "ad_close"}) named.insert(own);
    const mb::Data* sprites = map->find("sprites");
    ASSERT_TRUE(sprites && sprites->isObject());
    for (const std::string& name : named) {
        const mb::Data* entry = sprites->find(name);
        ASSERT_TRUE(entry) << "no place in the atlas for the sprite \"" << name << "\"";
        EXPECT_TRUE(inAPage(*entry)) << name;
        if (const mb::Data* variants = entry->find("variants")) {
            for (const mb::Data& v : variants->asArray()) {
                EXPECT_TRUE(inAPage(v)) << name;
            }
        }
    }
    EXPECT_TRUE(inAPage(*map->find("placeholder")));
    EXPECT_TRUE(inAPage(*map->find("sparkle")));
    // A card drawn both wide and tall has a piece for each shape.
    ASSERT_TRUE(sprites->find("corner_card")->find("variants"));
}

// A clip's Ogg file decoded with libsndfile.
struct Decoded {
    // Stays -1 when the file cannot be opened, which tells that apart from a file that decodes to
    // no frames.
    sf_count_t frames = -1;
    int rate = 0, channels = 0;
};
Decoded decode(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return {};
    // libsndfile counts in frames here, and a frame holds one float for each channel, so the
    // buffer needs 4096 times the channel count.
    std::vector<float> buffer(4096 * static_cast<std::size_t>(info.channels));
    Decoded d{0, info.samplerate, info.channels};
    // A read may return fewer frames than asked for, so the counts are added up until one returns
    // none.
    for (sf_count_t n; (n = sf_readf_float(f, buffer.data(), 4096)) > 0;) d.frames += n;
    sf_close(f);
    return d;
}

TEST(WebAssetsClips, EachOggDecodesBackToTheLengthItsMapRecords) {
    // A score, a recording and a recording cut to its longest length, from the tests' cache.
    const std::set<std::string> names = {"click", "sound_cow", "instrument_violin"};
    const auto catalogue = mb::loadClipCatalogue(kAssets / "clips");
    ASSERT_TRUE(catalogue) << catalogue.error();
    mb::ClipExportOptions options;
    options.clipsDir = kAssets / "clips";
    options.recordingsRoot = mb::systemdata::kRecordingsRoot;
    options.sound = {"", MUSICBOX_TEST_CACHE, 0, mb::kClipLoudness};
    options.only = names;
    options.scenesDir = kAssets / "scenes";
    // Two folders, so that the second export at the end starts from nothing and can be compared
    // with the first byte for byte.
    const TempFolder out, again;
    const auto clips = mb::ClipExport::write(options, out.path());
    ASSERT_TRUE(clips) << clips.error();
    ASSERT_EQ(clips->size(), names.size());

    const auto map = mb::readJsonFile(out.path() / "clips.json");
    ASSERT_TRUE(map) << map.error();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const mb::Data* entry = map->find("clips")->find(name);
        ASSERT_TRUE(entry);
        const auto frames = static_cast<sf_count_t>(entry->find("frames")->asNumber());
        // The expected length comes from the clip catalogue and not from the export, so the map is
        // checked against an independent source.
        EXPECT_EQ(frames, mb::framesIn(catalogue->at(name).seconds()));
        EXPECT_EQ(entry->find("sampleRate")->asNumber(), mb::kSampleRate);
        EXPECT_EQ(entry->find("channels")->asNumber(), mb::kOutputChannels);
        const Decoded d = decode(out.path() / entry->find("file")->asString());
        EXPECT_EQ(d.rate, mb::kSampleRate);
        EXPECT_EQ(d.channels, mb::kOutputChannels);
        // Within a Vorbis block of the length; the map's length is the one the browser keeps.
        EXPECT_LE(std::llabs(d.frames - frames), 2048) << d.frames << " decoded, " << frames;
    }
    // Each scene lists the exported clips it can play, and no other.
    const mb::Data* sounds = map->find("scenes") ? map->find("scenes")->find("Sounds") : nullptr;
    ASSERT_TRUE(sounds && sounds->isArray());
    std::set<std::string> soundsClips;
    for (const mb::Data& clip : sounds->asArray()) soundsClips.insert(clip.asString());
    // The violin was exported as well, yet it is absent here: the list follows the scene and not
    // the set of exported clips.
    EXPECT_EQ(soundsClips, (std::set<std::string>{"click", "sound_cow"}));
    ASSERT_TRUE(map->find("shared"));
    // The same sounds give the same bytes.
    ASSERT_TRUE(mb::ClipExport::write(options, again.path()));
    for (const std::string& name : names)
        EXPECT_EQ(readText(out.path() / "clips" / (name + ".ogg")),
                  readText(again.path() / "clips" / (name + ".ogg")))
            << name;
}

struct ToolRun {
    int exitCode = -1;
    std::string err;
};
// Runs the real executable with its error output sent to a file in the folder. Each run truncates
// that file, so a case reads only its own message. The paths are in single quotes for the shell,
// and the caller has to quote those inside options itself.
ToolRun runTool(const TempFolder& folder, const std::string& options) {
    const auto err = folder.path() / "err.txt";
    const std::string command = std::string(MUSICBOX_WEBASSETS_EXE) + " '" +
                                (folder.path() / "out").string() + "' --assets '" +
                                kAssets.string() + "' --cache-dir '" + MUSICBOX_TEST_CACHE + "' " +
                                options + " > /dev/null 2> '" + err.string() + "' < /dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, which has to be unpacked to get the exit code; -1 stands
    // for an end other than a normal exit.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(err)};
}

TEST(WebAssetsClips, AMissingOrUnreadableSourceStopsTheToolWithOneMessageNamingIt) {
    const TempFolder folder;
    const auto broken = folder.path() / "broken";
    // Mirrors the path at which the tool looks for the cow's recording, so the file is found and
    // the failure comes from reading it. The "none" folder in the cases below is never created and
    // gives the missing file.
    std::filesystem::create_directories(broken / "animals/mammals/bovines");
    folder.write("broken/animals/mammals/bovines/cow.ogg", "not a sound");
    struct Case {
        std::string options, named;
    };
    const std::vector<Case> cases = {
        {"--parts clips --clips sound_cow --recordings '" + (folder.path() / "none").string() + "'",
         (folder.path() / "none/animals/mammals/bovines/cow.ogg").string()},
        {"--parts clips --clips sound_cow --recordings '" + broken.string() + "'",
         (broken / "animals/mammals/bovines/cow.ogg").string()},
        {"--parts clips --clips click --soundfont '" + (folder.path() / "none.sf2").string() + "'",
         (folder.path() / "none.sf2").string()},
        {"--parts pictures --recordings '" + (folder.path() / "none").string() + "'",
         "hobbies/music/string/cello.png"},
        {"--parts clips --clips no_such_clip", "no_such_clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun run = runTool(folder, c.options);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        // rfind starting at position 0 can only match at the very start, so this asks for a
        // prefix.
        EXPECT_EQ(run.err.rfind("musicbox-webassets: ", 0), 0u) << run.err;
        // A single newline means a single message, with no second error following from the first.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
