/*
 * Drives the mixer block by block and judges it by the samples it renders, then checks the ring
 * that hands items from one thread to another. Small helpers build stereo clips and commands;
 * mixBlocks feeds the commands in at chosen blocks and collects the whole output, which
 * biggestJump and peak reduce to a single number. A click shows up as a large step between frames,
 * a broken limiter as a peak over the cap, and a voice that outlives its clip as sound where
 * silence is due.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/ClipAudio.h"
#include "host/audio/CommandRing.h"
#include "host/audio/Mixer.h"

namespace {

using Kind = mb::MixerCommand::Kind;
constexpr std::size_t kBlock = 480;  // 10 ms

// A clip of constant full-scale sound: any jump in the mix comes from the mixer.
mb::ClipAudio steady(double seconds, float level = 1.0f) {
    mb::ClipAudio clip;
    clip.samples.assign(static_cast<std::size_t>(mb::framesIn(seconds)) * 2, level);
    // Without this the clip would leap from silence to `level` and back at its ends, and
    // biggestJump would measure the clip instead of the mixer.
    mb::fadeEdges(clip);
    return clip;
}

// Needs no fadeEdges: a sine starts at zero, and the lengths used here hold whole periods (440 Hz
// over 0.5 s makes 220), so it also ends close to zero.
mb::ClipAudio sine(double seconds, double hertz) {
    mb::ClipAudio clip;
    const auto frames = static_cast<std::size_t>(mb::framesIn(seconds));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto s = static_cast<float>(
            std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / mb::kSampleRate));
        clip.samples.push_back(s);
        clip.samples.push_back(s);
    }
    return clip;
}

// The command keeps the clip's address, not its samples, so the clip must outlive the mixing; a
// temporary passed here would dangle.
mb::MixerCommand play(std::uint32_t channel, const mb::ClipAudio& clip, std::size_t from = 0,
                      float volume = 1, bool loop = false) {
    mb::MixerCommand c{Kind::Play, channel, &clip};
    c.from = from;
    c.volume = volume;
    c.loop = loop;
    return c;
}

// For commands that name no clip. With Kind::Cap the `volume` argument carries the new cap and the
// channel is left at 0.
mb::MixerCommand command(Kind kind, std::uint32_t channel = 0, float volume = 1) {
    mb::MixerCommand c{kind, channel};
    c.volume = volume;
    return c;
}

// Renders `blocks` blocks of 10 ms, applying each command before its block.
std::vector<float> mixBlocks(mb::Mixer& mixer, std::size_t blocks,
                             const std::vector<std::pair<std::size_t, mb::MixerCommand>>& at) {
    std::vector<float> out(blocks * kBlock * 2);
    for (std::size_t b = 0; b < blocks; ++b) {
        // The list is scanned in full for each block, so it need not be sorted, but commands for
        // the same block take effect in list order. One whose block is `blocks` or later is never
        // applied.
        for (const auto& [block, c] : at)
            if (block == b) mixer.apply(c);
        mixer.render(out.data() + b * kBlock * 2, kBlock);
    }
    return out;
}

// Samples alternate left and right, so a sample is compared with the one two places back, in the
// same channel. The first left sample counts as a step up from silence. `s` must not be empty.
float biggestJump(const std::vector<float>& s) {
    float jump = std::fabs(s[0]);
    for (std::size_t i = 2; i < s.size(); ++i) jump = std::max(jump, std::fabs(s[i] - s[i - 2]));
    return jump;
}

// The default end is SIZE_MAX, which wraps to SIZE_MAX - 1 when doubled and is still far beyond
// the buffer, so s.size() wins. A range past the end gives 0. A NaN is skipped, because std::max
// keeps `p` when the comparison is false.
float peak(const std::vector<float>& s, std::size_t fromFrame = 0, std::size_t toFrame = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = fromFrame * 2; i < std::min(s.size(), toFrame * 2); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

// The largest step between two frames while fading at full scale under the cap: twice a fade's
// step where the clip's own fade-in meets the mixer's. Without fades a start jumps by the cap.
constexpr float kFadeJump = 2 * mb::Mixer::kDefaultCap / mb::kFadeFrames * 1.01f;

TEST(Mixer, StartsStopsPausesAndRestartsWithoutAJump) {
    const mb::ClipAudio clip = steady(1.0);
    struct Case {
        std::string what;
        std::vector<std::pair<std::size_t, mb::MixerCommand>> commands;
        // The first block that must be wholly silent. A full clip is 100 blocks, so a restart at
        // block 30 ends at 130; a resume at block 40 from frame 9600 (20 blocks in) has 80 left
        // and ends at 120.
        std::size_t silentFromBlock;
    };
    const Case cases[] = {
        {"start, play to the end", {{0, play(1, clip)}}, 100},
        {"start, stop", {{0, play(1, clip)}, {20, command(Kind::Stop, 1)}}, 21},
        {"start in the middle (a resume)", {{5, play(1, clip, 24000)}}, 55},
        {"restart while playing", {{0, play(1, clip)}, {30, play(1, clip)}}, 130},
        {"pause, resume",
         {{0, play(1, clip)}, {20, command(Kind::Stop, 1)}, {40, play(1, clip, 9600)}},
         120},
        {"volume down and up",
         {{0, play(1, clip)}, {20, command(Kind::Set, 1, 0.1f)}, {30, command(Kind::Set, 1, 1)}},
         100},
        {"cap lowered while playing", {{0, play(1, clip)}, {20, command(Kind::Cap, 0, 0.1f)}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mb::Mixer mixer;
        const auto out = mixBlocks(mixer, 150, c.commands);
        EXPECT_LE(biggestJump(out), kFadeJump);
        EXPECT_NEAR(peak(out), mb::Mixer::kDefaultCap, 1e-4) << "it was heard at full level";
        // Sound in the last block before the silence proves the clip did not end early; without it
        // a mixer that stopped too soon would pass the next check.
        EXPECT_GT(peak(out, (c.silentFromBlock - 1) * kBlock, c.silentFromBlock * kBlock), 0);
        EXPECT_EQ(peak(out, c.silentFromBlock * kBlock), 0);
    }
}

TEST(Mixer, PlaysFromTheGivenFrameAndStopsAtTheClipEnd) {
    // A ramp: the level says where in the clip the mix is.
    mb::ClipAudio ramp;
    for (int i = 0; i < mb::kSampleRate; ++i) {
        ramp.samples.push_back(static_cast<float>(i) / mb::kSampleRate);
        ramp.samples.push_back(0);
    }
    // A cap of 1 leaves the ramp, which stays below 1, unscaled, so a sample's level can be read
    // as a clip position.
    mb::Mixer mixer(1.0f);
    const auto out = mixBlocks(mixer, 60, {{0, play(1, ramp, 24000)}});
    // Past the fade-in, frame f of the mix is frame 24000 + f of the clip.
    EXPECT_FLOAT_EQ(out[2 * 1000], 25000.0f / mb::kSampleRate);
    // Mix frame 23999 is clip frame 47999, the last one, at about 0.99998: the mixer adds no fade
    // of its own at a clip's natural end.
    EXPECT_GT(out[2 * 23999], 0.99f);
    EXPECT_EQ(peak(out, 24000), 0) << "silent after the clip's end";
    EXPECT_EQ(mixer.voicesSounding(), 0u);

    mb::Mixer looping(1.0f);
    const auto looped = mixBlocks(looping, 60, {{0, play(1, ramp, 24000, 1, true)}});
    // From frame 24000 the clip has 24000 frames left, so mix frame 25000 is frame 1000 of the
    // second pass, about 0.0208.
    EXPECT_FLOAT_EQ(looped[2 * 25000], 1000.0f / mb::kSampleRate) << "a loop starts over";
}

TEST(Mixer, SixLoudSoundsAtOnceNeverExceedTheCap) {
    std::vector<mb::ClipAudio> clips;
    // All the clips are added before any command takes an address, since a growing vector may move
    // its elements.
    for (int i = 0; i < 6; ++i) clips.push_back(sine(1.0, 110.0 * (i + 1)));
    for (const float cap : {mb::Mixer::kDefaultCap, 0.2f, 1.0f}) {
        SCOPED_TRACE(cap);
        mb::Mixer mixer(cap);
        std::vector<std::pair<std::size_t, mb::MixerCommand>> commands;
        // The starts lie one block apart, so the limiter has to cope with a sum that grows while
        // it is already working.
        for (std::uint32_t i = 0; i < 6; ++i) commands.push_back({i, play(i, clips[i])});
        const auto out = mixBlocks(mixer, 100, commands);
        EXPECT_LE(peak(out), cap);
        EXPECT_GT(peak(out), 0.9f * cap) << "still loud";
        EXPECT_LE(biggestJump(out), cap * 0.25f) << "limited, not clipped into steps";
    }
}

TEST(Mixer, TheSameCommandsGiveTheSameSamples) {
    const mb::ClipAudio a = sine(0.5, 440), b = steady(0.3, 0.5f);
    const std::vector<std::pair<std::size_t, mb::MixerCommand>> commands = {
        {0, play(1, a)},
        {3, play(2, b, 0, 0.5f)},
        {7, command(Kind::Stop, 1)},
        {9, play(1, a, 100)}};
    mb::Mixer first, second;
    // Exact equality, with no tolerance: the output may depend only on the commands and the clips.
    EXPECT_EQ(mixBlocks(first, 50, commands), mixBlocks(second, 50, commands));
}

TEST(Mixer, AClipWithoutSoundOrAFullMixerIsSilentNotAFault) {
    mb::Mixer mixer;
    const auto silent = mixBlocks(mixer, 5, {{0, command(Kind::Play, 1)}});
    EXPECT_EQ(peak(silent), 0);

    const mb::ClipAudio clip = steady(1.0, 0.01f);
    std::vector<std::pair<std::size_t, mb::MixerCommand>> many;
    // Distinct channels, so no play replaces another. The clip lasts far longer than the two
    // blocks mixed, so no voice ends before the count, and the ten plays beyond the limit must add
    // none.
    for (std::uint32_t i = 0; i < mb::Mixer::kMaxVoices + 10; ++i)
        many.push_back({0, play(i, clip)});
    mixBlocks(mixer, 2, many);
    EXPECT_EQ(mixer.voicesSounding(), mb::Mixer::kMaxVoices);
}

// A NaN or an infinity in a clip (a poisoned cache file, or one changed while it plays) or in a
// volume never reaches the output: every sample stays finite and within the cap, and a clip
// played next is heard at full level at once, the limiter untouched.
TEST(Mixer, NonFiniteSoundsOrVolumesComeOutAsSilenceAndTheMixGoesOn) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // A clip of a single frame, with no fade applied, so the bad value reaches the mixer as it is.
    const auto frame = [](float left, float right) {
        mb::ClipAudio clip;
        clip.samples = {left, right};
        return clip;
    };
    const mb::ClipAudio nan = frame(kNaN, 0), inf = frame(kInf, 0), minusInf = frame(0, -kInf);
    const mb::ClipAudio quiet = steady(0.01, 0.1f), next = steady(1.0);
    struct Case {
        std::string what;
        std::vector<std::pair<std::size_t, mb::MixerCommand>> commands;
    };
    const Case cases[] = {
        {"a NaN", {{0, play(1, nan)}}},
        {"an infinity", {{0, play(1, inf)}}},
        {"minus infinity on the right", {{0, play(1, minusInf)}}},
        {"a NaN volume", {{0, play(1, quiet, 0, kNaN)}, {0, command(Kind::Set, 1, kNaN)}}},
        {"a NaN cap, then the cap again",
         {{0, play(1, quiet)}, {0, command(Kind::Cap, 0, kNaN)}, {1, command(Kind::Cap, 0, 0.4f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mb::Mixer mixer;
        auto commands = c.commands;
        // Added last, so in the cap case the cap set in block 1 is back in place before this clip
        // starts.
        commands.push_back({1, play(3, next)});
        const auto out = mixBlocks(mixer, 20, commands);
        // Counted separately because peak passes over NaN and would report a clean level.
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](float s) { return !std::isfinite(s); }),
                  0);
        EXPECT_LE(peak(out), mb::Mixer::kDefaultCap);
        // Measured from block 3, two blocks after the clip's start, when its fade-in is over.
        EXPECT_NEAR(peak(out, 3 * kBlock), mb::Mixer::kDefaultCap, 1e-4) << "heard at full level";
    }
}

TEST(CommandRing, HandsItemsOverInOrderAndSaysWhenFull) {
    mb::CommandRing<int, 4> ring;
    // All four slots are usable; none is kept free to tell full from empty.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.push(i));
    EXPECT_FALSE(ring.push(4)) << "full";
    int v = -1;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ring.pop(v));
        EXPECT_EQ(v, i);
    }
    EXPECT_FALSE(ring.pop(v)) << "empty";

    // One thread to another: every item arrives once, in order.
    mb::CommandRing<int, 64> shared;
    // Far more items than the 64 slots, so the ring wraps over 1500 times and both the full and
    // the empty case can come up.
    constexpr int kItems = 100000;
    // The index moves on only when the push succeeds, so a full ring means another try and not a
    // lost item.
    std::thread producer([&] {
        for (int i = 0; i < kItems;)
            if (shared.push(i)) ++i;
    });
    int expected = 0;
    while (expected < kItems) {
        if (shared.pop(v)) {
            ASSERT_EQ(v, expected++);
        }
    }
    producer.join();
}

}  // namespace
