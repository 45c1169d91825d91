#pragma once

#include "host/save/DateTime.h"

namespace mb {

class Player;

// The record kept in the save file: the moment of the last rating prompt.
struct PlayerData {
    DateTime savedData;

    // A record made from nothing holds the current local time.
    static PlayerData now();
    static PlayerData from(const Player& player);
};

}  // namespace mb
