#include <gtest/gtest.h>

#include "platform/web/WebClips.h"

namespace {

TEST(WebClips, AClipSoundsOnlyOnceItHasArrivedWholeAtItsReservedLength) {
    mb::WebClips clips;
    float* room = clips.reserve("cow", 3);
    ASSERT_NE(room, nullptr);
    // The room is silence until the page fills it: a decoded sound shorter than the clip's
    // length leaves the rest silent.
    for (int i = 0; i < 3 * mb::kOutputChannels; ++i) EXPECT_EQ(room[i], 0.0f);
    room[0] = 0.5f;
    EXPECT_EQ(clips.find("cow"), nullptr);
    EXPECT_EQ(clips.ready(), 0u);

    clips.arrived("cow");
    const mb::ClipAudio* cow = clips.find("cow");
    ASSERT_NE(cow, nullptr);
    EXPECT_EQ(cow->frames(), 3u);
    EXPECT_EQ(cow->data(), room);
    EXPECT_EQ(cow->data()[0], 0.5f);
    EXPECT_EQ(clips.ready(), 1u);

    // A clip reserved again, or told to have arrived again, stays as it was: the mixer may be
    // playing it.
    EXPECT_EQ(clips.reserve("cow", 10), nullptr);
    clips.arrived("cow");
    clips.arrived("pig");
    EXPECT_EQ(clips.find("cow"), cow);
    EXPECT_EQ(cow->frames(), 3u);
    EXPECT_EQ(clips.ready(), 1u);
    EXPECT_EQ(clips.find("pig"), nullptr);
}

TEST(WebClips, AClipsSoundStaysWhereItWasWhileOthersArrive) {
    mb::WebClips clips;
    ASSERT_NE(clips.reserve("a", 4), nullptr);
    clips.arrived("a");
    const mb::ClipAudio* a = clips.find("a");
    const float* samples = a->data();
    for (int i = 0; i < 200; ++i) {
        ASSERT_NE(clips.reserve("clip" + std::to_string(i), 64), nullptr);
        clips.arrived("clip" + std::to_string(i));
    }
    EXPECT_EQ(clips.find("a"), a);
    EXPECT_EQ(a->data(), samples);
}

}  // namespace
