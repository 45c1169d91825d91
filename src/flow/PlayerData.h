#pragma once

#include "host/save/DateTime.h"

namespace mb {

class Engine;
class Player;

// The record kept in the save file: the moment of the last rating prompt.
struct PlayerData {
    DateTime savedData;

    // A record made from nothing holds the engine's current local time.
    static PlayerData now(const Engine& engine);
    static PlayerData from(const Player& player);
};

}  // namespace mb
