#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
