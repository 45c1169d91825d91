/*
 * Drives the audio channel and the particle emitter through an engine whose clock moves only when
 * a test calls frames() or seconds(). The helpers speaker() and emitter() each make an engine,
 * load a scene of one object and return its component, and the tests drop an earlier reference
 * once they call a helper again. The last test needs no engine and checks the limits of an image's
 * fill amount.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/AudioChannel.h"
#include "host/components/ParticleEmitter.h"
#include "host/components/UiImage.h"

namespace {

class AudioParticleTest : public EngineTest {
protected:
    // A one-second clip on a 60-frames-a-second clock.
    mb::AudioChannel& speaker(bool loop = false, bool playOnAwake = false, double fps = 60) {
        // The engine comes first because the clip length is stored in it, and the length is set
        // before the scene loads because a channel with playOnAwake starts without a further call.
        makeEngine(fps);
        engine->setClipLength("song", 1.0);
        loadScene(std::string(R"({"objects": [{"name": "Speaker", "components": [
          {"type": "AudioChannel", "clip": "song", "loop": )") +
                  (loop ? "true" : "false") + R"(, "playOnAwake": )" +
                  (playOnAwake ? "true" : "false") + "}]}]}");
        return *object("Speaker").getComponent<mb::AudioChannel>();
    }
    mb::ParticleEmitter& emitter(bool loop) {
        makeEngine();
        loadScene(std::string(R"({"objects": [{"name": "Sparkles", "components": [
          {"type": "ParticleEmitter", "duration": 0.5, "loop": )") +
                  (loop ? "true" : "false") + "}]}]}");
        return *object("Sparkles").getComponent<mb::ParticleEmitter>();
    }
};

TEST_F(AudioParticleTest, PlayResumesAPausedChannelAndRestartsAPlayingOne) {
    mb::AudioChannel& a = speaker();
    EXPECT_FALSE(a.isPlaying());
    a.play();
    // At the default 60 frames a second this is 30 frames, hence the small tolerance on the summed
    // position.
    seconds(0.5);
    EXPECT_NEAR(a.position(), 0.5, 1e-9);
    a.pause();
    EXPECT_TRUE(a.isPaused());
    EXPECT_FALSE(a.isPlaying());
    seconds(0.25);
    EXPECT_NEAR(a.position(), 0.5, 1e-9) << "a paused channel stands still";
    a.play();
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FALSE(a.isPaused());
    seconds(0.25);
    // 0.5 before the pause plus 0.25 after it: the quarter second spent paused adds nothing.
    EXPECT_NEAR(a.position(), 0.75, 1e-9) << "resumed where it paused";
    a.play();
    EXPECT_EQ(a.position(), 0) << "restarted";
    seconds(0.25);
    a.stop();
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(a.position(), 0);
    a.pause();
    EXPECT_FALSE(a.isPaused()) << "only a playing channel pauses";
}

TEST_F(AudioParticleTest, AnotherClipStartsFromItsBeginningAndTheDumpShowsTheState) {
    mb::AudioChannel& a = speaker();
    engine->setClipLength("other", 2.0);
    // Joins the dumped state and position into one string. std::to_string writes six decimals,
    // which hides the tiny rounding error of adding up frame times, so the exact comparisons below
    // hold.
    auto state = [&] {
        mb::Data d = mb::Data::Object{};
        a.dumpState(d);
        return d.find("state")->asString() + " " + std::to_string(d.find("position")->asNumber());
    };
    EXPECT_EQ(state(), "stopped 0.000000");
    a.play();
    seconds(0.5);
    EXPECT_EQ(state(), "playing 0.500000");
    a.pause();
    EXPECT_EQ(state(), "paused 0.500000");
    a.setClip({"other"});
    EXPECT_EQ(state(), "stopped 0.000000");
    a.play();
    // 1.5 seconds lies past the end of "song" and before the end of "other", so a channel still
    // using the old length would have stopped.
    seconds(1.5);
    EXPECT_TRUE(a.isPlaying()) << "the new clip's length counts";
    EXPECT_EQ(a.clip.name, "other");
}

TEST_F(AudioParticleTest, ChannelStopsAtTheClipEndInRealTime) {
    for (const int fps : {60, 30}) {
        SCOPED_TRACE(fps);
        mb::AudioChannel& a = speaker(false, true, fps);
        EXPECT_TRUE(a.isPlaying()) << "plays on awake";
        // With the time scale at zero scaled time stands still, so the channel can reach its end
        // only by counting real time.
        engine->setTimeScale(0);
        // At 60 frames a second this is 59/60 of a second, one frame short of the clip's end.
        frames(fps - 1);
        EXPECT_TRUE(a.isPlaying());
        frames(1);
        EXPECT_FALSE(a.isPlaying()) << "stopped on the frame that reaches one second";
        EXPECT_EQ(a.position(), 0);
    }
}

TEST_F(AudioParticleTest, LoopingChannelWrapsAround) {
    mb::AudioChannel& a = speaker(true);
    a.play();
    // Two whole rounds of the one-second clip and a quarter of the third: 2.25 - 2 = 0.25.
    seconds(2.25);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_NEAR(a.position(), 0.25, 1e-6);
}

TEST_F(AudioParticleTest, EmitterPlaysStopsAndEndsAfterItsDuration) {
    mb::ParticleEmitter& once = emitter(false);
    once.play();
    EXPECT_TRUE(once.isPlaying());
    seconds(0.25);
    // Had this call restarted the emitter, it would run until 0.75 seconds and still be playing at
    // the check after the next quarter second.
    once.play();
    EXPECT_EQ(once.timesPlayed(), 1) << "play while playing does not restart";
    seconds(0.25);
    EXPECT_FALSE(once.isPlaying()) << "ended after half a second";
    once.play();
    EXPECT_TRUE(once.isPlaying());
    once.stop();
    EXPECT_FALSE(once.isPlaying());

    mb::ParticleEmitter& looping = emitter(true);
    looping.play();
    // Six times the duration of 0.5, so an emitter that ignored its loop flag would have ended
    // long before.
    seconds(3);
    EXPECT_TRUE(looping.isPlaying());
    looping.stop();
    EXPECT_FALSE(looping.isPlaying());
}

TEST_F(AudioParticleTest, FillAmountIsKeptWithinZeroAndOne) {
    mb::UiImage image;
    // The pairs take both limits themselves, a value on either side of them and one in between
    // that must pass unchanged.
    for (const auto& [given, kept] :
         std::vector<std::pair<float, float>>{{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {7, 1}}) {
        image.setFillAmount(given);
        EXPECT_FLOAT_EQ(image.fillAmount(), kept) << given;
    }
}

}  // namespace
