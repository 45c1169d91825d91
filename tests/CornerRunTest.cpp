#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RenderedSound.h"
#include "RunProgram.h"
#include "SceneDumps.h"
#include "host/audio/ClipAudio.h"
#include "host/audio/WavFile.h"
#include "host/base/JsonData.h"

namespace {

const std::string kCache = MUSICBOX_TEST_CACHE;

// The menu after the splash, the gear held for three seconds and the gate's sum typed.
const std::string kOpenCorner =
    "wait 3\nexpect-scene MainScene\nhold CornerGear 3\ncorner-answer correct\n";
// From the menu to Lullabies: the carousel turned once to the right, Lullabies tapped.
const std::string kToLullabies =
    "press 960 540\nmove 1060 540\nmove 1160 540\nrelease\nwait 1\nclick Lullabies_btn\n"
    "wait 1.5\nexpect-scene Lullabies\n";

class CornerRun : public ::testing::Test {
protected:
    std::string dumpTo(const std::string& name) const {
        return "dump " + (folder.path() / name).string() + "\n";
    }
    mb::Data readDump(const std::string& name) const {
        auto dump = mb::readJsonFile(folder.path() / name);
        EXPECT_TRUE(dump) << dump.error();
        return dump ? *dump : mb::Data();
    }
    static bool shown(const mb::Data& dump, const std::string& path) {
        const mb::Data* o = dumpedObjectAt(dump, path);
        return o && o->find("shownInHierarchy")->asBool();
    }
    static int setting(const mb::Data& dump, const std::string& key) {
        const mb::Data* v = dump.find("settings")->find(key);
        return v ? static_cast<int>(v->asNumber()) : -100;
    }

    TempFolder folder;
};

float peak(const std::vector<float>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(from * mb::kSampleRate);
    const auto b = std::min(s.size(), static_cast<std::size_t>(to * mb::kSampleRate));
    float p = 0;
    for (std::size_t i = a; i < b; ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST_F(CornerRun, TheHoldAndTheGateOpenThePanelAndItsControlsStoreTheirSettings) {
    const ProgramRun run = runMusicBox(
        folder,
        kOpenCorner + dumpTo("panel.json") +
            "click VolumeUp_btn\nclick VolumeUp_btn\nclick Sleep_20\nclick SharingOff_btn\n" +
            dumpTo("changed.json") + "click CornerClose_btn\nwait 0.5\n" + dumpTo("menu.json") +
            // A wrong sum closes the corner; the next hold asks again.
            "hold CornerGear 2.9\n" + dumpTo("short.json") + "hold CornerGear 3\n" +
            "corner-answer wrong\n" + dumpTo("wrong.json") + "click Piano_btn\nwait 1\n" +
            "expect-scene Piano\n",
        "--seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const mb::Data panel = readDump("panel.json");
    EXPECT_TRUE(shown(panel, "CornerPanels/CornerPanel"));
    EXPECT_FALSE(shown(panel, "CornerPanels/CornerGate"));
    const mb::Data changed = readDump("changed.json");
    EXPECT_EQ(setting(changed, "VolumeCapPercent"), 60);
    EXPECT_EQ(setting(changed, "LullabySleepMinutes"), 20);
    EXPECT_EQ(setting(changed, "AnalyticsSharing"), 0);
    const mb::Data menu = readDump("menu.json");
    EXPECT_FALSE(shown(menu, "CornerPanels/CornerPanel"));
    EXPECT_FALSE(shown(readDump("short.json"), "CornerPanels/CornerGate"));
    const mb::Data wrong = readDump("wrong.json");
    EXPECT_FALSE(shown(wrong, "CornerPanels/CornerGate"));
    EXPECT_FALSE(shown(wrong, "CornerPanels/CornerPanel"));
    // Kept on the device for the next start.
    const auto file = mb::readJsonFile(folder.path() / "data/settings.json");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->find("VolumeCapPercent")->asNumber(), 60);
    EXPECT_EQ(file->find("LullabySleepMinutes")->asNumber(), 20);
    EXPECT_EQ(file->find("AnalyticsSharing")->asNumber(), 0);

    // Without the gate on the screen the line fails, naming what it looked for.
    const ProgramRun hidden = runMusicBox(folder, "wait 3\ncorner-answer correct\n", "--seed 3");
    EXPECT_EQ(hidden.exitCode, 1);
    EXPECT_NE(hidden.err.find("corner-answer: the corner's gate is not shown"), std::string::npos)
        << hidden.err;
}

// The volume raised to 50 % in the corner, its test tone heard at that level; the sleep timer set
// to ten minutes, and Lullabies played at a hundred times the speed: the lullaby sounds, fades out
// over 30 scaled seconds (0.3 s of sound) and is silent to the end.
TEST_F(CornerRun, TheTestToneFollowsTheCapAndTheLullabyFadesOutInTheRenderedSound) {
    const auto wav = folder.path() / "mix.wav";
    const ProgramRun run =
        runMusicBox(folder,
                    kOpenCorner +
                        "wait 0.2\nclick VolumeUp_btn\nwait 2\nclick Sleep_10\n"
                        "click CornerClose_btn\nwait 0.5\n" +
                        kToLullabies + "timescale 100\nwait 7.5\n" + dumpTo("asleep.json"),
                    "--seed 3 --render-audio '" + wav.string() + "' --cache-dir '" + kCache + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<float> left = leftSide(wav);
    ASSERT_FALSE(left.empty());
    const double length = static_cast<double>(left.size()) / mb::kSampleRate;

    // The tone starts a few frames after the gate's sum, about 6.3 s in.
    EXPECT_LT(peak(left, 0, 6), 0.01) << "nothing sounds before the test tone";
    const float tone = peak(left, 6, 8.5);
    EXPECT_GT(tone, 0.4f) << "above the old cap of 40 %";
    EXPECT_LE(tone, 0.5f + 1e-4f) << "within the new cap of 50 %";

    // The lullaby from the scene's start to the fade, about 6 s after the time scale went up.
    std::size_t silent = left.size();
    while (silent > 0 && left[silent - 1] == 0) --silent;
    const double quiet = static_cast<double>(silent) / mb::kSampleRate;
    EXPECT_GT(quiet, length - 1.6);
    EXPECT_LT(quiet, length - 0.9) << "the fade ends 6.3 s after the time scale went up";
    const double playing = rms(left, quiet - 5.5, quiet - 0.5);
    EXPECT_GT(playing, 0.02) << "the lullaby plays before the fade";
    EXPECT_EQ(rms(left, length - 0.8, length), 0) << "silent after it";
    EXPECT_GT(rms(left, quiet - 0.3, quiet - 0.2), 2 * rms(left, quiet - 0.1, quiet))
        << "it fades rather than stops";

    const mb::Data asleep = readDump("asleep.json");
    EXPECT_TRUE(shown(asleep, "SleepCanvas/SleepDim"));
    EXPECT_EQ(asleep.find("scene")->asString(), "Lullabies");
    const mb::Data* channel = dumpedObjectAt(asleep, "Audio/Channel_0");
    ASSERT_NE(channel, nullptr);
    const mb::Data& component = channel->find("components")->asArray()[0];
    EXPECT_EQ(component.find("fields")->find("volume")->asNumber(), 0);
    EXPECT_TRUE(component.find("state")->find("playing")->asBool());
}

}  // namespace
