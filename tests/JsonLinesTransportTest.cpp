#include <gtest/gtest.h>

#include <string>

#include "AnalyticsFiles.h"
#include "TempFolder.h"
#include "sdk/analytics/JsonLinesTransport.h"

namespace {

using Landed = mb::AnalyticsTransport::Landed;

const mb::AnalyticsEvent kA{"a", {{"x", std::int32_t{1}}}};
const mb::AnalyticsEvent kB{"b", {{"x", std::string("1")}}};

TEST(JsonLinesTransport, KeepsEachEventOnOneLineEscapingTextAndReplacingBadUtf8) {
    const mb::AnalyticsEvent event{
        "say",
        {{"text", std::string("a\"b\\c\nd\tnote: \xc3\xa9")}, {"bad", std::string("x\xff")}}};
    EXPECT_EQ(mb::JsonLinesTransport::line(event),
              "{\"event\":\"say\",\"params\":{\"text\":\"a\\\"b\\\\c\\nd\\tnote: \xc3\xa9\","
              "\"bad\":\"x\xef\xbf\xbd\"}}\n");
}

TEST(JsonLinesTransport, CutsATornLastLineBeforeTheNextDelivery) {
    const struct {
        const char* before;
        const char* kept;
    } cases[] = {
        {"", ""},
        {"{\"event\":\"x\",\"par", ""},
        {"whole\n", "whole\n"},
        {"whole\n{\"event\":\"x\"", "whole\n"},
        {"one\ntwo\nthr", "one\ntwo\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TempFolder folder;
        writeText(folder.path() / mb::JsonLinesTransport::kFileName, c.before);
        mb::JsonLinesTransport transport(folder.path());
        std::string error;
        ASSERT_TRUE(transport.deliver(kA, error)) << error;
        EXPECT_EQ(deliveredLines(folder.path()), c.kept + mb::JsonLinesTransport::line(kA));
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
    mb::JsonLinesTransport transport(folder.path() / "missing");
    std::string error;
    EXPECT_FALSE(transport.deliver(kA, error));
    EXPECT_EQ(error, (folder.path() / "missing" / "analytics.jsonl").string() +
                         ": open: No such file or directory");
    EXPECT_EQ(transport.landedAt(0, kA, error), Landed::Unknown);
}

}  // namespace
