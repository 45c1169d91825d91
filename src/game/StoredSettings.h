#pragma once

#include <string>

// Keys of the stored integer settings.
namespace mb::settings {

// 1: the menu opens with the mini-games panel shown; 0: on the carousel.
inline const std::string kMiniGamesPanel = "MiniGamesPanel";
// Carousel position of the last opened category: 0 Piano, 1 Instruments, 2 Sounds,
// 3 mini-games, 4 Lullabies.
inline const std::string kLastOpenedIndex = "LastOpenedIndex";
// Level starts reported on this device.
inline const std::string kLevelCount = "levelCount";

}  // namespace mb::settings
