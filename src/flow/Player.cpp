/*
 * Keeps one saved moment in memory across scene loads and exchanges it with the save file through
 * SaveSystem. The instance that stays loads the record during awake, and SavePlayer writes
 * whatever savedData holds at the time, so callers assign the new moment first.
 */
#include "flow/Player.h"

#include "flow/SaveSystem.h"
#include "host/core/Engine.h"

namespace mb {

void Player::describe(ClassBuilder<Player>& c) {
    c.op("SavePlayer", &Player::SavePlayer)
        .op("LoadPlayer", &Player::LoadPlayer)
        .op("DeletePlayer", &Player::DeletePlayer);
}

void Player::awake() {
    if (instance) {
        engine().destroy(gameObject());
        return;
    }
    instance = refTo(this);
    LoadPlayer();
    engine().dontDestroyOnLoad(gameObject());
}

void Player::SavePlayer() {
    SaveSystem::SavePlayer(*this);
}

void Player::LoadPlayer() {
    savedData = SaveSystem::LoadPlayer(engine()).savedData;
}

void Player::DeletePlayer() {
    // Only the file goes: savedData keeps its value, and a later SavePlayer writes it out again.
    SaveSystem::DeletePlayer(engine());
}

void Player::update() {
    // Development keys: only with the developer option, never on a device.
    if (!engine().developerMode()) return;
    const Input& input = engine().input();
    if (input.keyPressed("I"))
        SavePlayer();
    else if (input.keyPressed("O"))
        LoadPlayer();
    else if (input.keyPressed("P"))
        DeletePlayer();
}

void Player::dumpState(Data& state) const {
    state.set("savedData", savedData.toIso());
    state.set("savedDataRaw", std::to_string(savedData.raw()));
}

}  // namespace mb
