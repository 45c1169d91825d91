/*
 * Builds the saved record from the engine's clock or from a player's current savedData.
 */
#include "flow/PlayerData.h"

#include "flow/Player.h"
#include "host/core/Engine.h"

namespace mb {

PlayerData PlayerData::now(const Engine& engine) {
    return {engine.now()};
}

PlayerData PlayerData::from(const Player& player) {
    return {player.savedData};
}

}  // namespace mb
