#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "AnswerRuns.h"
#include "RunProgram.h"
#include "TempFolder.h"

// The answers to keys and to presses no control takes, in a window on the real clock, with what
// the sound card was given (SDL's disk driver stands in for it).
namespace {

struct WindowRun {
    ProgramRun run;
    std::vector<float> card;  // 48 kHz stereo floats
};

WindowRun inAWindow(const TempFolder& folder, const std::string& scene, const std::string& script,
                    const std::string& extra = "") {
    const auto file = folder.write("s.txt", script);
    const auto sound = folder.path() / "card.raw";
    WindowRun w;
    w.run = runMusicBoxWith(folder,
                            "--windowed --scene " + scene + " --seed 1 --now 2026-12-22T09:00:00 " +
                                "--data-dir '" + (folder.path() / "data").string() +
                                "' --script '" + file.string() + "' " + extra,
                            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + sound.string() + "'");
    std::ifstream in(sound, std::ios::binary);
    for (float f; in.read(reinterpret_cast<char*>(&f), sizeof f);) w.card.push_back(f);
    return w;
}

// The loudest sample of the card's last `seconds`.
float tailPeak(const std::vector<float>& card, double seconds) {
    const auto n = std::min(card.size(), static_cast<std::size_t>(2 * 48000 * seconds));
    float peak = 0;
    for (std::size_t i = card.size() - n; i < card.size(); ++i)
        peak = std::max(peak, std::fabs(card[i]));
    return peak;
}

mb::Data dumpIn(const TempFolder& folder, const char* name) {
    auto dump = mb::readJsonFile(folder.path() / name);
    EXPECT_TRUE(dump) << dump.error();
    return dump ? *dump : mb::Data();
}

// A tap on a side slot of the carousel and on a character is answered, and a held key plays the
// piano's piece; the same run without the answering objects keeps the same game state and writes
// the same analytics, and its held key plays nothing.
TEST(AnswersWindow, SideSlotCharacterAndAHeldKeyInPianoAnswer) {
    const auto script = [](const TempFolder& f) {
        const auto at = [&](const char* name) { return (f.path() / name).string(); };
        return "wait 1\nclick Sounds_btn\nwait 0.3\ndump " + at("menu.json") +
               "\nclick Piano_btn\nwait 1.5\nexpect-scene Piano\nclick Bear\nwait 0.3\ndump " +
               at("piano.json") + "\nkey-down A\nwait 2\nkey-up A\nwait 0.3\n";
    };
    TempFolder with, without;
    const WindowRun a = inAWindow(with, "MainScene", script(with));
    ASSERT_EQ(a.run.exitCode, 0) << a.run.err;
    const WindowRun b = inAWindow(without, "MainScene", script(without),
                                  "--assets '" + assetsWithoutAnswers(without).string() + "'");
    ASSERT_EQ(b.run.exitCode, 0) << b.run.err;

    const mb::Data menuA = dumpIn(with, "menu.json"), pianoA = dumpIn(with, "piano.json");
    EXPECT_EQ(stateOf(menuA, "TapAnswer", "notesPlayed"), 1) << "the side slot";
    EXPECT_EQ(stateOf(pianoA, "TapAnswer", "notesPlayed"), 1) << "the character";
    EXPECT_EQ(gameState(menuA), gameState(dumpIn(without, "menu.json")));
    EXPECT_EQ(gameState(pianoA), gameState(dumpIn(without, "piano.json")));
    EXPECT_EQ(readText(with.path() / "data/analytics.jsonl"),
              readText(without.path() / "data/analytics.jsonl"));

    EXPECT_GT(tailPeak(a.card, 2), 0.05f) << "the piece while the key is held";
    EXPECT_EQ(tailPeak(b.card, 2), 0.0f) << "without the answers the key plays nothing";
}

TEST(AnswersWindow, AKeyInSoundsPlaysTheFirstAnimal) {
    TempFolder folder;
    const WindowRun w =
        inAWindow(folder, "Sounds",
                  "wait 1\nkey A\nwait 1\ndump " + (folder.path() / "end.json").string() + "\n");
    ASSERT_EQ(w.run.exitCode, 0) << w.run.err;
    EXPECT_EQ(stateOf(dumpIn(folder, "end.json"), "Canvas/SoundButtons/Sound_0", "clicks"), 1);
    EXPECT_GT(tailPeak(w.card, 1.2), 0.05f) << "the animal sounds";
}

}  // namespace
