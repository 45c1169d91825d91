#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "host/audio/ChannelFeed.h"
#include "host/audio/ClipAudio.h"
#include "host/audio/WavFile.h"

namespace {

// The runs below mix the project's own scenes and clips; the rendered clips are kept between
// tests in the build folder.
const std::string kCache = MUSICBOX_TEST_CACHE;
constexpr float kCap = mb::kDefaultVolumeCapPercent / 100.0f;
constexpr std::size_t kFrame = 800;  // one frame at 60 a second

struct Mix {
    ProgramRun run;
    std::vector<float> left;  // the two sides carry the same sound
    std::vector<float> all;
};

Mix renderRun(const TempFolder& folder, const std::string& script, const std::string& options,
              const std::string& cache = kCache) {
    const auto wav = folder.path() / "mix.wav";
    Mix mix;
    mix.run =
        runMusicBox(folder, script,
                    options + " --render-audio '" + wav.string() + "' --cache-dir '" + cache + "'");
    mb::ClipAudio audio;
    EXPECT_EQ(mb::readWav(wav, audio), "") << mix.run.err;
    mix.all = audio.samples;
    for (std::size_t i = 0; i < audio.frames(); ++i) mix.left.push_back(audio.samples[2 * i]);
    return mix;
}

// The loudest sample from one time to another, of one side or of both (interleaved).
float peak(const std::vector<float>& s, double from, double to, int sides = 1) {
    const auto a = static_cast<std::size_t>(from * mb::kSampleRate) * sides;
    const auto b = std::min(s.size(), static_cast<std::size_t>(to * mb::kSampleRate) * sides);
    float p = 0;
    for (std::size_t i = a; i < b; ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

float biggestJump(const std::vector<float>& s) {
    float jump = 0;
    for (std::size_t i = 1; i < s.size(); ++i) jump = std::max(jump, std::fabs(s[i] - s[i - 1]));
    return jump;
}

// Where the silence at the end begins.
std::size_t silentFrom(const std::vector<float>& s) {
    std::size_t i = s.size();
    while (i > 0 && s[i - 1] == 0) --i;
    return i;
}

const char* kPianoHeld = "wait 1\nhold Keyboard 3\nwait 3\n";

// Held for three seconds from the first second on, let go: the piece plays on for two seconds
// (the mode's wait before the pause), fades and is silent.
TEST(SoundRun, PianoSoundsWhileHeldIsSilentAfterThePauseNeverAboveTheCapAndNeverClicks) {
    TempFolder folder;
    const Mix mix = renderRun(folder, kPianoHeld, "--scene Piano");
    ASSERT_EQ(mix.run.exitCode, 0) << mix.run.err;
    ASSERT_EQ(mix.left.size(), 7 * 48000 + 2 * kFrame + mb::kFadeFrames) << "the run's length";

    EXPECT_EQ(peak(mix.left, 0, 1), 0) << "nothing before the keyboard is held";
    for (double t = 1.0; t < 6.0; t += 0.25)
        EXPECT_GT(peak(mix.left, t, t + 0.25), kCap / 4) << "loud at " << t << " s";
    const double pause = static_cast<double>(silentFrom(mix.left)) / mb::kSampleRate;
    EXPECT_GT(pause, 6.0);
    EXPECT_LT(pause, 6.1) << "the pause two seconds after letting go";
    EXPECT_LT(peak(mix.left, pause - 0.0001, pause), kCap / 40) << "it faded out";

    EXPECT_LE(peak(mix.all, 0, 8, 2), kCap);
    // The piano's own attacks are the steepest parts; a cut without a fade would jump by the
    // level of the sound, up to the cap.
    EXPECT_LT(biggestJump(mix.left), kCap / 8);
}

TEST(SoundRun, PianoResumesWhereItPaused) {
    TempFolder heldFolder, pausedFolder;
    const Mix held = renderRun(heldFolder, "wait 1\nhold Keyboard 7\n", "--scene Piano");
    const Mix paused =
        renderRun(pausedFolder, std::string(kPianoHeld) + "hold Keyboard 1\n", "--scene Piano");
    ASSERT_EQ(paused.run.exitCode, 0) << paused.run.err;
    // The pause and the resume fall on frame boundaries: the fade out begins with a frame, and
    // the resumed sound with another.
    const auto& p = paused.left;
    std::size_t faded = static_cast<std::size_t>(6.0 * mb::kSampleRate);
    while (p[faded] != 0) ++faded;
    std::size_t resumed = faded;
    while (p[resumed] == 0) ++resumed;
    const std::size_t pauseAt = (faded - 1) / kFrame * kFrame;
    const std::size_t resumeAt = resumed / kFrame * kFrame;
    EXPECT_NEAR(static_cast<double>(resumeAt) / mb::kSampleRate, 7.0, 0.05);
    // From then on the piece is where it was when it paused, sample for sample, past the fade.
    for (std::size_t i = mb::kFadeFrames; i < 24000; ++i)
        ASSERT_EQ(p[resumeAt + i], held.left[pauseAt + i]) << "frame " << i << " after the resume";
}

// Six animals tapped one after another: each tap takes over from the last (the scene's channels
// play one at a time), so the mix holds the last animal alone; a mode switch then silences it.
// Four instruments tapped together still sound at once, and the limiter holds them at the cap.
TEST(
    SoundRun,
    SixAnimalsTakeOverFromEachOtherFourInstrumentsStayUnderTheCapAndAModeSwitchSilencesEveryChannel) {
    TempFolder folder;
    const Mix mix = renderRun(folder,
                              "wait 1\nclick Sound_0\nclick Sound_1\nclick Sound_2\nclick Sound_3\n"
                              "click Sound_4\nclick Sound_5\nwait 0.3\nclick 1\nwait 1\n",
                              "--scene Sounds");
    ASSERT_EQ(mix.run.exitCode, 0) << mix.run.err;
    EXPECT_LE(peak(mix.all, 0, 3, 2), kCap) << "never above the cap";
    EXPECT_GT(peak(mix.all, 1.2, 1.5, 2), 0) << "the last animal sounds";
    // The switch's own click, then nothing.
    EXPECT_GT(peak(mix.left, 1.5, 1.6), 0);
    EXPECT_EQ(peak(mix.all, 1.8, 3, 2), 0);

    TempFolder instrumentsFolder;
    const Mix four = renderRun(instrumentsFolder,
                               "wait 1\nclick Instrument_0\nclick Instrument_1\n"
                               "click Instrument_2\nclick Instrument_3\nwait 1\n",
                               "--scene Instruments");
    ASSERT_EQ(four.run.exitCode, 0) << four.run.err;
    EXPECT_LE(peak(four.all, 0, 2, 2), kCap) << "never above the cap";
    EXPECT_GT(peak(four.all, 1.1, 1.6, 2), 0.9f * kCap)
        << "all four: the limiter holds them at the cap";
}

TEST(SoundRun, TheSameScriptGivesTheSameFileWithOrWithoutTheCache) {
    TempFolder a, b, c;
    const auto cold = a.path() / "cache";
    const Mix first = renderRun(a, kPianoHeld, "--scene Piano", cold.string());
    const Mix warm = renderRun(b, kPianoHeld, "--scene Piano", cold.string());
    const Mix other = renderRun(c, kPianoHeld, "--scene Piano", (c.path() / "cache").string());
    ASSERT_FALSE(first.all.empty());
    const std::string file = readText(a.path() / "mix.wav");
    EXPECT_TRUE(file == readText(b.path() / "mix.wav")) << "from the cache";
    EXPECT_TRUE(file == readText(c.path() / "mix.wav")) << "rendered again";
    EXPECT_FALSE(std::filesystem::exists(a.path() / "data" / "clips")) << "never the data folder";
}

// A clip whose file is missing is named once on standard error and plays as silence; the run
// goes on. A file that cannot be written stops the run before it starts.
TEST(SoundRun, AMissingSoundIsNamedOnceAndTheAppGoesOn) {
    TempFolder folder;
    const auto assets = folder.path() / "assets";
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "clips");
    folder.write("assets/scenes/scenes.json", R"({"scenes": ["Barn"]})");
    folder.write("assets/scenes/Barn.json", R"({"objects": [
        {"name": "Cow", "components": [{"type": "AudioChannel", "clip": "moo", "playOnAwake": true}]},
        {"name": "Bell", "components": [{"type": "AudioChannel", "clip": "ding", "playOnAwake": true}]}]})");
    const auto missing = folder.path() / "no-such-cow.ogg";
    folder.write("assets/clips/moo.json", R"({"what": "a cow", "recording": {"package": "cows",
        "file": "no-such-cow.ogg", "licence": "GPL-2", "seconds": 1.5}})");
    folder.write("assets/clips/ding.json",
                 R"({"what": "a bell", "score": {"program": 14, "tempo": 120, "notes": "C6"}})");
    const Mix mix = renderRun(
        folder, "wait 1\nexpect-scene Barn\n",
        "--assets '" + assets.string() + "' --recordings '" + folder.path().string() + "'");
    ASSERT_EQ(mix.run.exitCode, 0) << mix.run.err;
    EXPECT_EQ(mix.run.err, "sound clip \"moo\": " + missing.string() +
                               ": System error : No such file or directory. (cows installs it); "
                               "it plays as silence\n");
    EXPECT_GT(peak(mix.left, 0, 0.5), 0.1f) << "the bell rings";
    EXPECT_EQ(peak(mix.all, 0.55, 1, 2), 0) << "the cow is silent";

    const ProgramRun unwritable = runMusicBox(
        folder, "wait 1\n", "--render-audio '" + (folder.path() / "no/such.wav").string() + "'");
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_NE(unwritable.err.find("--render-audio: cannot write"), std::string::npos)
        << unwritable.err;
}

}  // namespace
