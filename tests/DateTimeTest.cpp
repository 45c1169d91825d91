/*
 * Checks a date type that packs a count of 100-nanosecond ticks since the start of year 1 and a
 * kind into one 64-bit value. The first tests compare parts, ticks and ISO text with fixed numbers
 * and walk the calendar; the next ones pin what is refused, the raw bits and how sums are clamped.
 * The last ones convert system clock times in a fixture that changes the time zone of the whole
 * process, so they must not run beside threads that read TZ.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "host/save/DateTime.h"

using mb::DateTime;
using mb::DateTimeKind;

namespace {

// The two bits above the tick count hold the kind. The last second of the year 9999 is about
// 3.2e18 ticks, below 2 to the power of 62, so ticks and kind never overlap.
constexpr std::uint64_t kKindShift = 62;

struct CalendarCase {
    DateTime::Parts parts;
    std::int64_t ticks;
    const char* iso;
};

}  // namespace

TEST(DateTime, PartsTicksAndIsoTextAgree) {
    // The rows sit on the edges of the leap year rule: 2000 divides by 400 and has a 29 February,
    // 1900 does not and goes from 28 February to 1 March.
    const CalendarCase cases[] = {
        {{1, 1, 1, 0, 0, 0}, 0, "0001-01-01T00:00:00"},
        {{9999, 12, 31, 23, 59, 59}, 3155378975990000000, "9999-12-31T23:59:59"},
        {{2026, 12, 22, 9, 0, 0}, 639335268000000000, "2026-12-22T09:00:00"},
        {{1970, 1, 1, 0, 0, 0}, 621355968000000000, "1970-01-01T00:00:00"},
        {{2000, 2, 29, 12, 30, 45}, 630874242450000000, "2000-02-29T12:30:45"},
        {{1600, 12, 31, 23, 59, 59}, 504911231990000000, "1600-12-31T23:59:59"},
        {{1900, 3, 1, 0, 0, 0}, 599317056000000000, "1900-03-01T00:00:00"},
    };
    for (const CalendarCase& c : cases) {
        SCOPED_TRACE(c.iso);
        const auto& p = c.parts;
        const auto made = DateTime::fromParts(p.year, p.month, p.day, p.hour, p.minute, p.second,
                                              DateTimeKind::Utc);
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(made->ticks(), c.ticks);
        EXPECT_EQ(made->kind(), DateTimeKind::Utc);
        EXPECT_EQ(made->parts(), c.parts);
        EXPECT_EQ(made->toIso(), c.iso);

        const auto parsed = DateTime::parseIso(c.iso);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->ticks(), c.ticks);
        // The text names no zone, so parsing marks it Local although the same ticks were made as
        // Utc above.
        EXPECT_EQ(parsed->kind(), DateTimeKind::Local);
    }
}

// Counts the days from the start of 1999 to the end of 2399. The span has both sorts of century:
// 2000 is a leap year, while 2100, 2200 and 2300 are not.
TEST(DateTime, EveryDayOfFourHundredYearsRoundTrips) {
    std::int64_t expectedDay =
        DateTime::fromParts(1999, 1, 1, 0, 0, 0, DateTimeKind::Utc)->ticks() /
        DateTime::kTicksPerDay;
    for (int year = 1999; year < 2400; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                const auto d = DateTime::fromParts(year, month, day, 0, 0, 0, DateTimeKind::Utc);
                // Dates such as 30 February give no value and must not use up a number. If a real
                // day were refused, the next one would be ahead of expectedDay and fail.
                if (!d) continue;
                ASSERT_EQ(d->ticks() / DateTime::kTicksPerDay, expectedDay++);
                ASSERT_EQ(d->parts(), (DateTime::Parts{year, month, day, 0, 0, 0}));
            }
        }
    }
    // Catches a refusal of the very last day, which no later date in the loop could reveal.
    EXPECT_EQ(expectedDay, DateTime::fromParts(2400, 1, 1, 0, 0, 0, DateTimeKind::Utc)->ticks() /
                               DateTime::kTicksPerDay);
}

TEST(DateTime, RejectsDatesThatDoNotExist) {
    const DateTime::Parts invalid[] = {
        {0, 12, 31, 0, 0, 0},   {10000, 1, 1, 0, 0, 0}, {2026, 0, 1, 0, 0, 0},
        {2026, 13, 1, 0, 0, 0}, {2026, 1, 0, 0, 0, 0},  {2026, 4, 31, 0, 0, 0},
        {2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2026, 1, 1, 24, 0, 0},
        {2026, 1, 1, 0, 60, 0}, {2026, 1, 1, 0, 0, 60}, {2026, 1, 1, -1, 0, 0},
    };
    for (const auto& p : invalid) {
        EXPECT_FALSE(DateTime::fromParts(p.year, p.month, p.day, p.hour, p.minute, p.second,
                                         DateTimeKind::Local))
            << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":" << p.minute << ":"
            << p.second;
    }
    EXPECT_TRUE(DateTime::fromParts(2024, 2, 29, 0, 0, 0, DateTimeKind::Local));
    EXPECT_TRUE(DateTime::fromParts(2000, 2, 29, 0, 0, 0, DateTimeKind::Local));
}

TEST(DateTime, ParseIsoTakesOnlyTheExactForm) {
    // The year +026 has the right length and would pass a number parser that takes signs. The last
    // two texts have the right shape but name a day or an hour that does not exist.
    for (const char* bad : {"", "2026-12-22 09:00:00", "2026-12-22T09:00", "2026-12-22T09:00:00Z",
                            "+026-12-22T09:00:00", "2026-12-22T09:0a:00", "2026/12/22T09:00:00",
                            "2026-02-30T09:00:00", "2026-12-22T25:00:00"}) {
        EXPECT_FALSE(DateTime::parseIso(bad)) << bad;
    }
}

TEST(DateTime, RawValueCarriesTicksAndKind) {
    struct KindCase {
        std::uint64_t bits;
        DateTimeKind kind;
        bool ambiguous;
    };
    // Bits 2 and 3 both read as Local; 3 adds the mark for the first pass of the hour that repeats
    // when summer time ends.
    const KindCase cases[] = {{0, DateTimeKind::Unspecified, false},
                              {1, DateTimeKind::Utc, false},
                              {2, DateTimeKind::Local, false},
                              {3, DateTimeKind::Local, true}};
    for (const KindCase& c : cases) {
        for (std::int64_t ticks :
             {std::int64_t{0}, std::int64_t{639335268000000000}, DateTime::kMaxTicks}) {
            const std::uint64_t raw = (c.bits << kKindShift) | static_cast<std::uint64_t>(ticks);
            const DateTime d = DateTime::fromRaw(raw);
            EXPECT_EQ(d.raw(), raw);
            EXPECT_EQ(d.ticks(), ticks);
            EXPECT_EQ(d.kind(), c.kind);
            EXPECT_EQ(d.isAmbiguousDst(), c.ambiguous);
            EXPECT_TRUE(d.isValid());
        }
    }
    // One tick too many still leaves the kind bits at 0, so the tick range has to be checked by
    // itself. The text stops at the last second of 9999.
    EXPECT_FALSE(DateTime::fromRaw(DateTime::kMaxTicks + 1).isValid());
    EXPECT_EQ(DateTime::fromRaw(DateTime::kMaxTicks + 1).toIso(), "9999-12-31T23:59:59");
}

TEST(DateTime, AddTicksKeepsTheKindAndStaysInRange) {
    const DateTime ambiguous = DateTime::fromRaw((std::uint64_t{3} << kKindShift) | 1000);
    EXPECT_EQ(ambiguous.addTicks(234).raw(), (std::uint64_t{3} << kKindShift) | 1234);
    EXPECT_EQ(ambiguous.addTicks(-1000).raw(), std::uint64_t{3} << kKindShift);
    // 1000 - 1001 is -1, whose set top bits would overwrite the kind, so the result stops at 0.
    // INT64_MAX plus 1000 does not fit in a signed 64-bit number, so the upper limit must be
    // applied without forming that sum.
    EXPECT_EQ(ambiguous.addTicks(-1001).ticks(), 0);
    EXPECT_EQ(ambiguous.addTicks(INT64_MIN).ticks(), 0);
    EXPECT_EQ(ambiguous.addTicks(INT64_MAX).ticks(), DateTime::kMaxTicks);
    EXPECT_TRUE(ambiguous.addTicks(INT64_MAX).isAmbiguousDst());

    const DateTime utc = *DateTime::fromParts(2026, 12, 31, 23, 0, 0, DateTimeKind::Utc);
    const DateTime next = utc.addTicks(2 * 3600 * DateTime::kTicksPerSecond);
    EXPECT_EQ(next.toIso(), "2027-01-01T01:00:00");
    EXPECT_EQ(next.kind(), DateTimeKind::Utc);
}

TEST(DateTime, HoursBetweenLooksAtTheTicksOnly) {
    const DateTime local = *DateTime::parseIso("2026-12-22T09:00:00");
    const DateTime utcLater = *DateTime::fromParts(2026, 12, 22, 10, 30, 0, DateTimeKind::Utc);
    // 09:00 Local and 10:30 Utc are 1.5 hours apart because no zone offset is applied.
    EXPECT_DOUBLE_EQ(DateTime::hoursBetween(local, utcLater), 1.5);
    EXPECT_DOUBLE_EQ(DateTime::hoursBetween(utcLater, local), -1.5);
    EXPECT_DOUBLE_EQ(DateTime::hoursBetween(local, local.addTicks(36'000'000'000)), 1.0);
    EXPECT_DOUBLE_EQ(
        DateTime::hoursBetween(DateTime::fromRaw(0), DateTime::fromRaw(DateTime::kMaxTicks)),
        static_cast<double>(DateTime::kMaxTicks) / 36e9);
}

// Runs with the process time zone set to Berlin and puts the old one back afterwards.
class DateTimeInBerlin : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before setenv, which may invalidate the pointer from getenv. An
        // unset TZ leaves the optional empty, so TearDown can unset it again.
        if (const char* tz = std::getenv("TZ")) oldTz_ = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (oldTz_) {
            setenv("TZ", oldTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // Turns UTC text into a clock time by subtracting the ticks of 1970-01-01: 1970-01-01T00:00:02
    // leaves 20,000,000 ticks, or 2 seconds. The Local kind from parseIso plays no part. The text
    // must be valid, as the optional is read unchecked.
    static std::chrono::system_clock::time_point utc(const char* iso) {
        const std::int64_t ticks = DateTime::parseIso(iso)->ticks() - 621355968000000000;
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(ticks / DateTime::kTicksPerSecond)));
    }

private:
    std::optional<std::string> oldTz_;
};

TEST_F(DateTimeInBerlin, MarksOnlyTheSummerTimePassOfTheRepeatedHour) {
    struct ClockCase {
        const char* utc;
        const char* local;
        bool ambiguous;
    };
    // Berlin is two hours ahead of UTC in summer and one in winter. On 25 October 00:30 and 01:30
    // UTC both show 02:30, and only the first gets the mark.
    const ClockCase cases[] = {
        {"2026-07-01T12:00:00", "2026-07-01T14:00:00", false},
        {"2026-12-22T08:00:00", "2026-12-22T09:00:00", false},
        {"2026-10-24T23:59:59", "2026-10-25T01:59:59", false},
        {"2026-10-25T00:00:00", "2026-10-25T02:00:00", true},  // clocks still on summer time
        {"2026-10-25T00:30:00", "2026-10-25T02:30:00", true},
        {"2026-10-25T00:59:59", "2026-10-25T02:59:59", true},
        {"2026-10-25T01:00:00", "2026-10-25T02:00:00", false},  // the same hour again, winter time
        {"2026-10-25T01:30:00", "2026-10-25T02:30:00", false},
        {"2026-10-25T03:00:00", "2026-10-25T04:00:00", false},
        {"2026-03-29T00:59:59", "2026-03-29T01:59:59", false},  // the skipped hour in spring
        {"2026-03-29T01:00:00", "2026-03-29T03:00:00", false},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.utc);
        const DateTime d = DateTime::fromSystemLocal(utc(c.utc));
        EXPECT_EQ(d.toIso(), c.local);
        EXPECT_EQ(d.kind(), DateTimeKind::Local);
        EXPECT_EQ(d.isAmbiguousDst(), c.ambiguous);
    }
}

TEST_F(DateTimeInBerlin, KeepsPartsOfASecond) {
    // A tick is a tenth of a microsecond, so 123,456 microseconds are 1,234,560 ticks.
    const auto at = utc("2026-12-22T08:00:00") + std::chrono::microseconds(123'456);
    EXPECT_EQ(DateTime::fromSystemLocal(at).ticks(), 639335268000000000 + 1'234'560);
}
