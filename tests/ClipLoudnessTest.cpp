#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "host/audio/ClipBank.h"
#include "host/audio/ClipCache.h"
#include "host/audio/ClipTrim.h"
#include "host/audio/LoudnessMeter.h"
#include "host/core/ClipCatalogue.h"

namespace {

const std::filesystem::path kClips = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets/clips";

// A stereo tone of that amplitude and length, after `silence` seconds of near silence (noise
// 45 dB under it, as the recordings' quiet starts hold).
mb::ClipAudio tone(float amplitude, double seconds, double silence = 0) {
    mb::ClipAudio audio;
    const auto quiet = static_cast<std::size_t>(mb::framesIn(silence));
    const auto frames = quiet + static_cast<std::size_t>(mb::framesIn(seconds));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / mb::kSampleRate;
        const float s =
            i < quiet
                ? amplitude * 0.0056f * static_cast<float>(std::sin(2 * std::numbers::pi * 97 * t))
                : amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t));
        audio.samples.push_back(s);
        audio.samples.push_back(s);
    }
    return audio;
}

float peak(const mb::ClipAudio& a) {
    float p = 0;
    for (float s : a.view()) p = std::max(p, std::fabs(s));
    return p;
}

double lufs(const mb::ClipAudio& a) {
    return mb::loudnessOf(a.data(), a.frames());
}

// Levelled in memory and a piece at a time into a file, a clip comes to the target loudness within
// 0.5 LU, loud or quiet, long or shorter than EBU R128's 400 ms block; one too sharp to reach it
// stops at the peak instead.
TEST(ClipLevelling, AClipComesToTheTargetLoudnessUnlessItsPeakWouldPassTheLimit) {
    struct Case {
        std::string what;
        mb::ClipAudio audio;
        bool peakLimited;
    };
    mb::ClipAudio spike(tone(0.001f, 1.0));
    spike.samples[1000] = spike.samples[1001] = 0.5f;
    const Case cases[] = {
        {"a loud tone", tone(0.9f, 1.0), false},
        {"a quiet tone", tone(0.01f, 2.0), false},
        {"a click shorter than a block", tone(0.2f, 0.125), false},
        {"a faint hum with one sharp click", spike, true},
    };
    const mb::ClipLevelling levelling{mb::kClipPeak, mb::kClipLoudness};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mb::ClipAudio whole = c.audio;
        mb::level(whole, levelling);
        mb::fadeEdges(whole);
        if (c.peakLimited) {
            EXPECT_NEAR(peak(whole), mb::kClipPeak, 1e-5);
            EXPECT_LT(lufs(whole), mb::kClipLoudness - 0.5);
        } else {
            EXPECT_NEAR(lufs(whole), mb::kClipLoudness, 0.5);
            EXPECT_LE(peak(whole), mb::kClipPeak + 1e-6);
        }

        TempFolder folder;
        const mb::ClipCache cache(folder.path());
        const auto file = folder.path() / "clips" / "0123456789abcdef.wav";
        const std::size_t frames = c.audio.frames();
        ASSERT_EQ(
            cache.writeMade(file, frames, levelling,
                            [&](const mb::ClipCache::PieceSink& keep) {
                                for (std::size_t f = 0; f < frames; f += 1000)
                                    if (auto e = keep(c.audio.data() + 2 * f,
                                                      std::min<std::size_t>(1000, frames - f));
                                        !e.empty())
                                        return e;
                                return std::string();
                            }),
            "");
        const auto kept = cache.read(file, frames);
        ASSERT_TRUE(kept);
        EXPECT_NEAR(lufs(*kept), lufs(whole), 0.05) << "as loud as levelled and faded whole";
    }
}

// A recording's near silence before its onset is cut when its clip is made: it sounds within a
// few milliseconds of its start, and its kept length is what its description says.
TEST(ClipLevelling, ARecordingsLeadInIsCutAndALongOneIsCappedAndFaded) {
    mb::ClipAudio late = tone(0.5f, 1.0, 0.6);
    EXPECT_NEAR(static_cast<double>(mb::leadInFrames(late)),
                static_cast<double>(mb::framesIn(0.6) - mb::kLeadInKeptFrames),
                static_cast<double>(mb::kLeadInWindowFrames));
    mb::trimLeadIn(late);
    std::size_t first = 0;
    while (std::fabs(late.samples[2 * first]) < 0.05f) ++first;
    EXPECT_LT(static_cast<double>(first) / mb::kSampleRate, 0.025) << "within 20 dB at once";

    mb::ClipAudio atOnce = tone(0.5f, 1.0);
    EXPECT_EQ(mb::leadInFrames(atOnce), 0u) << "a sound that starts at once keeps its start";

    mb::ClipAudio cut = tone(0.5f, 2.0);
    mb::capLength(cut, static_cast<std::size_t>(mb::framesIn(1.0)));
    EXPECT_EQ(cut.frames(), static_cast<std::size_t>(mb::framesIn(1.0)));
    EXPECT_EQ(cut.samples.back(), 0) << "faded out to its end";
}

