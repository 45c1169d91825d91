/*
 * Converts between calendar fields, ISO text, the system clock and a single 64-bit value that
 * packs a tick count with two kind bits. Both directions go through a day count starting at
 * 0001-01-01: daysSinceYearOne() builds it and civilFromDays() takes it apart. Field input is
 * checked and refused when it names no real date, while clock readings and sums are clamped to the
 * valid tick range, so the count does not spill into the kind bits.
 */
#include "host/save/DateTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace mb {

namespace {

constexpr std::uint64_t kUtcBits = std::uint64_t{1} << 62;
constexpr std::uint64_t kLocalBits = std::uint64_t{2} << 62;
constexpr std::uint64_t kAmbiguousDstBits = std::uint64_t{3} << 62;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01T00:00:00

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, DateTime::kTicksPerSecond>>;

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The calendar arithmetic counts in 400-year eras starting on 0000-03-01, so that the leap day is
// the last day of its year; 0001-01-01 is day 306 of that count.
constexpr std::int64_t kDaysFromMarch0ToJanuary1 = 306;

std::int64_t daysSinceYearOne(int year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Counts days from March 1. The 153 / 5 formula gives the month starts: April 1 is (153 * 1 +
    // 2) / 5 = 31 and January 1 is (153 * 10 + 2) / 5 = 306.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - kDaysFromMarch0ToJanuary1;
}

void civilFromDays(std::int64_t daysSinceYearOne, int& year, int& month, int& day) {
    const std::int64_t z = daysSinceYearOne + kDaysFromMarch0ToJanuary1;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last day of an era shows why each term
    // is needed: (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverse of the month formula above: day 306 gives month 10 from March, which is January, and
    // day 1 of it.
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

std::uint64_t kindBits(DateTimeKind kind) {
    switch (kind) {
        case DateTimeKind::Utc:
            return kUtcBits;
        case DateTimeKind::Local:
            return kLocalBits;
        case DateTimeKind::Unspecified:
            break;
    }
    return 0;
}

// Seconds east of UTC in the process time zone at that moment; 0 when the conversion fails, so
// local time then equals UTC.
long utcOffsetAt(std::time_t t) {
    std::tm local{};
    return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

}  // namespace

std::optional<DateTime> DateTime::fromParts(int year, int month, int day, int hour, int minute,
                                            int second, DateTimeKind kind) {
    // The month has to be checked before daysInMonth() uses it as an array index.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t seconds = daysSinceYearOne(year, month, day) * 86'400 +
                                 std::int64_t{hour} * 3600 + minute * 60 + second;
    return DateTime(static_cast<std::uint64_t>(seconds * kTicksPerSecond) | kindBits(kind));
}

std::optional<DateTime> DateTime::parseIso(std::string_view text) {
    static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != kPattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // Only the shape is checked here. A text such as 2023-02-30T00:00:00 passes and is then
        // refused by fromParts().
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    return fromParts(number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2),
                     number(17, 2), DateTimeKind::Local);
}

DateTime DateTime::fromSystemLocal(std::chrono::system_clock::time_point now) {
    // Rounds down rather than toward zero, so the remainder added below is not negative before
    // 1970 either: -0.5 s becomes -1 s plus 0.5 s.
    const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::time_t t = static_cast<std::time_t>(wholeSeconds.time_since_epoch().count());
    const long offset = utcOffsetAt(t);

    const std::int64_t ticks = kUnixEpochTicks + (std::int64_t{t} + offset) * kTicksPerSecond +
                               std::chrono::duration_cast<Ticks>(now - wholeSeconds).count();
    const std::uint64_t held =
        static_cast<std::uint64_t>(std::clamp<std::int64_t>(ticks, 0, kMaxTicks));

    // When the clocks go back, the same wall-clock time comes again on the smaller offset a little
    // later; the first pass, still on summer time, is the one the kind bits mark. A day ahead is
    // safely past any change of offset that the current moment is near.
    const long laterOffset = utcOffsetAt(t + 86'400);
    // With offsets of 7200 s now and 3600 s later, this asks whether the later offset already
    // holds 3600 s from now. If so, the clock then reads t + 3600 + 3600, the same as t + 7200
    // now.
    const bool firstOfTwoPasses =
        laterOffset < offset && utcOffsetAt(t + (offset - laterOffset)) == laterOffset;
    return DateTime(held | (firstOfTwoPasses ? kAmbiguousDstBits : kLocalBits));
}

DateTimeKind DateTime::kind() const {
    switch (raw_ >> 62) {
        case 0:
            return DateTimeKind::Unspecified;
        case 1:
            return DateTimeKind::Utc;
        default:
            return DateTimeKind::Local;
    }
}

DateTime::Parts DateTime::parts() const {
    // A value from fromRaw() may hold more ticks than the calendar covers; the cut keeps the year
    // at 9999 or below.
    const std::int64_t t = std::min(ticks(), kMaxTicks);
    Parts p{};
    civilFromDays(t / kTicksPerDay, p.year, p.month, p.day);
    const std::int64_t secondOfDay = t % kTicksPerDay / kTicksPerSecond;
    p.hour = static_cast<int>(secondOfDay / 3600);
    p.minute = static_cast<int>(secondOfDay / 60 % 60);
    p.second = static_cast<int>(secondOfDay % 60);
    return p;
}

std::string DateTime::toIso() const {
    const Parts p = parts();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}

DateTime DateTime::addTicks(std::int64_t delta) const {
    std::int64_t t = std::min(ticks(), kMaxTicks);
    // Compares against the room left instead of adding first, so that a very large delta cannot
    // overflow the sum.
    if (delta > kMaxTicks - t) {
        t = kMaxTicks;
    } else if (delta < -t) {
        t = 0;
    } else {
        t += delta;
    }
    return DateTime((raw_ & ~kTicksMask) | static_cast<std::uint64_t>(t));
}

double DateTime::hoursBetween(DateTime from, DateTime to) {
    // An hour is 3600 s of 10,000,000 ticks, or 36e9. The result is negative when from is the
    // later one.
    return static_cast<double>(to.ticks() - from.ticks()) / 36e9;
}

}  // namespace mb
