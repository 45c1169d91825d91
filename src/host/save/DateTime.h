#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mb {

enum class DateTimeKind { Unspecified, Utc, Local };

// A date and time as the save file stores it: one 64-bit value whose low 62 bits count ticks of
// 100 ns since 0001-01-01 00:00:00 (proleptic Gregorian calendar) and whose top 2 bits give the
// kind: 0 unspecified, 1 UTC, 2 local, 3 local in the repeated hour at the end of daylight saving
// time while the clock still shows summer time (the first of the two passes through that hour).
class DateTime {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // 9999-12-31T23:59:59.9999999, the last tick of the last day.
    static constexpr std::int64_t kMaxTicks = 3'652'059 * kTicksPerDay - 1;

    struct Parts {
        int year, month, day, hour, minute, second;
        bool operator==(const Parts&) const = default;
    };

    DateTime() = default;

    // Takes the value as stored; ticks past kMaxTicks are kept as they are (see isValid()).
    static DateTime fromRaw(std::uint64_t raw) { return DateTime(raw); }
    // Nothing for a date that does not exist or a year outside 1..9999.
    static std::optional<DateTime> fromParts(int year, int month, int day, int hour, int minute,
                                             int second, DateTimeKind kind);
    // "YYYY-MM-DDTHH:MM:SS", read as a local time.
    static std::optional<DateTime> parseIso(std::string_view text);
    // The device's wall-clock time at that moment in the process time zone, kind Local; marked as
    // the summer-time pass of the repeated hour when that wall-clock time comes again later on
    // standard time.
    static DateTime fromSystemLocal(std::chrono::system_clock::time_point now);

    std::uint64_t raw() const { return raw_; }
    std::int64_t ticks() const { return static_cast<std::int64_t>(raw_ & kTicksMask); }
    DateTimeKind kind() const;
    bool isAmbiguousDst() const { return (raw_ >> 62) == 3; }
    bool isValid() const { return ticks() <= kMaxTicks; }

    // Ticks past the valid range are cut to its ends.
    Parts parts() const;
    // "YYYY-MM-DDTHH:MM:SS"; parts of a second are left out.
    std::string toIso() const;

    // Keeps the kind bits; the result is held to 0..kMaxTicks.
    DateTime addTicks(std::int64_t delta) const;
    // The difference of the ticks alone in hours, whatever the kinds.
    static double hoursBetween(DateTime from, DateTime to);

    bool operator==(const DateTime&) const = default;

private:
    static constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;

    explicit DateTime(std::uint64_t raw) : raw_(raw) {}

    std::uint64_t raw_ = 0;
};

}  // namespace mb
