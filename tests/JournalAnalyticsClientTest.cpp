#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileText.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "sdk/analytics/JournalAnalyticsClient.h"
#include "sdk/analytics/JsonLinesTransport.h"

namespace {

using mb::AnalyticsEvent;
using mb::JournalAnalyticsClient;
using mb::JournalEventQueue;
using mb::JsonLinesTransport;

const AnalyticsEvent kEvents[] = {
    {"level_start",
     {{"level_name", std::string("piano \"keys\" \xc3\xa9")},
      {"low", std::int32_t{-2147483647 - 1}},
      {"high", std::int32_t{2147483647}},
      {"first", true}}},
    {"tap", {{"muted", false}, {"time", std::string("2")}}},
    {"menu_open", {}},
};

void report(mb::AnalyticsClient& client, const AnalyticsEvent& e) {
    client.reportEvent(e.name, e.params);
}

std::string linesOf(std::initializer_list<AnalyticsEvent> events) {
    std::string text;
    for (const AnalyticsEvent& e : events) text += JsonLinesTransport::line(e);
    return text;
}

std::filesystem::path journalIn(const TempFolder& folder) {
    return folder.path() / JournalEventQueue::kFileName;
}

std::string delivered(const TempFolder& folder) {
    return readText(folder.path() / JsonLinesTransport::kFileName);
}

std::vector<std::string> linesContaining(const mb::Log& log, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : log.lines())
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

TEST(JournalAnalyticsClient, DeliversEachEventOnceAcrossRunsAsTheJsonLinesOfTheNativeQueue) {
    TempFolder folder;
    mb::Log log;
    {
        JournalAnalyticsClient client(folder.path(), log);
        report(client, kEvents[0]);
        report(client, kEvents[1]);
        client.sendBufferedEvents();
        report(client, kEvents[2]);
    }
    EXPECT_EQ(delivered(folder), linesOf({kEvents[0], kEvents[1]}));
    // A reload: what was left queued goes out with the first send, once.
    for (int run = 0; run < 2; ++run) {
        JournalAnalyticsClient client(folder.path(), log);
        client.sendBufferedEvents();
    }
    EXPECT_EQ(delivered(folder), linesOf({kEvents[0], kEvents[1], kEvents[2]}));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // Settled events leave the journal when it is next opened.
    EXPECT_EQ(readText(journalIn(folder)), "");
}

// The journal of one whole run (two events reported, then sent) is cut at every point a kill
// could leave it: at each line end, one byte short of it and in the middle of each line. Where
// the cut falls between an event's delivery mark and its sent mark, the delivery may not have
// begun, may have been torn half way or may have landed whole. The next run's send leaves every
// event whose report was whole delivered exactly once, in order.
TEST(JournalAnalyticsClient, AKillAtAnyWriteLeavesEveryWholeEventDeliveredOnce) {
    std::string journal;
    {
        TempFolder folder;
        mb::Log log;
        JournalAnalyticsClient client(folder.path(), log);
        report(client, kEvents[0]);
        report(client, kEvents[1]);
        client.sendBufferedEvents();
        journal = readText(journalIn(folder));
        ASSERT_EQ(delivered(folder), linesOf({kEvents[0], kEvents[1]}));
    }
    std::vector<std::size_t> ends;  // E1 E2 D1 S1 D2 S2
    for (std::size_t at = journal.find('\n'); at != std::string::npos;
         at = journal.find('\n', at + 1))
        ends.push_back(at + 1);
    ASSERT_EQ(ends.size(), 6u);

    std::vector<std::size_t> cuts{0};
    std::size_t start = 0;
    for (std::size_t end : ends) {
        cuts.insert(cuts.end(), {(start + end) / 2, end - 1, end});
        start = end;
    }
    const std::string line1 = JsonLinesTransport::line(kEvents[0]);
    const std::string line2 = JsonLinesTransport::line(kEvents[1]);
    for (std::size_t cut : cuts) {
        // What the transport may hold at that point.
        std::vector<std::string> sent{""};
        if (cut >= ends[2] && cut < ends[3]) sent = {"", line1.substr(0, line1.size() / 2), line1};
        if (cut >= ends[3]) sent = {line1};
        if (cut >= ends[4] && cut < ends[5])
            sent = {line1, line1 + line2.substr(0, line2.size() / 2), line1 + line2};
        if (cut >= ends[5]) sent = {line1 + line2};
        std::string expected;
        if (cut >= ends[0]) expected += line1;
        if (cut >= ends[1]) expected += line2;
        for (std::size_t s = 0; s < sent.size(); ++s) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut) + ", transport state " +
                         std::to_string(s));
            TempFolder folder;
            mb::Log log;
            writeText(journalIn(folder), journal.substr(0, cut));
            writeText(folder.path() / JsonLinesTransport::kFileName, sent[s]);
            for (int run = 0; run < 2; ++run) {
                JournalAnalyticsClient client(folder.path(), log);
                client.sendBufferedEvents();
            }
            EXPECT_EQ(delivered(folder), expected);
            EXPECT_TRUE(linesContaining(log, "damaged").empty());
            EXPECT_TRUE(linesContaining(log, "failed").empty());
        }
    }
}

