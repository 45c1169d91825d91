/*
 * Checks the road of an analytics event from report to delivery: the client stores it in a
 * database in its data folder, and a later send hands it to a transport and takes it off the
 * queue. Most tests plug in a transport that records into a Received held by the fixture, so they
 * can make the link fail and still read what arrived after a client is gone; others let the client
 * write its JSON lines and read those back. A client in an inner block, or a temporary one, plays
 * a separate run, since its end closes that run before the next opens the same folder. The last
 * two tests queue events the same way and then start the whole program on that folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalyticsFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"

namespace {

using mb::AnalyticsEvent;
using mb::AnalyticsTransport;

// What a RecordingTransport received; a position is an index into `events`.
struct Received {
    std::vector<AnalyticsEvent> events;
    // While true, deliver refuses and records nothing, so the next position does not move either.
    bool failing = false;
};

// Keeps only a reference, because the client owns and destroys its transport while the test still
// needs the record afterwards. The Received must therefore outlive each client made with it.
class RecordingTransport final : public AnalyticsTransport {
public:
    explicit RecordingTransport(Received& received) : received_(received) {}

    std::optional<std::int64_t> nextPosition(std::string&) override {
        // The index the next delivered event will take: with two events recorded this is 2,
        // deliver then puts the event at index 2, and landedAt(2, event) finds it there.
        return static_cast<std::int64_t>(received_.events.size());
    }
    bool deliver(const AnalyticsEvent& event, std::string& error) override {
        if (received_.failing) {
            // The tests compare this text as the tail of the line "Analytics send failed: link
            // down".
            error = "link down";
            return false;
        }
        received_.events.push_back(event);
        return true;
    }
    Landed landedAt(std::int64_t position, const AnalyticsEvent& event, std::string&) override {
        // The range is checked before the element is read, so a position nothing was delivered to
        // yet, such as 2 with two events recorded, answers No instead of reading past the end.
        const auto at = static_cast<std::size_t>(position);
        return at < received_.events.size() && received_.events[at] == event ? Landed::Yes
                                                                             : Landed::No;
    }

private:
    Received& received_;
};

// The parameter is the same for each name, so events differ by name alone. The runner tests report
// {"n", 1} by hand and compare with event("a"), so a change here must be made there too.
AnalyticsEvent event(const std::string& name) {
    return {name, {{"n", std::int32_t{1}}}};
}

// GoogleTest builds a new fixture for each test, so the folder, the log and the record start
// empty; within one test they are shared by all clients the test makes.
class SqliteAnalyticsClientTest : public ::testing::Test {
protected:
    // Each call makes a new client and a new transport over the same record, so what successive
    // clients deliver adds up in `received`, in order.
    std::unique_ptr<mb::SqliteAnalyticsClient> recordingClient(const std::filesystem::path& dir) {
        return std::make_unique<mb::SqliteAnalyticsClient>(
            dir, log, std::make_unique<RecordingTransport>(received));
    }
    void report(mb::AnalyticsClient& client, const AnalyticsEvent& e) {
        client.reportEvent(e.name, e.params);
    }

    TempFolder folder;
    mb::Log log;
    Received received;
};

TEST_F(SqliteAnalyticsClientTest, DeliversInReportOrderAsExactJsonLinesAndEmptiesTheQueue) {
    // Made without a transport of its own, so the events end up in the file that deliveredLines
    // reads.
    mb::SqliteAnalyticsClient client(folder.path(), log);
    client.reportEvent("level_start", {{"level_name", std::string("piano")},
                                       {"level_count", std::int32_t{1}},
                                       {"level_type", std::string("normal")}});
    client.reportEvent("tap", {{"time", std::string("2")},
                               {"low", std::int32_t{-2147483647 - 1}},
                               {"high", std::int32_t{2147483647}},
                               {"first", true},
                               {"muted", false}});
    client.sendBufferedEvents();
    // Reported after a first send, so it must be added behind the two lines already there, and its
    // empty parameter list must come out as {} rather than be left out.
    client.reportEvent("menu_open", {});
    client.sendBufferedEvents();

    EXPECT_EQ(
        deliveredLines(folder.path()),
        R"({"event":"level_start","params":{"level_name":"piano","level_count":1,"level_type":"normal"}}
{"event":"tap","params":{"time":"2","low":-2147483648,"high":2147483647,"first":true,"muted":false}}
{"event":"menu_open","params":{}}
)");
    EXPECT_EQ(queuedRows(folder.path()), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteAnalyticsClientTest, EventsLeftByAnEarlierRunAreDeliveredOnceByTheNextSend) {
    {
        // This client is never told to send, so its end must leave both rows in the database.
        mb::SqliteAnalyticsClient earlier(folder.path(), log);
        report(earlier, event("a"));
        report(earlier, event("b"));
    }
    EXPECT_EQ(queuedRows(folder.path()), 2);

    // Built with the transport's own line function: this test is about which events go out and how
    // often, while the exact text is pinned by the test above.
    const std::string expected = mb::JsonLinesTransport::line(event("a")) +
                                 mb::JsonLinesTransport::line(event("b")) +
                                 mb::JsonLinesTransport::line(event("c"));
    {
        mb::SqliteAnalyticsClient next(folder.path(), log);
        EXPECT_EQ(deliveredLines(folder.path()), "") << "nothing goes out before the first send";
        report(next, event("c"));
        next.sendBufferedEvents();
        // The repeated send, and the one by a further client below, must find nothing: a row left
        // behind after delivery would show up as a second line.
        next.sendBufferedEvents();
    }
    mb::SqliteAnalyticsClient(folder.path(), log).sendBufferedEvents();

    EXPECT_EQ(deliveredLines(folder.path()), expected);
    EXPECT_EQ(queuedRows(folder.path()), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteAnalyticsClientTest, FailedSendKeepsEveryEventWithOneLogLinePerSend) {
    // The length is given because a string made from the literal alone would stop at the NUL and
    // hold just "a". The name has to come back from the database with all three characters.
    const AnalyticsEvent withNul = event(std::string("a\0z", 3));
    auto client = recordingClient(folder.path());
    report(*client, withNul);
    report(*client, event("b"));
    received.failing = true;
    client->sendBufferedEvents();
    client->sendBufferedEvents();
    // Two sends with two events waiting give two lines, not four: a failure is logged once for the
    // send, not once for each event.
    EXPECT_EQ(log.lines(), (std::vector<std::string>(2, "Analytics send failed: link down")));
    EXPECT_EQ(queuedRows(folder.path()), 2);

    received.failing = false;
    report(*client, event("c"));
    client->sendBufferedEvents();
    client->sendBufferedEvents();
    // The kept events go before the one reported later, and the second send after the repair adds
    // no copies.
    EXPECT_EQ(received.events, (std::vector{withNul, event("b"), event("c")}));
    EXPECT_EQ(queuedRows(folder.path()), 0);
}

// One way to make the database unusable. `prepare` is a plain function pointer, so the lambdas
// given for it cannot capture anything and get the root as an argument.
struct UnavailableCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Prepares a data folder inside `root` whose database cannot be used, and returns it.
    std::filesystem::path (*prepare)(const std::filesystem::path& root);
    // The end of the expected log line, after the path of the database.
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// struct would be shown as raw bytes.
void PrintTo(const UnavailableCase& unavailable, std::ostream* out) {
    *out << unavailable.name;
}

class StorageUnavailableTest : public SqliteAnalyticsClientTest,
                               public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(StorageUnavailableTest, LogsOneLineAndStillDeliversFromMemoryInOrder) {
    const std::filesystem::path data = GetParam().prepare(folder.path());
    // Read before a client opens the folder, so that the last check can tell whether the client
    // changed the file.
    const std::string before = readText(data / mb::SqliteEventQueue::kFileName);
    auto client = recordingClient(data);
    report(*client, event("a"));
    report(*client, event("b"));
    // The failed send in between shows that the events held in memory also survive a failure and
    // go out with the next send.
    received.failing = true;
    client->sendBufferedEvents();
    received.failing = false;
    client->sendBufferedEvents();
    report(*client, event("c"));
    client->sendBufferedEvents();

    EXPECT_EQ(received.events, (std::vector{event("a"), event("b"), event("c")}));
    const std::string db = (data / mb::SqliteEventQueue::kFileName).string();
    // Three reports still give a single storage line, and it comes before the line of the failed
    // send.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Analytics storage unavailable: " + db + ": " + GetParam().reason,
                               "Analytics send failed: link down"}));
    EXPECT_EQ(readText(data / mb::SqliteEventQueue::kFileName), before) << "left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, StorageUnavailableTest,
    ::testing::Values(UnavailableCase{"ParentIsAFile",
                                      [](const std::filesystem::path& root) {
                                          // A path below a regular file can be neither created nor
                                          // opened, which the system reports as "Not a directory".
                                          writeText(root / "file", "not a folder");
                                          return root / "file" / "data";
                                      },
                                      "Not a directory"},
                      // A database that cannot be opened is no damaged one: it stays in place.
                      UnavailableCase{"DatabaseIsASymlinkLoop",
                                      [](const std::filesystem::path& root) {
                                          const auto db = root / mb::SqliteEventQueue::kFileName;
                                          // The link points to itself, so following it never
                                          // reaches a file and SQLite cannot open the database.
                                          std::filesystem::create_symlink(db, db);
                                          return root;
                                      },
                                      "unable to open database file"}),
    [](const auto& unavailable) { return std::string(unavailable.param.name); });

// A damaged database would fail every later start too; it goes aside and a durable queue starts
// again empty, so events reported after it still outlive the run.
TEST_F(SqliteAnalyticsClientTest, ADamagedDatabaseIsSetAsideAndAnEmptyQueueTakesItsPlace) {
    const std::filesystem::path db = folder.path() / mb::SqliteEventQueue::kFileName;
    const std::filesystem::path bad = folder.path() / "analytics.sqlite3.bad";
    // Each entry leaves a damaged file at the database's path and names the SQLite message
    // expected for that damage.
    const struct {
        const char* name;
        void (*damage)(const std::filesystem::path& file);
        const char* reason;
    } cases[] = {
        {"two bytes of text", [](const std::filesystem::path& file) { writeText(file, "gg"); },
         "file is not a database"},
        {"a queue whose first page is broken",
         [](const std::filesystem::path& file) {
             // A log of its own, so that nothing said while the old queue is made gets into the
             // log the test compares.
             mb::Log quiet;
             // The temporary client is gone at the end of this statement, so the database is
             // closed before its bytes are read and changed.
             mb::SqliteAnalyticsClient(file.parent_path(), quiet).reportEvent("old", {});
             std::string bytes = readText(file);
             // The 100 bytes of file header before this one stay intact, so the file still passes
             // as a database and fails with another message than the plain text does.
             bytes[100] = '\xff';  // the type of the first page's b-tree
             writeText(file, bytes);
         },
         "database disk image is malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second round could find the file set aside by the first.
        std::filesystem::remove(bad);
        log.clear();
        c.damage(db);
        const std::string damaged = readText(db);
        {
            // The client ends without a send, so that "a" has to be found in the new database
            // afterwards.
            auto client = recordingClient(folder.path());
            report(*client, event("a"));
        }
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "Analytics storage damaged: " + db.string() + ": " + c.reason +
                                   "; kept as analytics.sqlite3.bad, "
                                   "starting an empty queue"});
        EXPECT_EQ(readText(bad), damaged);
        EXPECT_EQ(queuedRows(folder.path()), 1) << "the fresh queue is durable";

        log.clear();
        // A second client sends what the first one stored, which proves that the replacement queue
        // outlived its maker.
        recordingClient(folder.path())->sendBufferedEvents();
        // The streamed message is evaluated only when the check fails, and then there is a first
        // line to show.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_EQ(queuedRows(folder.path()), 0);
    }
    // The record is not cleared between the rounds, so it holds one "a" from each; "old" was in
    // the damaged file and must not appear.
    EXPECT_EQ(received.events, (std::vector{event("a"), event("a")}));
}

TEST_F(SqliteAnalyticsClientTest, StorageLostMidRunKeepsLaterEventsInMemory) {
    auto client = recordingClient(folder.path());
    report(*client, event("a"));
    // Dropping the table from outside makes every later write fail; "a" goes with it.
    ASSERT_EQ(queryQueue(folder.path(), "DROP TABLE events"), 0);
    // This is the first write to fail. The event is kept in memory instead, "c" joins it there,
    // and only one log line is written for both.
    report(*client, event("b"));
    report(*client, event("c"));
    client->sendBufferedEvents();

    EXPECT_EQ(received.events, (std::vector{event("b"), event("c")}));
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning and leaves the rest of the message open.
    EXPECT_EQ(log.lines()[0].rfind("Analytics storage unavailable: ", 0), 0u) << log.lines()[0];
}

TEST_F(SqliteAnalyticsClientTest, UnreadableRowsAreDroppedWithOneLineEachAndTheRestDelivered) {
    // Takes row 1, so the rows inserted below are 2 to 5, the numbers the log lines name.
    recordingClient(folder.path())->reportEvent("a", {});
    // In turn: no JSON at all, a pair without its value, a fraction, and a whole number above the
    // 32-bit limit of 2147483647.
    for (const char* params :
         {"{not json", R"([["k"]])", R"([["k",1.5]])", R"([["k",3000000000]])"}) {
        // The values are pasted straight into the statement, which works because none of them
        // contains a single quote.
        const std::string insert =
            std::string("INSERT INTO events (name, params) VALUES ('bad', '") + params + "')";
        ASSERT_EQ(queryQueue(folder.path(), insert), 0);
    }
    auto client = recordingClient(folder.path());
    // Queued behind the unreadable rows, so it arrives only if the send goes on past them.
    client->reportEvent("b", {});
    client->sendBufferedEvents();

    EXPECT_EQ(received.events, (std::vector<AnalyticsEvent>{{"a", {}}, {"b", {}}}));
    EXPECT_EQ(queuedRows(folder.path()), 0);
    const std::string db = (folder.path() / mb::SqliteEventQueue::kFileName).string();
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            "Analytics event dropped: " + db + ": row 2: params are not a JSON list",
            "Analytics event dropped: " + db + ": row 3: a parameter is not a [key, value] pair",
            "Analytics event dropped: " + db +
                ": row 4: parameter \"k\" is not text, a 32-bit integer or a boolean",
            "Analytics event dropped: " + db +
                ": row 5: parameter \"k\" is not text, a 32-bit integer or a boolean"}));
}

// Events that could not be sent are dropped whole, from the database (its file and its log keep
// nothing readable of them) or, without storage, from memory; events reported later go out.
TEST_F(SqliteAnalyticsClientTest, DropQueuedDeletesEveryUnsentEventAndLaterOnesStillGoOut) {
    struct Case {
        const char* where;
        bool storage;
    };
    for (const Case& c : {Case{"in the database", true}, Case{"in memory", false}}) {
        SCOPED_TRACE(c.where);
        // A folder for each case, because the fixture's own would carry the first case's database
        // into the second.
        TempFolder here;
        received = {};
        const auto db = here.path() / mb::SqliteEventQueue::kFileName;
        if (!c.storage) std::filesystem::create_symlink(db, db);  // cannot be opened
        auto client = recordingClient(here.path());
        received.failing = true;
        client->reportEvent("private_event", {{"secret", std::string("kept-on-the-device")}});
        client->reportEvent("another_private_event", {});
        // A failed attempt comes first, so the drop is tested on events that a send has already
        // tried to deliver.
        client->sendBufferedEvents();
        if (c.storage) {
            ASSERT_EQ(queuedRows(here.path()), 2);
        }

        client->dropQueued();
        received.failing = false;
        client->sendBufferedEvents();
        EXPECT_TRUE(received.events.empty()) << "nothing dropped is sent";
        if (c.storage) {
            EXPECT_EQ(queuedRows(here.path()), 0);
            // Counting rows is not enough: SQLite can leave the bytes of deleted rows in the file
            // and in the write-ahead log. Both are searched while the client is still open, as the
            // last connection to close normally removes the log.
            for (const char* file : {"analytics.sqlite3", "analytics.sqlite3-wal"}) {
                const std::string bytes = readText(here.path() / file);
                EXPECT_EQ(bytes.find("kept-on-the-device"), std::string::npos) << file;
                // Also covers "another_private_event", which contains this text.
                EXPECT_EQ(bytes.find("private_event"), std::string::npos) << file;
            }
        }
        report(*client, event("later"));
        client->sendBufferedEvents();
        EXPECT_EQ(received.events, std::vector{event("later")});
    }
}

// Events a killed run left queued go out as the app starts, not only when a new event comes.
TEST(SqliteAnalyticsClientRunner, EventsLeftByAKilledRunAreSentAtStart) {
    TempFolder folder;
    const auto data = folder.path() / "data";
    mb::Log log;
    {
        // Ends without a send, which leaves both events in the database for the program to find.
        mb::SqliteAnalyticsClient killed(data, log);
        killed.reportEvent("a", {{"n", std::int32_t{1}}});
        killed.reportEvent("b", {});
    }
    // Without ads nothing is reported during this run.
    const ProgramRun run = runMusicBox(folder, "quit\n", "--ads never-ready");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compared as a whole, so an event the program added by itself would fail the test as well.
    EXPECT_EQ(deliveredLines(data),
              mb::JsonLinesTransport::line(event("a")) + mb::JsonLinesTransport::line({"b", {}}));
    EXPECT_EQ(queuedRows(data), 0);
}

// With sharing turned off, what a killed run left queued is dropped at start, never sent.
TEST(SqliteAnalyticsClientRunner, WithSharingOffEventsLeftByAKilledRunAreDroppedAtStart) {
    TempFolder folder;
    const auto data = folder.path() / "data";
    mb::Log log;
    {
        mb::SqliteAnalyticsClient killed(data, log);
        killed.reportEvent("a", {{"n", std::int32_t{1}}});
    }
    // In place before the program starts, so the setting already holds when the program meets the
    // queued event.
    writeText(data / "settings.json", R"({"AnalyticsSharing": 0})");
    const ProgramRun run = runMusicBox(folder, "quit\n", "--ads never-ready");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Checked along with the row count, since an empty queue alone would not tell a dropped event
    // from a sent one.
    EXPECT_EQ(deliveredLines(data), "");
    EXPECT_EQ(queuedRows(data), 0);
}

}  // namespace
