#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ModeFixture.h"
#include "host/components/OneChannelAtATime.h"

namespace {

class OneChannelAtATimeTest : public ModeTest {};

// In the Sounds scene a new tap takes over from the sound before it, whichever button it was,
// where the channels used to pile up; the same button tapped again starts its sound over, as it
// did, and what the mode player decides is untouched.
TEST_F(OneChannelAtATimeTest, ANewTapInSoundsStopsThePreviousSound) {
    makeEngine();
    ASSERT_TRUE(engine->loadSceneNow("Sounds")) << *engine->fatalError();
    for (const char* clip : {"sound_cow", "sound_sheep", "sound_pig", "sound_horse"})
        engine->setClipLength(clip, 30);
    frames(1);
    const auto* group = object("Audio").getComponent<mb::OneChannelAtATime>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->channels.size(), game().audioSource.size());
    for (std::size_t j = 0; j < group->channels.size(); ++j)
        EXPECT_EQ(group->channels[j].get(), game().audioSource[j].get()) << j;

    struct Step {
        int tap;
        std::vector<int> playing;
    };
    const Step steps[] = {{0, {0}}, {2, {2}}, {2, {2}}, {3, {3}}, {1, {1}}};
    for (const Step& step : steps) {
        SCOPED_TRACE("tap " + std::to_string(step.tap));
        game().OnClickSoundsBtn(step.tap);
        frames(1);
        for (int j = 0; j < 6; ++j) {
            const bool expected =
                std::find(step.playing.begin(), step.playing.end(), j) != step.playing.end();
            EXPECT_EQ(channel(j).isPlaying(), expected) << "channel " << j;
        }
    }
    EXPECT_EQ(channel(1).timesStarted(), 1);
    EXPECT_EQ(channel(2).timesStarted(), 2) << "tapped twice, started over";
}

}  // namespace
