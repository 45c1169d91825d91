/*
 * Plays a clip of known shape through the engine's channels, records the mix to a WAV file and
 * checks single samples against the place in the clip they should come from. A test calls start,
 * drives the channels and frames, then calls finish, which closes the file before reading it back.
 * As the ramp rises steadily, a sample's level gives both its clip position and its volume. The
 * last test records nothing and compares the lengths of the real clips with those the engine
 * gives.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/audio/ChannelFeed.h"
#include "host/audio/ClipBank.h"
#include "host/audio/MixRecorder.h"
#include "host/audio/WavFile.h"
#include "host/components/AudioChannel.h"

namespace {

constexpr float kCap = mb::kDefaultVolumeCapPercent / 100.0f;
// Engine frames and samples convert through this: 30 frames are 24000 samples, or half a second at
// 48000 a second.
constexpr std::size_t kFrame = 800;  // a frame at 60 a second

// The engine's channels mixed frame by frame into a WAV file, read back once the run is over.
class SoundFeedTest : public EngineTest {
protected:
    SoundFeedTest() {
        // A two-second rising ramp: the level tells where in the clip the mix is.
        for (int i = 0; i < 2 * mb::kSampleRate; ++i) {
            // Left and right are interleaved. The left goes from 0 to just under 1 over 96000
            // samples, so sample 48000 is 0.5; the right stays constant and finish drops it.
            ramp.samples.push_back(static_cast<float>(i) / (2 * mb::kSampleRate));
            ramp.samples.push_back(0.5f);
        }
    }

    void start(const std::string& channels) {
        makeEngine();
        // The engine is told the same two seconds that the ramp's samples last, so the host's end
        // of the clip and the end of the data coincide.
        engine->setClipLength("ramp", 2.0);
        loadScene(R"({"objects": [)" + channels + "]}");
        // emplace replaces the recorder of an earlier start, so a test may call start in a loop.
        // The file is opened before the hook is added, ready for the first frame.
        recorder.emplace(
            [this](const std::string& name) { return name == "ramp" ? &ramp : nullptr; });
        ASSERT_TRUE(recorder->open(data.path() / "mix.wav"));
        engine->addFrameBoundaryHook([this](double) { recorder->afterFrame(*engine); });
    }

    // The left side of the whole mix.
    std::vector<float> finish() {
        EXPECT_TRUE(recorder->finish());
        mb::ClipAudio mix;
        EXPECT_EQ(mb::readWav(data.path() / "mix.wav", mix), "");
        std::vector<float> left;
        for (std::size_t i = 0; i < mix.frames(); ++i) left.push_back(mix.samples[2 * i]);
        return left;
    }

    mb::AudioChannel& channel(const std::string& name) {
        return *object(name).getComponent<mb::AudioChannel>();
    }

    // The mix's level where frame `clipFrame` of the ramp sounds alone at full volume.
    static float rampAt(std::size_t clipFrame) {
        // For example, clip frame 48000 is half of 96000 and gives kCap / 2.
        return kCap * static_cast<float>(clipFrame) / (2 * mb::kSampleRate);
    }

    // Declared before the recorder, which is given a pointer to it, so it is destroyed after the
    // recorder.
    mb::ClipAudio ramp;
    std::optional<mb::MixRecorder> recorder;
};

const char* kSpeaker = R"({"name": "Speaker", "components": [{"type": "AudioChannel",
                           "clip": "ramp"}]})";

TEST_F(SoundFeedTest, TheMixPlaysPausesResumesAndStopsWithTheChannel) {
    start(kSpeaker);
    mb::AudioChannel& a = channel("Speaker");
    a.play();
    frames(30);  // 0.5 s
    a.pause();
    frames(30);
    // After a pause, play goes on from the old position. The 30 paused frames used up none of the
    // clip, so from here mix sample i holds clip sample i - 30 * kFrame: 48000 holds 24000.
    a.play();
    frames(30);
    a.stop();
    frames(30);
    const auto mix = finish();
    // Four stretches of 30 frames, plus the fade that finish adds. The samples indexed below rely
    // on this length.
    ASSERT_EQ(mix.size(), 120 * kFrame + mb::kFadeFrames) << "the run, then the last fade";

    EXPECT_FLOAT_EQ(mix[12000], rampAt(12000)) << "playing from its start";
    // The pause comes with frame 31: a fade, then silence.
    EXPECT_GT(mix[30 * kFrame + 100], 0);
    // The check starts kFadeFrames late because the fade out is still sounding until then.
    for (std::size_t i = 30 * kFrame + mb::kFadeFrames; i < 60 * kFrame; ++i)
        ASSERT_EQ(mix[i], 0) << "paused, at frame " << i;
    // Resumed with frame 61, from where it paused.
    for (std::size_t i = 60 * kFrame + mb::kFadeFrames; i < 90 * kFrame; ++i)
        ASSERT_FLOAT_EQ(mix[i], rampAt(i - 30 * kFrame)) << "at frame " << i;
    for (std::size_t i = 90 * kFrame + mb::kFadeFrames; i < mix.size(); ++i)
        ASSERT_EQ(mix[i], 0) << "stopped, at frame " << i;
}

TEST_F(SoundFeedTest, ARestartStartsOverAndAClipEndsWhenTheHostSaysItDoes) {
    start(kSpeaker);
    mb::AudioChannel& a = channel("Speaker");
    a.play();
    frames(30);
    // Called while the channel is playing, play goes back to the start, unlike the resume after a
    // pause.
    a.play();  // over again
    // The restarted clip needs 120 of these frames and so ends at frame 150 of the run; the other
    // 30 have to be silent.
    frames(150);
    const auto mix = finish();
    EXPECT_FLOAT_EQ(mix[30 * kFrame + 1000], rampAt(1000)) << "started over";
    // The clip's two seconds end with the frame on which the host stops the channel.
    EXPECT_FALSE(a.isPlaying());
    EXPECT_GT(mix[150 * kFrame - 1], 0);
    // No allowance for a fade here: the clip has run out, so the very first sample after its end
    // is already zero.
    for (std::size_t i = 150 * kFrame; i < mix.size(); ++i) ASSERT_EQ(mix[i], 0) << i;
}

TEST_F(SoundFeedTest, HiddenOrRemovedChannelsFallSilentAndAShownOneGoesOnWhereItStood) {
    start(std::string(kSpeaker) + R"(, {"name": "Radio", "components": [{"type": "AudioChannel",
                                       "clip": "ramp", "volume": 0.5}]})");
    channel("Speaker").play();
    frames(30);
    object("Speaker").setActive(false);
    frames(30);
    object("Speaker").setActive(true);
    frames(30);
    channel("Radio").play();
    frames(10);
    // Loading another scene takes both channels away while they are still sounding, at frame 100.
    loadScene(R"({"objects": []})", "Empty");
    frames(20);
    const auto mix = finish();
    for (std::size_t i = 30 * kFrame + mb::kFadeFrames; i < 60 * kFrame; ++i)
        ASSERT_EQ(mix[i], 0) << "hidden, at frame " << i;
    // Thirty frames were heard before hiding, so sample 1000 after showing is clip sample 30 *
    // kFrame + 1000. Had the clip run on while hidden, it would be 60 * kFrame + 1000.
    EXPECT_FLOAT_EQ(mix[60 * kFrame + 1000], rampAt(30 * kFrame + 1000))
        << "shown again: the host kept its position while hidden";
    // Speaker has sounded for 60 frames in all by now, while Radio is 1000 samples into its clip
    // at half volume.
    EXPECT_FLOAT_EQ(mix[90 * kFrame + 1000], rampAt(60 * kFrame + 1000) + rampAt(1000) / 2)
        << "two channels add up, each at its volume";
    for (std::size_t i = 100 * kFrame + mb::kFadeFrames; i < mix.size(); ++i)
        ASSERT_EQ(mix[i], 0) << "the scene went away, at frame " << i;
}

TEST_F(SoundFeedTest, TheVolumeCapComesFromTheStoredSettings) {
    // Percentages outside 0 to 100 are held to the nearer end: 250 acts as 100 and -3 as 0.
    const std::pair<int, float> cases[] = {{20, 0.2f}, {100, 1.0f}, {250, 1.0f}, {-3, 0.0f}};
    for (const auto& [percent, cap] : cases) {
        SCOPED_TRACE(percent);
        start(kSpeaker);
        engine->settings().setInt(mb::kVolumeCapSetting, percent);
        channel("Speaker").play();
        frames(60);
        const auto mix = finish();
        // rampAt has the default cap built in, so the level is worked out here: sample 40000 of
        // 96000 is about 0.417, which a cap of 0.2 brings to 0.083.
        EXPECT_FLOAT_EQ(mix[50 * kFrame], cap * (50.0f * kFrame) / (2 * mb::kSampleRate));
    }
}

// Every clip of the assets has its sound, exactly as long as the host plays the clip.
TEST_F(SoundFeedTest, EveryClipOfTheAssetsSoundsForTheLengthTheHostGivesIt) {
    makeEngine();
    const auto loaded = mb::loadClipCatalogue(engine->assetsDir() / "clips");
    ASSERT_TRUE(loaded) << loaded.error();
    const mb::ClipSources& catalogue = *loaded;
    mb::ClipBankOptions options;
    options.cacheDir = MUSICBOX_TEST_CACHE;
    std::vector<std::string> messages;
    const mb::ClipBank bank = mb::ClipBank::load(
        catalogue, options, [&](const std::string& m) { messages.push_back(m); });
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Keeps the loop below from passing on an empty or nearly empty catalogue.
    ASSERT_GT(catalogue.size(), 30u);
    for (const auto& [name, source] : catalogue) {
        const mb::ClipAudio* audio = bank.find(name);
        ASSERT_NE(audio, nullptr) << name;
        EXPECT_EQ(audio->frames(),
                  static_cast<std::size_t>(mb::framesIn(*engine->clipLength(name))))
            << name;
    }
}

}  // namespace
