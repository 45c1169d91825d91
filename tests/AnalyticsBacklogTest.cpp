#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalyticsFiles.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "sdk/analytics/JsonLinesTransport.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"

namespace {

using mb::AnalyticsEvent;
using mb::JsonLinesTransport;
using mb::SqliteAnalyticsClient;

AnalyticsEvent numbered(int n) {
    return {"e" + std::to_string(n), {{"n", std::int32_t{n}}}};
}

std::string linesFor(int from, int to) {
    std::string lines;
    for (int n = from; n < to; ++n) lines += JsonLinesTransport::line(numbered(n));
    return lines;
}

// What an earlier run left queued: `count` events, numbered from 0.
void leaveQueued(const std::filesystem::path& folder, int count) {
    mb::Log quiet;
    SqliteAnalyticsClient earlier(folder, quiet);
    for (int n = 0; n < count; ++n) earlier.reportEvent(numbered(n).name, numbered(n).params);
}

struct Batches {
    int writes = 0;
    std::size_t largest = 0;
};

// The real JSON-lines transport, counting the batches it is handed.
class CountingTransport final : public mb::AnalyticsTransport {
public:
    CountingTransport(const std::filesystem::path& folder, Batches& batches)
        : real_(folder), batches_(batches) {}

    std::optional<std::int64_t> nextPosition(std::string& error) override {
        return real_.nextPosition(error);
    }
    bool deliver(const AnalyticsEvent& event, std::string& error) override {
        return real_.deliver(event, error);
    }
    std::optional<std::vector<std::int64_t>> nextPositions(
        const std::vector<AnalyticsEvent>& events, std::string& error) override {
        return real_.nextPositions(events, error);
    }
    bool write(const std::vector<AnalyticsEvent>& events, std::string& error) override {
        ++batches_.writes;
        batches_.largest = std::max(batches_.largest, events.size());
        return real_.write(events, error);
    }
    bool sync(std::string& error) override { return real_.sync(error); }
    Landed landedAt(std::int64_t position, const AnalyticsEvent& event,
                    std::string& error) override {
        return real_.landedAt(position, event, error);
    }

private:
    JsonLinesTransport real_;
    Batches& batches_;
};

constexpr int kBatch = static_cast<int>(SqliteAnalyticsClient::kBatch);

// A backlog holds up neither the start nor a frame: nothing goes out through the splash and the
// first frame after it, then one bounded batch a frame until it is all out, once and in order.
TEST(AnalyticsBacklog, WaitsPastTheFirstMenuFrameThenDrainsABoundedBatchAFrame) {
    TempFolder folder;
    const int backlog = 2 * kBatch + 22;
    leaveQueued(folder.path(), backlog);
    mb::Log log;
    Batches batches;
    SqliteAnalyticsClient client(folder.path(), log,
                                 std::make_unique<CountingTransport>(folder.path(), batches));
    const struct {
        bool pastTheSplash;
        int delivered;
    } frames[] = {
        {false, 0},         {false, 0},      {true, 0},       {true, kBatch},
        {true, 2 * kBatch}, {true, backlog}, {true, backlog}, {true, backlog},
    };
    int number = 0;
    for (const auto& frame : frames) {
        SCOPED_TRACE("frame " + std::to_string(++number));
        client.frameShown(frame.pastTheSplash);
        EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, frame.delivered));
    }
    EXPECT_FALSE(client.draining());
    client.sendRest();  // the end of the run finds nothing left to send
    EXPECT_EQ(batches.writes, 3);
    EXPECT_EQ(batches.largest, SqliteAnalyticsClient::kBatch);
    EXPECT_EQ(queuedRows(folder.path()), 0);
    EXPECT_TRUE(log.lines().empty());
}

