/*
 * Turns stored integers into corner settings that stay within known values, in both directions.
 * The getters share one read, which takes a key, a default and a check, so a bad value is handled
 * the same way for each setting. The setters bring their argument into range before storing it, so
 * that what they write passes the check on the next read.
 */
#include "corner/CornerSettings.h"

#include <algorithm>

#include "host/base/Log.h"
#include "host/base/Settings.h"
#include "vocabulary/StoredSettings.h"

namespace mb {

namespace {

bool isVolumeStep(int percent) {
    return percent >= CornerSettings::kQuietestVolume &&
           percent <= CornerSettings::kLoudestVolume && percent % CornerSettings::kVolumeStep == 0;
}

bool isSleepChoice(int minutes) {
    const auto& choices = CornerSettings::kSleepChoices;
    return std::find(choices.begin(), choices.end(), minutes) != choices.end();
}

bool isOnOrOff(int value) {
    return value == settings::kAnalyticsSharingOn || value == settings::kAnalyticsSharingOff;
}

}  // namespace

int CornerSettings::read(const std::string& key, int fallback, bool (*valid)(int),
                         const char* values) {
    // A key that is absent gives the default silently and stays absent; only a present value that
    // fails the check is reported and rewritten.
    if (!settings_.has(key)) return fallback;
    const int stored = settings_.getInt(key, fallback);
    if (valid(stored)) return stored;
    diagnostics_.write("settings: " + key + ": the stored " + std::to_string(stored) +
                       " is not one of " + values + "; using the default " +
                       std::to_string(fallback));
    settings_.setInt(key, fallback);
    return fallback;
}

int CornerSettings::volumeCapPercent() {
    return read(settings::kVolumeCapPercent, settings::kDefaultVolumeCapPercent, isVolumeStep,
                "10, 20, ... 100");
}

int CornerSettings::sleepMinutes() {
    return read(settings::kLullabySleepMinutes, settings::kDefaultLullabySleepMinutes,
                isSleepChoice, "0, 10, 20, 30");
}

bool CornerSettings::analyticsSharing() {
    return read(settings::kAnalyticsSharing, settings::kAnalyticsSharingOn, isOnOrOff, "0, 1") ==
           settings::kAnalyticsSharingOn;
}

void CornerSettings::setVolumeCapPercent(int percent) {
    // Adding half a step before the integer division rounds to the nearest step: 44 gives 49 / 10
    // * 10 = 40, and 45 gives 50. Clamping first keeps 0 from becoming step 0.
    const int step = (std::clamp(percent, kQuietestVolume, kLoudestVolume) + kVolumeStep / 2) /
                     kVolumeStep * kVolumeStep;
    settings_.setInt(settings::kVolumeCapPercent, step);
}

void CornerSettings::setSleepMinutes(int minutes) {
    // The search relies on ascending choices, where the last one not above the argument wins: 25
    // stores 20, 45 stores 30. A negative argument matches none and keeps 0.
    int chosen = kSleepChoices.front();
    for (const int choice : kSleepChoices)
        if (choice <= minutes) chosen = choice;
    settings_.setInt(settings::kLullabySleepMinutes, chosen);
}

void CornerSettings::setAnalyticsSharing(bool on) {
    settings_.setInt(settings::kAnalyticsSharing,
                     on ? settings::kAnalyticsSharingOn : settings::kAnalyticsSharingOff);
}

}  // namespace mb
