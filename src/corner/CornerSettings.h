#pragma once

#include <array>
#include <string>

namespace mb {

class Log;
class Settings;

// The stored settings a grown-up changes in the corner, each read with the values it may take.
// A stored value outside them (a settings file edited by hand or damaged) reads as the default,
// is stored back as the default and is named once on the diagnostics: once repaired, the next
// read finds nothing to say.
class CornerSettings {
public:
    // The volume cap moves in steps of ten percent from the quietest step to full scale.
    static constexpr int kVolumeStep = 10;
    static constexpr int kQuietestVolume = 10;
    static constexpr int kLoudestVolume = 100;
    // The sleep timer's choices in minutes: off, then three lengths.
    static constexpr std::array<int, 4> kSleepChoices = {0, 10, 20, 30};

    CornerSettings(Settings& settings, Log& diagnostics)
        : settings_(settings), diagnostics_(diagnostics) {}

    int volumeCapPercent();
    int sleepMinutes();
    bool analyticsSharing();

    // Each stores a value of its range; anything else is brought into it first (the nearest
    // step, the next choice down, on or off).
    void setVolumeCapPercent(int percent);
    void setSleepMinutes(int minutes);
    void setAnalyticsSharing(bool on);

private:
    int read(const std::string& key, int fallback, bool (*valid)(int), const char* values);

    Settings& settings_;
    Log& diagnostics_;
};

}  // namespace mb
