#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AnswerRuns.h"
#include "RenderedSound.h"
#include "RunProgram.h"
#include "host/audio/ClipAudio.h"
#include "host/audio/WavFile.h"
#include "host/base/JsonData.h"

// Runs of the app with the answers to keys and to presses no control takes: what each answer
// does, and that the same run with the answering objects taken out of the scenes writes the same
// analytics and the same game state.
namespace {

const std::string kCache = MUSICBOX_TEST_CACHE;
const std::string kOptions = "--seed 2 --now 2026-12-22T09:00:00";

struct Outcome {
    std::string analytics;
    mb::Data dump;
};

Outcome runIn(const TempFolder& folder, const std::string& scene, const std::string& script,
              const std::string& extra = "") {
    const std::string dumpFile = (folder.path() / "end.json").string();
    const ProgramRun run = runMusicBox(folder, script + "dump " + dumpFile + "\n",
                                       "--scene " + scene + " " + kOptions + " " + extra);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto dump = mb::readJsonFile(dumpFile);
    EXPECT_TRUE(dump) << dump.error();
    return {readText(folder.path() / "data/analytics.jsonl"), dump ? *dump : mb::Data()};
}

struct Case {
    const char* what;
    const char* scene;
    const char* script;
    int answers;  // sparkles the run shows
    int notes;    // notes it sounds
};

// Taps on things no control takes are answered, taps that a control takes are not, and a note
// never sounds over the piano's piece; the game state and the analytics stay those of the same
// run without the answers.
TEST(AnswersRun, PressesNoControlTakesAnswerAndChangeNothingTheGameKeeps) {
    const Case cases[] = {
        {"a side slot of the carousel", "MainScene", "wait 1\nclick Sounds_btn\nwait 1\n", 1, 1},
        {"the centre slot opens its scene", "MainScene", "wait 1\nclick Piano_btn\nwait 2\n", 0, 0},
        {"the background of the menu", "MainScene", "wait 1\ntap 1700 950\nwait 1\n", 1, 1},
        {"a dancing character", "Piano", "wait 1\nclick Bear\nwait 1\n", 1, 1},
        {"the keyboard plays, then a character is tapped over the piece", "Piano",
         "wait 1\npress 960 200\nwait 0.5\nmove 960 900\nrelease\nclick Bear\n"
         "wait 3\n",
         1, 0},
        {"a sound button", "Sounds", "wait 1\nclick Sound_0\nwait 1\n", 0, 0},
        {"a performer and the sky", "Sounds", "wait 1\nclick Cow\ntap 960 700\nwait 1\n", 2, 2},
        {"the tiles and the bathtub of the first mini-game", "MiniGame_0",
         "wait 0.5\ntap 1500 700\ntap 1700 150\nwait 1\n", 2, 2},
        {"the duck the hint finger points at, which no control takes", "MiniGame_0",
         "wait 0.5\nclick Hero\nwait 1\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder with, without;
        const Outcome a = runIn(with, c.scene, c.script);
        const Outcome b = runIn(without, c.scene, c.script,
                                "--assets '" + assetsWithoutAnswers(without).string() + "'");
        EXPECT_EQ(stateOf(a.dump, "TapAnswer", "answers"), c.answers);
        EXPECT_EQ(stateOf(a.dump, "TapAnswer", "notesPlayed"), c.notes);
        EXPECT_EQ(gameState(a.dump), gameState(b.dump));
        EXPECT_EQ(a.analytics, b.analytics);
    }
}

TEST(AnswersRun, AKeyTapsTheNextShownButtonInTurnAndTurnsTheCarousel) {
    {
        TempFolder folder;
        const Outcome run = runIn(folder, "Sounds", "wait 1\nkey A\nkey B\nwait 0.2\n");
        EXPECT_EQ(stateOf(run.dump, "Canvas/SoundButtons/Sound_0", "clicks"), 1);
        EXPECT_EQ(stateOf(run.dump, "Canvas/SoundButtons/Sound_1", "clicks"), 1);
        EXPECT_EQ(stateOf(run.dump, "Canvas/SoundButtons/Sound_2", "clicks"), 0);
        EXPECT_EQ(stateOf(run.dump, "Audio/Channel_1", "playing"), 1);
    }
    {
        // The second mode's buttons are hidden: the fifth press comes back to the first button.
        TempFolder folder;
        const Outcome run =
            runIn(folder, "Instruments", "wait 1\nkey A\nkey A\nkey A\nkey A\nkey A\nwait 0.1\n");
        EXPECT_EQ(stateOf(run.dump, "Audio/Channel_3", "playing"), 1);
        // Started over by the fifth press, after the second press started the second channel.
        EXPECT_EQ(stateOf(run.dump, "Audio/Channel_0", "playing"), 1);
        EXPECT_LT(stateOf(run.dump, "Audio/Channel_0", "position"),
                  stateOf(run.dump, "Audio/Channel_1", "position"));
    }
    {
        // Escape is the lock's; the carousel turns once for the key and waits before the next.
        TempFolder folder;
        const Outcome run = runIn(folder, "MainScene", "wait 1\nkey Escape\nkey Space\nkey A\n");
        const mb::Data* order = stateEntry(run.dump, "Menu", "slotOrder");
        ASSERT_TRUE(order && order->isArray() && order->asArray().size() == 5);
        EXPECT_EQ(order->asArray()[2].asString(), "InstrumentsSlot");
        EXPECT_EQ(stateOf(run.dump, "KeyPlay", "presses"), 2);
    }
    {
        TempFolder folder;
        const Outcome run = runIn(folder, "MiniGame_3", "wait 1\nkey A\nkey B\n");
        EXPECT_EQ(stateOf(run.dump, "TapAnswer", "answers"), 2);
        EXPECT_EQ(stateOf(run.dump, "TapAnswer", "notesPlayed"), 2);
    }
}

// A held key holds the keyboard: the piece sounds while it is down, also past a finger lifted
// meanwhile, and stops after the keyboard's pause once it is let go.
TEST(AnswersRun, AHeldKeyPlaysThePieceUntilItIsLetGo) {
    TempFolder folder;
    const auto wav = folder.path() / "piano.wav";
    const Outcome run = runIn(folder, "Piano",
                              "wait 1\nkey-down A\nwait 1\ntap 1700 950\nwait 2\ndump " +
                                  (folder.path() / "held.json").string() + "\nkey-up A\nwait 3\n",
                              "--render-audio '" + wav.string() + "' --cache-dir '" + kCache + "'");
    auto held = mb::readJsonFile(folder.path() / "held.json");
    ASSERT_TRUE(held) << held.error();
    EXPECT_EQ(stateOf(*held, "GameManager", "musicPlaying"), 1);
    EXPECT_EQ(stateOf(run.dump, "GameManager", "musicPlaying"), 0);
    const std::vector<float> left = leftSide(wav);
    ASSERT_FALSE(left.empty());
    EXPECT_LT(rms(left, 0, 0.9), 1e-4) << "silent before the key";
    EXPECT_GT(rms(left, 1.2, 3.9), 0.01) << "the piece while the key is down";
    EXPECT_LT(rms(left, 6.5, 7), 1e-4) << "silent after it is let go";
}

}  // namespace
