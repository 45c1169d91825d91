#pragma once

#include <optional>
#include <string>

#include "host/base/VolumeCap.h"

// Keys of the stored integer settings.
namespace mb::settings {

// 1: the menu opens with the mini-games panel shown; 0: on the carousel.
inline const std::string kMiniGamesPanel = "MiniGamesPanel";
// Carousel position of the last opened category: 0 Piano, 1 Instruments, 2 Sounds,
// 3 mini-games, 4 Lullabies.
inline const std::string kLastOpenedIndex = "LastOpenedIndex";
inline constexpr int kPianoIndex = 0;
inline constexpr int kInstrumentsIndex = 1;
inline constexpr int kSoundsIndex = 2;
inline constexpr int kMiniGamesIndex = 3;
inline constexpr int kLullabiesIndex = 4;
inline constexpr int kCategoryCount = 5;

// The stored index of a category scene by its lower-cased name; nothing for other names (the
// mini-games slot is stored when a mini-game is chosen, not when its slot is tapped).
inline std::optional<int> categoryIndexOf(const std::string& lowerCaseScene) {
    if (lowerCaseScene == "piano") return kPianoIndex;
    if (lowerCaseScene == "instruments") return kInstrumentsIndex;
    if (lowerCaseScene == "sounds") return kSoundsIndex;
    if (lowerCaseScene == "lullabies") return kLullabiesIndex;
    return std::nullopt;
}

// Level starts reported on this device.
inline const std::string kLevelCount = "levelCount";

// The master volume cap in percent of full scale, the mixer's own key and default.
inline const std::string& kVolumeCapPercent = mb::kVolumeCapSetting;
inline constexpr int kDefaultVolumeCapPercent = mb::kDefaultVolumeCapPercent;

// Minutes of Lullabies after which the music fades out and the screen dims; 0: never.
inline const std::string kLullabySleepMinutes = "LullabySleepMinutes";
inline constexpr int kDefaultLullabySleepMinutes = 0;

// 1: analytics events are shared (the default); 0: a grown-up turned sharing off.
inline const std::string kAnalyticsSharing = "AnalyticsSharing";
inline constexpr int kAnalyticsSharingOn = 1;
inline constexpr int kAnalyticsSharingOff = 0;

}  // namespace mb::settings
