#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "host/audio/ClipBank.h"
#include "host/audio/ClipCache.h"

namespace {

// Cache files are named by the digest of what their sound depends on: a changed digest would
// leave every kept sound unread and make them all again. These are the names the cache gives.
TEST(ClipCache, TheDigestsThatNameTheFilesStayAsTheyWere) {
    EXPECT_EQ(mb::digest(""), 0xcbf29ce484222325u);
    EXPECT_EQ(mb::digest("clip-sound 1|score 48000|program 0|tempo 120|60:1 "),
              0x2eba8b68ecb452d7u);

    // A soundfont that is not there is described by no size and no time, so the name is fixed.
    const mb::ClipCache cache("/cache");
    mb::Score score;
    score.program = 74;
    score.tempo = 96;
    score.notes = {{60, 1}, {-1, 0.5}, {67, 1.5}};
    EXPECT_EQ(cache.fileFor(score, "/nowhere/none.sf2"), "/cache/clips/58c077008b2252a6.wav");
    const mb::Recording recording{"a-package", "/nowhere/none.ogg", "GPL-2", 1.25};
    EXPECT_EQ(cache.fileFor(recording), "/cache/clips/c8ed1fa46a4906d2.wav");
}

const auto kHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);

// A start removes the files aside that runs stopped half-way left in the cache (a clip is
// written aside, then renamed), and nothing else: not a file just made by a run that has yet to
// lock it, a kept clip, or what is no file of ours.
TEST(ClipCache, AStartRemovesTheFilesAsideThatStoppedRunsLeft) {
    TempFolder folder;
    const auto clips = folder.path() / "clips";
    std::filesystem::create_directories(clips);
    struct Case {
        std::string what;
        std::string name;
        bool old;
        bool fifo;
        bool removed;
    };
    const Case cases[] = {
        {"left by a run killed while writing", "0123456789abcdef.wav.part-4000000-3", true, false,
         true},
        {"just made by another run", "0123456789abcdef.wav.part-4000001-0", false, false, false},
        {"a kept clip", "0123456789abcdef.wav", true, false, false},
        {"a FIFO under such a name", "fedcba9876543210.wav.part-4000002-0", true, true, false},
    };
    for (const Case& c : cases) {
        const auto file = clips / c.name;
        if (c.fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else
            std::ofstream(file) << "half a clip";
        if (c.old) std::filesystem::last_write_time(file, kHourAgo);
    }
    mb::ClipBankOptions options;
    options.cacheDir = folder.path();
    const auto bank = mb::ClipBank::load({}, options, [](const std::string& m) { FAIL() << m; });
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(clips / c.name)),
                  !c.removed)
            << c.what;
}

// A file aside that a run is writing stays however long it has been unchanged (its run stopped
// for an hour, say, with the machine suspended): another run starting finds it locked.
TEST(ClipCache, AFileAsideBeingWrittenStaysThoughItLooksStale) {
    TempFolder folder;
    const mb::ClipCache cache(folder.path());
    const auto file = folder.path() / "clips" / "0123456789abcdef.wav";
    std::vector<std::filesystem::path> aside;
    const std::string error =
        cache.writeMade(file, 2, mb::kClipPeak, [&](const mb::ClipCache::PieceSink& keep) {
            for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
                std::filesystem::last_write_time(e.path(), kHourAgo);
                aside.push_back(e.path());
            }
            mb::ClipCache(folder.path()).removeStaleParts();
            const float samples[] = {0.5f, 0.5f, -0.5f, -0.5f};
            return keep(samples, 2);
        });
    EXPECT_EQ(error, "");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(file)) << "kept under its name";
    EXPECT_FALSE(std::filesystem::exists(aside[0])) << "renamed";
}

}  // namespace