// The game's own send during the splash takes one batch of the backlog, no more, and its event
// goes out behind the backlog.
TEST(AnalyticsBacklog, AnEventSentBeforeTheMenuGoesBehindTheBacklogInBoundedBatches) {
    TempFolder folder;
    const int backlog = kBatch + 36;
    leaveQueued(folder.path(), backlog);
    mb::Log log;
    SqliteAnalyticsClient client(folder.path(), log);
    client.frameShown(false);
    client.reportEvent(numbered(backlog).name, numbered(backlog).params);
    client.sendBufferedEvents();
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, kBatch));
    client.frameShown(false);
    client.frameShown(true);
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, kBatch)) << "waits past the menu frame";
    client.frameShown(true);
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, backlog + 1));
    EXPECT_EQ(queuedRows(folder.path()), 0);
    EXPECT_TRUE(log.lines().empty());
}

// On a worker the backlog keeps the same start, then drains there with no frame to wait on; a
// report and a send still take effect in call order.
TEST(AnalyticsBacklog, OnAWorkerTheBacklogWaitsForTheMenuThenDrainsWithoutFrames) {
    TempFolder folder;
    const int backlog = 2 * kBatch + 22;
    leaveQueued(folder.path(), backlog);
    mb::Log log;
    SqliteAnalyticsClient client(folder.path(), log, nullptr,
                                 SqliteAnalyticsClient::Delivery::OnWorker);
    for (const bool pastTheSplash : {false, true}) {
        client.frameShown(pastTheSplash);
        client.settle();
        EXPECT_EQ(deliveredLines(folder.path()), "");
    }
    client.frameShown(true);
    client.settle();
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, backlog)) << "no more frames needed";
    client.reportEvent(numbered(backlog).name, numbered(backlog).params);
    client.sendBufferedEvents();
    client.settle();
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, backlog + 1));
    client.sendRest();
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, backlog + 1));
    EXPECT_EQ(queuedRows(folder.path()), 0);
    EXPECT_TRUE(log.lines().empty());
}

// A report on a worker returns once its event is queued: a kill right after it loses nothing.
TEST(AnalyticsBacklog, OnAWorkerAReportOutlivesAKillRightAfterIt) {
    TempFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        mb::Log log;
        SqliteAnalyticsClient client(folder.path(), log, nullptr,
                                     SqliteAnalyticsClient::Delivery::OnWorker);
        for (int n = 0; n < 3; ++n) client.reportEvent(numbered(n).name, numbered(n).params);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    mb::Log log;
    SqliteAnalyticsClient(folder.path(), log).sendRest();
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, 3));
    EXPECT_TRUE(log.lines().empty());
}

enum class KillPoint { AfterReporting, AfterMarking, HalfTheBatch, AfterTheBatch, AfterTheSync };

// The real JSON-lines transport, except that the second batch, or the sync, kills the process at
// `point`: between the durable steps of a delivery, or half way through the batch's write.
class BatchKillingTransport final : public mb::AnalyticsTransport {
public:
    BatchKillingTransport(const std::filesystem::path& folder, KillPoint point)
        : folder_(folder), real_(folder), point_(point) {}

    std::optional<std::int64_t> nextPosition(std::string& error) override {
        return real_.nextPosition(error);
    }
    bool deliver(const AnalyticsEvent& event, std::string& error) override {
        return real_.deliver(event, error);
    }
    std::optional<std::vector<std::int64_t>> nextPositions(
        const std::vector<AnalyticsEvent>& events, std::string& error) override {
        return real_.nextPositions(events, error);
    }
    bool write(const std::vector<AnalyticsEvent>& events, std::string& error) override {
        if (++writes_ < 2 || point_ == KillPoint::AfterTheSync) return real_.write(events, error);
        if (point_ == KillPoint::HalfTheBatch) {
            const std::string line = JsonLinesTransport::line(events.at(1));
            writeRaw(JsonLinesTransport::line(events.at(0)) + line.substr(0, line.size() / 2));
        }
        if (point_ == KillPoint::AfterTheBatch) real_.write(events, error);
        ::kill(::getpid(), SIGKILL);
        return false;
    }
    bool sync(std::string& error) override {
        const bool synced = real_.sync(error);
        if (point_ == KillPoint::AfterTheSync) ::kill(::getpid(), SIGKILL);
        return synced;
    }
    Landed landedAt(std::int64_t position, const AnalyticsEvent& event,
                    std::string& error) override {
        return real_.landedAt(position, event, error);
    }

private:
    void writeRaw(const std::string& text) {
        const std::string file = (folder_ / JsonLinesTransport::kFileName).string();
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        if (fd >= 0 && ::write(fd, text.data(), text.size()) > 0) ::close(fd);
    }