TEST(JournalAnalyticsClient, ADamagedLineIsLeftOutWithOneMessageAndEveryWholeLineKept) {
    TempFolder folder;
    mb::Log log;
    std::string journal;
    for (int i = 0; i < 3; ++i)
        journal += JournalEventQueue::line(JournalEventQueue::eventChange(i + 1, kEvents[i]));
    // A flipped byte inside the second event: its hash no longer matches.
    std::string damaged = journal;
    damaged[journal.find("tap")] = 'T';
    writeText(journalIn(folder), damaged);
    for (int run = 0; run < 2; ++run) {
        JournalAnalyticsClient client(folder.path(), log);
        if (run == 1) report(client, kEvents[1]);
        client.sendBufferedEvents();
    }
    EXPECT_EQ(delivered(folder), linesOf({kEvents[0], kEvents[2], kEvents[1]}));
    const auto told = linesContaining(log, "damaged");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(journalIn(folder).string() + ": line 2 cannot be read"),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("2 events still queued"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("analytics.journal.bad"), std::string::npos) << told[0];
    EXPECT_EQ(readText(folder.path() / "analytics.journal.bad"), damaged);
}

TEST(JournalAnalyticsClient, AJournalOfNothingButGarbageStartsEmptyAndNewEventsGoOut) {
    TempFolder folder;
    mb::Log log;
    writeText(journalIn(folder), std::string("\x00\xff garbage\nE 1 {}\n", 18));
    {
        JournalAnalyticsClient client(folder.path(), log);
        report(client, kEvents[2]);
        client.sendBufferedEvents();
    }
    EXPECT_EQ(delivered(folder), linesOf({kEvents[2]}));
    const auto told = linesContaining(log, "damaged");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("lines 1, 2 cannot be read"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("0 events still queued"), std::string::npos) << told[0];
}

TEST(JournalAnalyticsClient, DropQueuedEmptiesTheJournalAndLaterEventsStillGoOut) {
    TempFolder folder;
    mb::Log log;
    {
        JournalAnalyticsClient client(folder.path(), log);
        report(client, kEvents[0]);
        report(client, kEvents[1]);
        client.dropQueued();
        EXPECT_EQ(readText(journalIn(folder)), "");
        report(client, kEvents[2]);
    }
    JournalAnalyticsClient client(folder.path(), log);
    client.sendBufferedEvents();
    EXPECT_EQ(delivered(folder), linesOf({kEvents[2]}));
}

TEST(JournalAnalyticsClient, WithoutStorageEventsWaitInMemoryWithOneLogLine) {
    TempFolder folder;
    mb::Log log;
    // A folder where the journal should be: it can be neither read nor written.
    std::filesystem::create_directory(journalIn(folder));
    JournalAnalyticsClient client(folder.path(), log);
    report(client, kEvents[0]);
    report(client, kEvents[1]);
    client.sendBufferedEvents();
    EXPECT_EQ(delivered(folder), linesOf({kEvents[0], kEvents[1]}));
    const auto told = linesContaining(log, "Analytics storage unavailable: ");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(journalIn(folder).string()), std::string::npos) << told[0];
}

TEST(JournalEventQueue, AJournalLongerThanItsLimitIsEmptiedOnceNothingIsQueued) {
    TempFolder folder;
    JournalEventQueue queue;
    ASSERT_TRUE(queue.open(journalIn(folder)));
    const AnalyticsEvent big{"big", {{"text", std::string(1000, 'x')}}};
    std::int64_t last = 0;
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(queue.push(big));
        last = queue.front()->id;
        ASSERT_TRUE(queue.remove(last));
    }
    EXPECT_LT(std::filesystem::file_size(journalIn(folder)),
              static_cast<std::uintmax_t>(JournalEventQueue::kEmptiedAt));
    // Ids keep rising within the run, so that no new event takes a settled one's id.
    ASSERT_TRUE(queue.push(big));
    EXPECT_EQ(queue.front()->id, last + 1);
}

}  // namespace

// A send hands over a batch at most, so that no frame waits on more; what is left goes out a
// batch a frame from the frame after the first one past the splash, and the end of the run sends
// the rest.
TEST(JournalAnalyticsClient, DrainsABacklogABatchAFrameOnceThePlayHasBegun) {
    TempFolder folder;
    mb::Log log;
    const std::size_t batch = JournalAnalyticsClient::kBatch;
    const std::size_t backlog = 2 * batch + 10;
    {
        JournalAnalyticsClient earlier(folder.path(), log);
        for (std::size_t i = 0; i < backlog; ++i) report(earlier, kEvents[1]);
    }
    const auto sent = [&] {
        return ::linesOf(readText(folder.path() / JsonLinesTransport::kFileName)).size();
    };
    JournalAnalyticsClient client(folder.path(), log);
    client.frameShown(false);  // the splash
    client.frameShown(true);   // the first frame past it
    EXPECT_EQ(sent(), 0u);
    client.frameShown(true);
    EXPECT_EQ(sent(), batch);
    client.sendBufferedEvents();
    EXPECT_EQ(sent(), 2 * batch);
    client.frameShown(true);
    EXPECT_EQ(sent(), backlog);
    client.frameShown(true);
    EXPECT_EQ(sent(), backlog);

    report(client, kEvents[0]);
    for (std::size_t i = 0; i < batch; ++i) report(client, kEvents[2]);
    client.sendRest();
    EXPECT_EQ(sent(), backlog + batch + 1);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}
