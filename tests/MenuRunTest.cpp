/*
 * Plays whole sessions of the program from scripts and judges them by what they leave behind. A
 * script waits, clicks and drags, and dumps the scene to JSON files that the tests read back.
 * Output, error text and the analytics file show the prompts, the opened links and the reported
 * ratings. Launches within a test share one folder, so what an earlier one stored shapes the later
 * ones; the given clock time sets how far apart they are.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "RunProgram.h"
#include "SceneDumps.h"
#include "host/base/JsonData.h"

namespace {

// The real app through the runner: the splash, the menu's carousel, a category and back, and the
// rating prompt behind the parental gate on later launches.
class MenuRun : public ::testing::Test {
protected:
    ProgramRun launch(const std::string& now, const std::string& script) {
        // The seed is fixed and the time is given, so a run does not depend on the day it is made.
        return runMusicBox(folder, script, "--seed 3 --now " + now);
    }
    std::string dumpTo(const std::string& name) const {
        // Ends with a newline so that it can be joined between other script lines.
        return "dump " + (folder.path() / name).string() + "\n";
    }
    mb::Data readDump(const std::string& name) const {
        auto dump = mb::readJsonFile(folder.path() / name);
        EXPECT_TRUE(dump) << dump.error();
        return dump ? *dump : mb::Data();
    }
    // The slots from left to right on the screen.
    static std::vector<std::string> slotsLeftToRight(const mb::Data& dump) {
        // Pairs sort by their first member, so x decides and the name matters just for equal
        // places.
        std::vector<std::pair<double, std::string>> slots;
        for (const mb::Data& o : dump.find("objects")->asArray()) {
            const std::string& name = o.find("name")->asString();
            // The length check leaves out an object called plain "Slot", which has no category in
            // its name.
            if (name.size() > 4 && name.ends_with("Slot"))
                slots.emplace_back(o.find("position")->asArray()[0].asNumber(), name);
        }
        std::sort(slots.begin(), slots.end());
        std::vector<std::string> names;
        for (const auto& s : slots) names.push_back(s.second);
        return names;
    }
    static bool shown(const mb::Data& dump, const std::string& name) {
        const mb::Data* o = dumpedObjectNamed(dump, name);
        // An object that is missing from the dump counts as not shown.
        return o && o->find("shownInHierarchy")->asBool();
    }
    // The "rate_us" lines the analytics service received, in order.
    std::vector<std::string> rateUsLines() const {
        std::vector<std::string> lines;
        // The file gathers lines over the launches in this folder, so a count taken after a second
        // launch includes the first one's lines.
        for (const std::string& line : linesOf(readText(folder.path() / "data/analytics.jsonl")))
            if (line.find("\"rate_us\"") != std::string::npos) lines.push_back(line);
        return lines;
    }
    static std::vector<std::string> linesStartingWith(const std::string& text,
                                                      const std::string& start) {
        std::vector<std::string> lines;
        for (const std::string& line : linesOf(text))
            if (line.starts_with(start)) lines.push_back(line);
        return lines;
    }
    static std::string rateUs(int result) {
        // Compared as a whole line, so the order of the keys and the absence of blanks matter.
        return R"({"event":"rate_us","params":{"show_reason":"level_finished","rate_result":)" +
               std::to_string(result) + "}}";
    }
    static std::string storePage() {
        // Built from the project's own configuration, so the expected address follows a change
        // there.
        const auto config = mb::parseJson(
            readText(std::filesystem::path(MUSICBOX_SOURCE_DIR) / "config/musicbox.json"));
        return config->find("storeBaseAddress")->asString() +
               "/store/apps/details?id=" + config->find("packageId")->asString();
    }

    TempFolder folder;
};

TEST_F(MenuRun, AFreshLaunchCentresPianoAndTheMenuReopensOnTheCategoryLeft) {
    // The drag moves 200 pixels to the right in two steps, which turns the carousel by one place.
    // The waits after the clicks let the scene changes finish before the next expectation.
    const ProgramRun run =
        launch("2026-03-01T09:00:00", "wait 3\nexpect-scene MainScene\n" + dumpTo("fresh.json") +
                                          "click Piano_btn\nwait 1\nexpect-scene Piano\n"
                                          "click Return_btn\nwait 1.5\nexpect-scene MainScene\n" +
                                          dumpTo("back.json") +
                                          // Turned once to the right: Lullabies to the centre.
                                          "press 960 540\nmove 1060 540\nmove 1160 540\nrelease\n"
                                          "wait 1\nclick Lullabies_btn\nwait 1\n"
                                          "expect-scene Lullabies\nclick Return_btn\nwait 1.5\n" +
                                          dumpTo("lullabies.json"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Five slots, so the third is the centre.
    const std::vector<std::string> pianoCentred = {"GamesSlot", "LullabiesSlot", "PianoSlot",
                                                   "InstrumentsSlot", "SoundsSlot"};
    EXPECT_EQ(slotsLeftToRight(readDump("fresh.json")), pianoCentred);
    EXPECT_FALSE(shown(readDump("fresh.json"), "ParentalControl"));
    EXPECT_EQ(slotsLeftToRight(readDump("back.json")), pianoCentred);
    const mb::Data lullabies = readDump("lullabies.json");
    EXPECT_EQ(lullabies.find("scene")->asString(), "MainScene");
    // Compared with the order before, every slot has moved one place to the right and SoundsSlot
    // has come round from the right end to the left. Opening and leaving Lullabies keeps it in the
    // centre.
    EXPECT_EQ(slotsLeftToRight(lullabies),
              (std::vector<std::string>{"SoundsSlot", "GamesSlot", "LullabiesSlot", "PianoSlot",
                                        "InstrumentsSlot"}));
    EXPECT_EQ(lullabies.find("settings")->find("LastOpenedIndex")->asNumber(), 4);
    EXPECT_NE(run.out.find("Hours from last appear of Rate Us panel: "), std::string::npos);
    // A first launch has no earlier prompt to count from, and it must not ask for a rating.
    EXPECT_TRUE(rateUsLines().empty());
}

TEST_F(MenuRun, TheGateOpensADayLaterAndAWrongAnswerDeclinesThePrompt) {
    // This launch stores the moment that the next one measures from.
    ASSERT_EQ(launch("2026-03-01T09:00:00", "wait 3\n").exitCode, 0);
    const ProgramRun run =
        launch("2026-03-02T09:00:01",
               "wait 3\nexpect-log Showing rate us panel\n"
               "answer wrong\nwait 0.45\n" +
                   dumpTo("waiting.json") + "wait 0.1\n" + dumpTo("closed.json") +
                   "click Piano_btn\nwait 1\nexpect-scene Piano\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("InCorrect\n"), std::string::npos);
    EXPECT_TRUE(shown(readDump("waiting.json"), "ParentalControl"));
    EXPECT_FALSE(shown(readDump("closed.json"), "ParentalControl"));
    // A declined prompt is still reported, with 0 as its rating.
    EXPECT_EQ(rateUsLines(), std::vector<std::string>{rateUs(0)});
    EXPECT_TRUE(linesStartingWith(run.err, "open-url:").empty());

    // The prompt moment was stored: the next launch asks nothing.
    const ProgramRun next = launch("2026-03-02T21:00:00", "wait 3\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.out.find("Showing rate us panel"), std::string::npos);
    EXPECT_EQ(rateUsLines().size(), 1u);
}

TEST_F(MenuRun, AFiveStarRatingBehindACorrectAnswerOpensTheStorePageOnce) {
    ASSERT_EQ(launch("2026-03-01T09:00:00", "wait 3\n").exitCode, 0);
    // Three days and an hour and a half after the first launch. The stars are clicked 1.1 seconds
    // after the answer, once the gate has given way to them.
    const ProgramRun run = launch("2026-03-04T10:30:00",
                                  "wait 3\nanswer correct\nwait 1.1\nclick Star_5\n"
                                  "click RateUs_btn\nwait 0.5\n" +
                                      dumpTo("rated.json") +
                                      "click Piano_btn\nwait 1\nexpect-scene Piano\n"
                                      "click Return_btn\nwait 1.5\nexpect-scene MainScene\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Correct\n"), std::string::npos);
    EXPECT_FALSE(shown(readDump("rated.json"), "ParentalControl"));
    EXPECT_EQ(rateUsLines(), std::vector<std::string>{rateUs(5)});
    // Comparing the whole list also proves that the page was opened no more than once.
    EXPECT_EQ(linesStartingWith(run.err, "open-url:"),
              std::vector<std::string>{"open-url: " + storePage()});
    // Back in the menu after Piano the gate stays away.
    EXPECT_EQ(linesStartingWith(run.out, "Showing rate us panel").size(), 1u);
}

}  // namespace
