/*
 * Checks that the log stores lines unchanged, passes them to its sinks in order, replays the kept
 * lines to a sink that joins late, and bounds what it keeps while counting what it drops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/base/Log.h"

TEST(Log, KeepsLinesExactlyAndFeedsEverySinkInOrder) {
    mb::Log log;
    std::vector<std::string> a, b;
    log.addSink([&](const std::string& l) { a.push_back(l); });
    // The prefix tells the two sinks apart and shows that an empty line reaches them too, as "b:".
    log.addSink([&](const std::string& l) { b.push_back("b:" + l); });
    log.write("Data loaded at: /x/app.just");
    log.write("");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Data loaded at: /x/app.just", ""}));
    EXPECT_EQ(a, log.lines());
    EXPECT_EQ(b, (std::vector<std::string>{"b:Data loaded at: /x/app.just", "b:"}));
}

TEST(Log, ASinkAddedLaterFirstGetsTheLinesWrittenBeforeIt) {
    mb::Log log;
    log.write("settings.json: cut short; kept as settings.json.bad");
    log.write("second");
    std::vector<std::string> seen;
    log.addSink([&](const std::string& l) { seen.push_back(l); });
    log.write("third");
    EXPECT_EQ(seen, (std::vector<std::string>{"settings.json: cut short; kept as settings.json.bad",
                                              "second", "third"}));
}

TEST(Log, KeepsABoundedTailOfTheLatestLinesButFeedsSinksEveryLine) {
    mb::Log log;
    std::size_t fed = 0;
    log.addSink([&](const std::string&) { ++fed; });
    // Far more lines than are kept, and not a round multiple, so that trimming happens many times
    // and the end falls between two trims.
    const std::size_t total = 10 * mb::Log::kKeptLines + 7;
    for (std::size_t i = 0; i < total; ++i) {
        log.write(std::to_string(i));
        // The log may run over by a quarter before it trims, so lines need not be dropped one at a
        // time.
        ASSERT_LE(log.lines().size(), mb::Log::kKeptLines + mb::Log::kKeptLines / 4);
    }
    EXPECT_EQ(fed, total);
    ASSERT_GE(log.lines().size(), mb::Log::kKeptLines);
    EXPECT_EQ(log.lines().back(), std::to_string(total - 1));
    // The text of a line is its index: with 5 lines dropped, 0 to 4 are gone and the front reads
    // "5".
    EXPECT_EQ(log.lines().front(), std::to_string(log.droppedLines()));
    EXPECT_EQ(log.droppedLines() + log.lines().size(), total);
}