// Through the whole making: scores rendered with the soundfont and levelled by loudness, each to
// the target, a lullaby's 6 LU under it; the app's own lullabies 6 LU under its own pieces.
TEST(ClipBank, ClipsAreLevelledByLoudnessAndLullabiesSitSixUnderPlay) {
    const auto catalogue = mb::loadClipCatalogue(kClips);
    ASSERT_TRUE(catalogue) << catalogue.error();
    std::map<std::string, mb::ClipSource> clips;
    for (const char* name : {"lullaby_twinkle", "lullaby_brahms", "piano_ode_to_joy",
                             "piano_frere_jacques", "instrument_flute", "sound_cow"})
        clips.emplace(name, catalogue->at(name));
    mb::ClipBankOptions options;
    options.loudness = mb::kClipLoudness;
    std::vector<std::string> messages;
    const auto bank =
        mb::ClipBank::load(clips, options, [&](const std::string& m) { messages.push_back(m); });
    EXPECT_TRUE(messages.empty()) << messages.front();
    for (const auto& [name, clip] : clips) {
        SCOPED_TRACE(name);
        const mb::ClipAudio* audio = bank.find(name);
        ASSERT_NE(audio, nullptr);
        const double expected =
            name.rfind("lullaby_", 0) == 0 ? mb::kClipLoudness - 6 : mb::kClipLoudness;
        EXPECT_NEAR(clip.loudness, expected - mb::kClipLoudness, 1e-9);
        EXPECT_NEAR(lufs(*audio), expected, 0.5);
        EXPECT_LE(peak(*audio), mb::kClipPeak + 1e-6);
    }
    const double lullabies =
        (lufs(*bank.find("lullaby_twinkle")) + lufs(*bank.find("lullaby_brahms"))) / 2;
    const double pieces =
        (lufs(*bank.find("piano_ode_to_joy")) + lufs(*bank.find("piano_frere_jacques"))) / 2;
    EXPECT_NEAR(pieces - lullabies, 6, 0.5);
}

// A clip levelled by loudness is kept in a file of its own: the peak-levelled one of an older
// start, or one of another loudness, is never read for it.
TEST(ClipLevelling, TheLoudnessLevellingNamesItsOwnCacheFiles) {
    const mb::ClipCache cache("/cache");
    mb::Score score;
    score.notes = {{60, 1}};
    const mb::Recording recording{"a-package", "/nowhere/none.ogg", "GPL-2", 1.25};
    mb::Recording capped = recording;
    capped.maxSeconds = 1.25;
    const std::set<std::filesystem::path> names = {
        cache.fileFor(score, "/nowhere/none.sf2"),
        cache.fileFor(score, "/nowhere/none.sf2", -12.0),
        cache.fileFor(score, "/nowhere/none.sf2", -18.0),
        cache.fileFor(recording),
        cache.fileFor(recording, -12.0),
        cache.fileFor(capped, -12.0),
    };
    EXPECT_EQ(names.size(), 6u);
}

}  // namespace

namespace {

// The soundfont's woodblock sounds a faint second tick about 100 ms after its hit: the click ends
// before it, one clean tap. Once it has died 20 dB under its hit it never comes back up.
TEST(ClipBank, TheButtonsClickIsOneTap) {
    const auto catalogue = mb::loadClipCatalogue(kClips);
    ASSERT_TRUE(catalogue) << catalogue.error();
    mb::ClipBankOptions options;
    options.loudness = mb::kClipLoudness;
    const auto bank = mb::ClipBank::load({{"click", catalogue->at("click")}}, options,
                                         [](const std::string& m) { FAIL() << m; });
    const mb::ClipAudio* click = bank.find("click");
    ASSERT_NE(click, nullptr);
    const float hit = peak(*click);
    ASSERT_GT(hit, 0.1f);
    const auto samples = click->view();
    bool died = false;
    for (std::size_t f = 0; f + 240 <= click->frames(); f += 240) {
        float loudest = 0;
        for (std::size_t i = 2 * f; i < 2 * (f + 240); ++i)
            loudest = std::max(loudest, std::fabs(samples[i]));
        if (loudest < hit * 0.1f) died = true;
        EXPECT_FALSE(died && loudest > hit * 0.1f) << "a second tick " << f / 48 << " ms in";
    }
    EXPECT_TRUE(died);
}

}  // namespace
