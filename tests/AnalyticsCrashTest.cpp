/*
 * Checks that queued analytics events survive a SIGKILL, each delivered once and in order. A
 * forked child reports three events and dies at a chosen KillPoint; the parent then opens a new
 * client on the same folder, sends what is left and compares the delivered file with the expected
 * lines. The folder is all the two processes share, so whatever the second client knows about the
 * broken delivery it must have read from disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AnalyticsFiles.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "sdk/analytics/JsonLinesTransport.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"

namespace {

// The order matters: killPointName uses the enumerator's value as an index into its list of names.
enum class KillPoint { AfterReporting, BeforeTheLine, InTheMiddleOfTheLine, AfterTheLine };

// The real JSON-lines transport, except that the second delivery kills the process at `point`.
class KillingTransport final : public mb::AnalyticsTransport {
public:
    KillingTransport(const std::filesystem::path& folder, KillPoint point)
        : folder_(folder), real_(folder), point_(point) {}

    std::optional<std::int64_t> nextPosition(std::string& error) override {
        return real_.nextPosition(error);
    }
    // The first delivery goes through whole. The second writes nothing, half a line or the full
    // line, depending on the point, and then kills the process before the client can learn the
    // result.
    bool deliver(const mb::AnalyticsEvent& event, std::string& error) override {
        if (++deliveries_ < 2) return real_.deliver(event, error);
        if (point_ == KillPoint::InTheMiddleOfTheLine) writeHalfLine(event);
        if (point_ == KillPoint::AfterTheLine) real_.deliver(event, error);
        ::kill(::getpid(), SIGKILL);
        return false;
    }
    Landed landedAt(std::int64_t position, const mb::AnalyticsEvent& event,
                    std::string& error) override {
        return real_.landedAt(position, event, error);
    }

private:
    void writeHalfLine(const mb::AnalyticsEvent& event) {
        const std::string line = mb::JsonLinesTransport::line(event);
        const std::string file = (folder_ / mb::JsonLinesTransport::kFileName).string();
        // There is no O_CREAT, so the file must already exist, and O_APPEND puts the half line
        // right behind the first event's line.
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        if (fd >= 0 && ::write(fd, line.data(), line.size() / 2) > 0) ::fsync(fd);
    }

    std::filesystem::path folder_;
    mb::JsonLinesTransport real_;
    KillPoint point_;
    int deliveries_ = 0;
};

// Three events give each state at the kill: the first is delivered, the second is in progress and
// the third is still waiting.
const mb::AnalyticsEvent kEvents[] = {
    {"level_start", {{"level_name", std::string("piano")}, {"level_count", std::int32_t{1}}}},
    {"tap", {{"time", std::string("2")}, {"first", true}}},
    {"level_end", {{"level_name", std::string("piano")}}},
};

class AnalyticsCrashTest : public ::testing::TestWithParam<KillPoint> {};

// The child reports the events and is killed at the given point; it never returns into the test.
[[noreturn]] void runAndDie(const std::filesystem::path& folder, KillPoint point) {
    mb::Log log;
    mb::SqliteAnalyticsClient client(folder, log,
                                     std::make_unique<KillingTransport>(folder, point));
    for (const mb::AnalyticsEvent& e : kEvents) client.reportEvent(e.name, e.params);
    if (point == KillPoint::AfterReporting) ::kill(::getpid(), SIGKILL);
    // The kill happens inside this call. Should it not, the child exits normally with 1 and the
    // parent's check for SIGKILL fails.
    client.sendBufferedEvents();
    ::_exit(1);
}

TEST_P(AnalyticsCrashTest, EveryEventIsDeliveredExactlyOnceAfterAKill) {
    TempFolder folder;
    // The fork comes before the parent opens any client, since an SQLite connection must not be
    // carried across a fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) runAndDie(folder.path(), GetParam());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Without this check, a child that ended some other way could let the test pass with no
    // interrupted delivery at all.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    mb::Log log;
    // The client is a temporary, destroyed at the end of this statement, before the files are read
    // below.
    mb::SqliteAnalyticsClient(folder.path(), log).sendBufferedEvents();

    std::string expected;
    for (const mb::AnalyticsEvent& e : kEvents) expected += mb::JsonLinesTransport::line(e);
    EXPECT_EQ(deliveredLines(folder.path()), expected);
    EXPECT_EQ(queuedRows(folder.path()), 0);
    // The half line is cut because the queue recorded where its delivery began; that is said.
    std::vector<std::string> said;
    // The cut starts where the first event's line ends, and its length is half the second line,
    // rounded down just as writeHalfLine does. For the other points the log must stay empty.
    if (GetParam() == KillPoint::InTheMiddleOfTheLine) {
        said.push_back("Analytics torn line cut: " +
                       (folder.path() / mb::JsonLinesTransport::kFileName).string() + ": the " +
                       std::to_string(mb::JsonLinesTransport::line(kEvents[1]).size() / 2) +
                       " bytes a delivery cut short left at byte " +
                       std::to_string(mb::JsonLinesTransport::line(kEvents[0]).size()));
    }
    EXPECT_EQ(log.lines(), said);
}

std::string killPointName(const ::testing::TestParamInfo<KillPoint>& kill) {
    const char* names[] = {"AfterReporting", "BeforeTheLine", "InTheMiddleOfTheLine",
                           "AfterTheLine"};
    return names[static_cast<int>(kill.param)];
}

// GoogleTest finds this by argument-dependent lookup and prints the point's name in failures. The
// 0 only fills the index field, which killPointName does not read.
void PrintTo(KillPoint point, std::ostream* out) {
    *out << killPointName({point, 0});
}

INSTANTIATE_TEST_SUITE_P(KillPoints, AnalyticsCrashTest,
                         ::testing::Values(KillPoint::AfterReporting, KillPoint::BeforeTheLine,
                                           KillPoint::InTheMiddleOfTheLine,
                                           KillPoint::AfterTheLine),
                         killPointName);

}  // namespace
