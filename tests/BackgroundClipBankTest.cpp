/*
 * Checks that a clip bank made on background threads yields the same samples as one loaded
 * directly. The first find waits for the making to end and passes on the messages gathered
 * meanwhile, on the calling thread; from then on ifReady gives the finished bank.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "host/audio/BackgroundClipBank.h"
#include "host/audio/ScoreRenderer.h"

namespace {

mb::ClipSource tune(const std::string& notes) {
    mb::Score s;
    s.tempo = 120;
    // parseNotes returns its error as text, so an empty string means the notes were read.
    EXPECT_EQ(mb::parseNotes(notes, 0, s.notes), "");
    return {"a test tune", s};
}

TEST(BackgroundClipBank, OneThreadOfTheMachineIsLeftToTheWindow) {
    // One thread fewer than the machine has, but at least 1 and at most 2: 3 gives 2, and so does
    // 16. A count of 0 is what the standard library reports when it cannot tell.
    const struct { unsigned machine, making; } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {16, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(mb::BackgroundClipBank::makingThreads(c.machine), c.making) << c.machine;
}

// The first clip asked for waits for the bank; the bank's messages come on the thread that
// started the making, and only once it is taken.
TEST(BackgroundClipBank, TheFirstClipAskedForWaitsAndTheMessagesComeOnTheStartingThread) {
    ASSERT_FALSE(mb::findSoundfont().empty()) << "tools/setup installs timgm6mb-soundfont";
    TempFolder folder;
    const std::map<std::string, mb::ClipSource> catalogue = {
        {"tune", tune("C4 E4 G4 C5")},
        {"moo", {"a missing sound", mb::Recording{"pkg", folder.path() / "cow.ogg", "GPL-2", 1}}},
    };
    mb::ClipBankOptions options;
    options.cacheDir = folder.path() / "cache";
    std::vector<std::string> messages;
    std::vector<std::thread::id> reportedOn;
    // The callback keeps references to both vectors, so they are declared before the bank and
    // outlive it.
    mb::BackgroundClipBank bank(catalogue, options, [&](const std::string& m) {
        messages.push_back(m);
        reportedOn.push_back(std::this_thread::get_id());
    });
    EXPECT_TRUE(messages.empty()) << "nothing is said before the bank is taken";

    const mb::ClipAudio* sound = bank.find("tune");
    ASSERT_NE(sound, nullptr);
    // At 120 beats a minute a beat lasts 0.5 s, so four notes make 2 s.
    EXPECT_EQ(sound->frames(), 2u * mb::kSampleRate);
    EXPECT_EQ(bank.find("moo"), nullptr) << "a clip that could not be made plays as silence";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cow.ogg"), std::string::npos) << messages[0];
    EXPECT_EQ(reportedOn[0], std::this_thread::get_id());
    EXPECT_EQ(bank.ifReady(), &bank.bank());
    EXPECT_EQ(messages.size(), 1u) << "said once";

    const mb::ClipBank direct = mb::ClipBank::load(catalogue, options, [](const std::string&) {});
    const auto made = sound->view(), read = direct.find("tune")->view();
    // With both ends given, a difference in length fails too.
    EXPECT_TRUE(std::equal(made.begin(), made.end(), read.begin(), read.end()));
}

}  // namespace