    std::filesystem::path folder_;
    JsonLinesTransport real_;
    KillPoint point_;
    int writes_ = 0;
};

// The child sends a first batch whole, reports three more events and is killed at `point` in
// the second batch (or in the sync as it closes); it never returns into the test.
[[noreturn]] void sendAndDie(const std::filesystem::path& folder, KillPoint point) {
    mb::Log log;
    {
        SqliteAnalyticsClient client(folder, log,
                                     std::make_unique<BatchKillingTransport>(folder, point));
        for (int n = 0; n < 2; ++n) client.reportEvent(numbered(n).name, numbered(n).params);
        client.sendBufferedEvents();
        for (int n = 2; n < 5; ++n) client.reportEvent(numbered(n).name, numbered(n).params);
        if (point == KillPoint::AfterReporting) ::kill(::getpid(), SIGKILL);
        client.sendBufferedEvents();
    }
    ::_exit(1);
}

class AnalyticsBatchKillTest : public ::testing::TestWithParam<KillPoint> {};

TEST_P(AnalyticsBatchKillTest, TheNextRunDeliversEveryEventOfTheBatchExactlyOnce) {
    TempFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) sendAndDie(folder.path(), GetParam());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    mb::Log log;
    {
        SqliteAnalyticsClient next(folder.path(), log);
        next.sendRest();
    }
    EXPECT_EQ(deliveredLines(folder.path()), linesFor(0, 5));
    EXPECT_EQ(queuedRows(folder.path()), 0);
    EXPECT_EQ(sentRows(folder.path()), 0) << "the closing sync empties the sent list";
    std::vector<std::string> said;
    if (GetParam() == KillPoint::HalfTheBatch) {
        said.push_back(
            "Analytics torn line cut: " + (folder.path() / JsonLinesTransport::kFileName).string() +
            ": the " + std::to_string(JsonLinesTransport::line(numbered(3)).size() / 2) +
            " bytes a delivery cut short left at byte " + std::to_string(linesFor(0, 3).size()));
    }
    EXPECT_EQ(log.lines(), said);
}

std::string killPointName(const ::testing::TestParamInfo<KillPoint>& kill) {
    const char* names[] = {"AfterReporting", "AfterMarking", "HalfTheBatch", "AfterTheBatch",
                           "AfterTheSync"};
    return names[static_cast<int>(kill.param)];
}

void PrintTo(KillPoint point, std::ostream* out) {
    *out << killPointName({point, 0});
}

INSTANTIATE_TEST_SUITE_P(KillPoints, AnalyticsBatchKillTest,
                         ::testing::Values(KillPoint::AfterReporting, KillPoint::AfterMarking,
                                           KillPoint::HalfTheBatch, KillPoint::AfterTheBatch,
                                           KillPoint::AfterTheSync),
                         killPointName);

// A row an earlier layout of the queue marked with the position its delivery began is settled
// the same way: delivered if it is there whole, else (a torn start cut off) delivered again.
TEST(AnalyticsBacklog, ARowMarkedByTheEarlierLayoutIsDeliveredOnce) {
    const std::string a = JsonLinesTransport::line({"a", {}});
    const struct {
        const char* name;
        std::string before;
    } cases[] = {
        {"its line is there", a},
        {"nothing is there", ""},
        {"half its line is there", a.substr(0, a.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        leaveQueued(folder.path(), 0);
        writeText(folder.path() / JsonLinesTransport::kFileName, c.before);
        ASSERT_EQ(queryQueue(folder.path(),
                             "INSERT INTO events (name, params, delivering_at) "
                             "VALUES ('a', '[]', 0), ('b', '[]', NULL)"),
                  0);
        mb::Log log;
        SqliteAnalyticsClient(folder.path(), log).sendRest();
        EXPECT_EQ(deliveredLines(folder.path()), a + JsonLinesTransport::line({"b", {}}));
        EXPECT_EQ(queuedRows(folder.path()), 0);
    }
}

}  // namespace
