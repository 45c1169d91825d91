/*
 * Follows sound from the main thread to the audio thread and on to a device. Scenes of channels
 * start playing, afterFrame hands a frame's changes to the mix, and render takes them in and makes
 * the block whose peak is judged. In the mix tests both sides run in turn on one thread, so the
 * results do not hang on timing. The last test opens an output on a driver that makes no sound.
 */
#include <stdlib.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/audio/LiveMix.h"
#include "host/components/AudioChannel.h"
#include "platform/desktop/SdlAudioOutput.h"

namespace {

class LiveMixTest : public EngineTest {
protected:
    // Two samples per frame times the rate times two seconds, the length channels() gives the
    // clip. The constant 0.5 makes a block with a playing channel peak above 0.
    LiveMixTest() { tone.samples.assign(2 * mb::kSampleRate * 2, 0.5f); }

    // A scene of `count` channels playing the tone.
    void channels(int count) {
        makeEngine();
        engine->setClipLength("tone", 2.0);
        std::string objects;
        for (int i = 0; i < count; ++i)
            objects += std::string(i ? ", " : "") + R"({"name": "C)" + std::to_string(i) +
                       R"(", "components": [{"type": "AudioChannel", "clip": "tone",
                           "playOnAwake": true}]})";
        loadScene(R"({"objects": [)" + objects + "]}");
    }

    float renderPeak(mb::LiveMix& mix) {
        std::vector<float> block(2 * 480);
        mix.render(block.data(), 480);
        float p = 0;
        for (float s : block) p = std::max(p, std::fabs(s));
        return p;
    }

    mb::ClipAudio tone;
};

// The main thread hands what changed over after each frame; what does not fit in the ring waits
// for the next frame instead of blocking.
TEST_F(LiveMixTest, TheAudioThreadPlaysWhatTheMainThreadHandedOver) {
    channels(1);
    mb::LiveMix mix([this](const std::string&) { return &tone; });
    EXPECT_EQ(renderPeak(mix), 0) << "nothing handed over yet";
    frames(1);
    mix.afterFrame(*engine);
    EXPECT_GT(renderPeak(mix), 0);
    object("C0").getComponent<mb::AudioChannel>()->stop();
    frames(1);
    mix.afterFrame(*engine);
    // This block takes in the stop and carries the fade, so its peak is not judged; the next one
    // must be silent.
    renderPeak(mix);
    EXPECT_EQ(renderPeak(mix), 0) << "faded out within the first block";
}

TEST_F(LiveMixTest, CommandsBeyondTheRingWaitForTheNextFrame) {
    const int many = static_cast<int>(mb::LiveMix::kRingCapacity) + 50;
    channels(many);
    mb::LiveMix mix([this](const std::string&) { return &tone; });
    frames(1);
    mix.afterFrame(*engine);
    // One cap command and capacity + 50 starts, less capacity places in the ring, leave 51.
    EXPECT_EQ(mix.backlog(), 51u) << "the cap and every channel's start, less the ring's room";
    // Rendering empties the ring, which makes room for the 51 left over.
    renderPeak(mix);
    frames(1);
    mix.afterFrame(*engine);
    EXPECT_EQ(mix.backlog(), 0u);
}

TEST(SdlAudioOutput, OpensWithABufferOfAtMostTenMilliseconds) {
    // SDL's dummy driver: a device that takes the sound and plays it nowhere.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mb::LiveMix mix([](const std::string&) { return nullptr; });
    mb::SdlAudioOutput out;
    const mb::Status started = out.start(mix);
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE(out.playing());
    EXPECT_GT(out.bufferSeconds(), 0);
    EXPECT_LE(out.bufferSeconds(), 0.010);
    out.stop();
    EXPECT_FALSE(out.playing());
}

}  // namespace
