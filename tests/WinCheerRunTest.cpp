#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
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

struct WinCase {
    int game;
    std::string move;  // one catch of the script
};

// A mini-game played to its win with a dump after every catch: the first dump in which the
// jingle plays tells when the win came (its time less the jingle's position). From there on the
// mix carries the jingle, louder than the catches before it, and the confetti emitter plays.
TEST(SoundRun, AWonMiniGamePlaysTheJingleAndFiresTheConfetti) {
    const WinCase cases[] = {{0, "tap-tagged item\nwait 0.4\n"},
                             {3, "drag-onto Hero item 0.5\nwait 0.5\n"}};
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.game);
        TempFolder folder;
        std::string script;
        constexpr int kCatches = 110;
        for (int i = 0; i < kCatches; ++i)
            script += c.move + "dump " + (folder.path() / std::to_string(i)).string() + "\n";
        const auto wav = folder.path() / "mix.wav";
        const ProgramRun run =
            runMusicBox(folder, script,
                        "--scene MiniGame_" + std::to_string(c.game) + " --render-audio '" +
                            wav.string() + "' --cache-dir '" + kCache + "'");
        ASSERT_EQ(run.exitCode, 0) << run.err;

        std::optional<double> win;
        for (int i = 0; i < kCatches && !win; ++i) {
            const auto dump = mb::parseJson(readText(folder.path() / std::to_string(i)));
            ASSERT_TRUE(dump) << dump.error();
            const mb::Data* jingle = dumpedComponent(*dump, "Sounds/WinJingle", "AudioChannel");
            const mb::Data* confetti =
                dumpedComponent(*dump, "Canvas/WinConfetti", "ParticleEmitter");
            ASSERT_TRUE(jingle && confetti);
            const mb::Data& sound = *jingle->find("state");
            const mb::Data& burst = *confetti->find("state");
            if (!sound.find("playing")->asBool()) {
                EXPECT_EQ(burst.find("plays")->asNumber(), 0) << "no confetti before the win";
                continue;
            }
            win = dump->find("realTime")->asNumber() - sound.find("position")->asNumber();
            EXPECT_TRUE(burst.find("playing")->asBool());
            EXPECT_EQ(burst.find("plays")->asNumber(), 1);
        }
        ASSERT_TRUE(win) << "the game was won within the script";

        const std::vector<float> mix = leftSide(wav);
        const double during = rms(mix, *win, *win + 1.5);
        const double before = rms(mix, *win - 3, *win - 0.1);
        EXPECT_GT(during, 0.03) << "the jingle sounds";
        EXPECT_GT(during, 2 * before) << "louder than the seconds before the win";
        // Its last chord rings on to the end of its 1.8 seconds.
        EXPECT_GT(rms(mix, *win + 1.5, *win + 1.75), 0.005);
    }
}

// How long the mix sounds (above -80 dBFS) from a time on, gaps under 5 ms bridged.
double soundingFrom(const std::vector<float>& s, double from) {
    std::size_t i = static_cast<std::size_t>(from * mb::kSampleRate);
    while (i < s.size() && std::fabs(s[i]) <= 1e-4f) ++i;
    const std::size_t onset = i;
    std::size_t last = i;
    for (; i < s.size() && i - last < 240; ++i)
        if (std::fabs(s[i]) > 1e-4f) last = i;
    return static_cast<double>(last - onset) / mb::kSampleRate;
}

struct ClickCase {
    std::string scene, button, next, channel;
};

// A button's click whose press changes the scene plays its whole length (0.08 s, about 71 ms of
// it above -80 dBFS) in the next scene; cut by the load it sounded for about 21 ms. Once it has
// ended, the channel's object kept for it is gone, and the next scene has its own click.
TEST(SoundRun, AClickThatChangesTheScenePlaysToItsEndInTheNextScene) {
    const ClickCase cases[] = {{"MainScene", "Piano_btn", "Piano", "ClickSound"},
                               {"Piano", "Return_btn", "MainScene", "Click"}};
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.button);
        TempFolder folder;
        const auto wav = folder.path() / "mix.wav", dump = folder.path() / "after.json";
        const ProgramRun run = runMusicBox(folder,
                                           "wait 1\nclick " + c.button + "\nwait 1\nexpect-scene " +
                                               c.next + "\ndump " + dump.string() + "\n",
                                           "--scene " + c.scene + " --render-audio '" +
                                               wav.string() + "' --cache-dir '" + kCache + "'");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_GT(soundingFrom(leftSide(wav), 1), 0.065);

        const auto after = mb::parseJson(readText(dump));
        ASSERT_TRUE(after) << after.error();
        int kept = 0;
        for (const mb::Data& o : after->find("objects")->asArray())
            kept += o.find("name")->asString() == c.channel;
        EXPECT_EQ(kept, 0) << "the clicked scene's channel went once it had played";
    }
}

}  // namespace
