/*
 * Checks a transport that appends analytics events to a file, one JSON line for an event, and can
 * tell afterwards whether a given event arrived. nextPosition() gives the byte where the next line
 * will start, deliver() appends the line, and landedAt() compares the bytes at a recorded position
 * with the event's line. The tests prepare the file's earlier content in a fresh TempFolder, run
 * these calls, and then compare both the file and the log, so a change that is made silently fails
 * as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AnalyticsFiles.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "sdk/analytics/JsonLinesTransport.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"

namespace {

using Landed = mb::AnalyticsTransport::Landed;

// The two events differ in name and in the type of x, a number against a text. Their lines are 31
// and 33 bytes long, newline included, so after both are delivered to an empty file kB starts at
// byte 31 and the file ends at 64.
const mb::AnalyticsEvent kA{"a", {{"x", std::int32_t{1}}}};
const mb::AnalyticsEvent kB{"b", {{"x", std::string("1")}}};

TEST(JsonLinesTransport, KeepsEachEventOnOneLineEscapingTextAndReplacingBadUtf8) {
    const mb::AnalyticsEvent event{
        "say",
        {{"text", std::string("a\"b\\c\nd\tnote: \xc3\xa9")}, {"bad", std::string("x\xff")}}};
    // A newline inside the text is written as the two characters \n, so the only raw newline is
    // the one ending the line. The bytes c3 a9 are valid UTF-8 and stay; ff can't occur in UTF-8
    // and becomes U+FFFD, the bytes ef bf bd.
    EXPECT_EQ(mb::JsonLinesTransport::line(event),
              "{\"event\":\"say\",\"params\":{\"text\":\"a\\\"b\\\\c\\nd\\tnote: \xc3\xa9\","
              "\"bad\":\"x\xef\xbf\xbd\"}}\n");
}

// An unfinished last line the app has no record of is not the app's to cut, however long: the
// next event starts a new line after it, and that is said once.
TEST(JsonLinesTransport, KeepsAnUnfinishedLastLineItDidNotWriteAndStartsANewLineAfterIt) {
    // kept is before plus the newline that closes an unfinished line. Empty content and content
    // already ending in a newline get nothing added.
    const struct {
        const char* before;
        const char* kept;
    } cases[] = {
        {"", ""},
        {"whole\n", "whole\n"},
        {"x", "x\n"},
        {"whole\n{\"event\":\"a\",\"par", "whole\n{\"event\":\"a\",\"par\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TempFolder folder;
        const auto file = folder.path() / mb::JsonLinesTransport::kFileName;
        writeText(file, c.before);
        mb::Log log;
        mb::JsonLinesTransport transport(folder.path(), &log);
        std::string error;
        const auto kept = static_cast<std::int64_t>(std::string(c.kept).size());
        // The position has to count the closing newline: for "x" it is 2, not 1. Without that, the
        // position recorded for kA would point at the newline instead of its line.
        ASSERT_EQ(transport.nextPosition(error), kept) << error;
        ASSERT_TRUE(transport.deliver(kA, error) && transport.deliver(kB, error)) << error;
        EXPECT_EQ(deliveredLines(folder.path()),
                  c.kept + mb::JsonLinesTransport::line(kA) + mb::JsonLinesTransport::line(kB));
        // kB already follows kA here, so Yes doesn't depend on the event being last in the file.
        EXPECT_EQ(transport.landedAt(kept, kA, error), Landed::Yes);
        std::vector<std::string> said;
        // Two events were delivered, yet the whole log must equal this one entry, which proves the
        // message isn't repeated for the second.
        if (std::string(c.before) != c.kept) {
            said.push_back("Analytics file kept as it is: " + file.string() +
                           ": it ends in an unfinished line this app did not write; the next "
                           "event starts a new line");
        }
        EXPECT_EQ(log.lines(), said);
    }
}

// landedAt() is asked with the position the queue recorded for the event: a start of that
// event's line there, and nothing after it, is what a killed delivery left, and only that goes.
TEST(JsonLinesTransport, CutsOnlyATornStartOfTheEventAtItsRecordedPosition) {
    const std::string a = mb::JsonLinesTransport::line(kA), b = mb::JsonLinesTransport::line(kB);
    const auto afterA = static_cast<std::int64_t>(a.size());
    // after shows what may be cut. The first two rows hold a pure start of kB's line, of 1 and 32
    // bytes, and lose it. The third agrees with kB up to the name and then differs, the fourth
    // differs at its first byte, and the last has } where kB's line has a comma, so these three
    // stay whole.
    const struct {
        const char* name;
        std::string before;
        std::int64_t position;
        const mb::AnalyticsEvent& event;
        std::string after;
    } cases[] = {
        {"one byte of it", a + "{", afterA, kB, a},
        {"all but its newline", a + b.substr(0, b.size() - 1), afterA, kB, a},
        {"another event's start", a + "{\"event\":\"a", afterA, kB, a + "{\"event\":\"a"},
        {"a byte before its start", a + "x{", afterA, kB, a + "x{"},
        {"its start, then more", "{\"event\":\"b\"}", 0, kB, "{\"event\":\"b\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder.path() / mb::JsonLinesTransport::kFileName;
        writeText(file, c.before);
        mb::Log log;
        mb::JsonLinesTransport transport(folder.path(), &log);
        std::string error;
        // The answer is No whether or not bytes were cut, since the event isn't there whole in any
        // row. The file and the log tell the rows apart.
        EXPECT_EQ(transport.landedAt(c.position, c.event, error), Landed::No) << error;
        EXPECT_EQ(deliveredLines(folder.path()), c.after);
        std::vector<std::string> said;
        if (c.after != c.before) {
            const std::size_t cut = c.before.size() - c.after.size();
            said.push_back("Analytics torn line cut: " + file.string() + ": the " +
                           std::to_string(cut) + (cut == 1 ? " byte" : " bytes") +
                           " a delivery cut short left at byte " + std::to_string(c.position));
        }
        EXPECT_EQ(log.lines(), said);
    }
}

// A link or anything else but a regular file in the file's place is not written to, nor is what
// it points at; the events stay queued for a later send.
TEST(JsonLinesTransport, RefusesAnythingButARegularFileAndTheEventsStayQueued) {
    namespace fs = std::filesystem;
    const char* const kLink =
        ": a symbolic link, which is not followed; no event is written "
        "through it";
    const char* const kOther = ": not a regular file; no event is written to it";
    const struct {
        const char* name;
        void (*make)(const fs::path& file);
        const char* reason;
    } cases[] = {
        {"a link to a file",
         [](const fs::path& file) {
             // The target's text has no final newline, so opening it through the link and closing
             // its last line would show as a change below.
             writeText(file.parent_path() / "target", "last line");
             fs::create_symlink(file.parent_path() / "target", file);
         },
         kLink},
        {"a link to nothing",
         [](const fs::path& file) { fs::create_symlink(file.parent_path() / "target", file); },
         kLink},
        {"a FIFO", [](const fs::path& file) { ::mkfifo(file.c_str(), 0644); }, kOther},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, kOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder.path() / mb::JsonLinesTransport::kFileName;
        const auto target = folder.path() / "target";
        c.make(file);
        // Taken before the send: for the link to nothing it is false, and a write that followed
        // the link would create the target and make the later comparison fail.
        const bool hadTarget = fs::exists(target);
        mb::Log log;
        // The whole client is used rather than the transport alone, because the queue belongs to
        // it: the event must still be a queued row after the send has failed.
        mb::SqliteAnalyticsClient client(folder.path(), log);
        client.reportEvent(kA.name, kA.params);
        client.sendBufferedEvents();
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"Analytics send failed: " + file.string() + c.reason});
        EXPECT_EQ(queuedRows(folder.path()), 1);
        EXPECT_EQ(fs::exists(target), hadTarget);
        EXPECT_EQ(readText(target), hadTarget ? "last line" : "");
    }
}

TEST(JsonLinesTransport, TellsWhetherAnEventLandedWholeAtAPosition) {
    TempFolder folder;
    mb::JsonLinesTransport transport(folder.path());
    std::string error;
    ASSERT_EQ(transport.nextPosition(error), 0);
    ASSERT_TRUE(transport.deliver(kA, error) && transport.deliver(kB, error)) << error;
    const auto afterA = static_cast<std::int64_t>(mb::JsonLinesTransport::line(kA).size());
    const std::int64_t end = *transport.nextPosition(error);
    ASSERT_EQ(end, afterA + static_cast<std::int64_t>(mb::JsonLinesTransport::line(kB).size()));

    // With afterA at 31 and end at 64, the No rows cover the other event's whole line, the end of
    // the file, a negative position and a position one byte inside kA's own line.
    const struct {
        std::int64_t position;
        const mb::AnalyticsEvent& event;
        Landed landed;
    } cases[] = {
        {0, kA, Landed::Yes},     {afterA, kB, Landed::Yes}, {0, kB, Landed::No},
        {afterA, kA, Landed::No}, {end, kA, Landed::No},     {-1, kA, Landed::No},
        {1, kA, Landed::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(transport.landedAt(c.position, c.event, error), c.landed);
    }
}

TEST(JsonLinesTransport, FailsNamingTheFileWhenItCannotBeOpened) {
    TempFolder folder;
    // The folder "missing" is never created, so opening the file in it fails, and the system's
    // reason must follow the path in the error.
    mb::JsonLinesTransport transport(folder.path() / "missing");
    std::string error;
    EXPECT_FALSE(transport.deliver(kA, error));
    EXPECT_EQ(error, (folder.path() / "missing" / "analytics.jsonl").string() +
                         ": open: No such file or directory");
    // Unknown keeps a file that couldn't be examined apart from No, which says that the line isn't
    // there.
    EXPECT_EQ(transport.landedAt(0, kA, error), Landed::Unknown);
}

}  // namespace
