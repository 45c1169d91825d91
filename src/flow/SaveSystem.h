#pragma once

#include <cstddef>
#include <string>

#include "flow/PlayerData.h"

namespace mb {

class Engine;
class Player;

// Writes, reads and deletes the save file: one PlayerData record in the data folder of the
// engine it is handed (the player's own, for a save).
class SaveSystem {
public:
    static inline const std::string fileName = "/app.just";
    // The data folder followed directly by fileName (the name carries the separator).
    static std::string path(const Engine& engine);

    static void SavePlayer(const Player& player);
    // The record in the file; a new one holding the current time when there is no file, or when
    // the file's bytes are no PlayerData record (it is then replaced). A file that cannot be read
    // at all is told on the diagnostics and left as it is; the new record stays in memory.
    static PlayerData LoadPlayer(Engine& engine);
    static void DeletePlayer(Engine& engine);

    // The record is 131 bytes. A larger file is corrupt: no more than this much of it is read,
    // or kept beside it.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // The record class as stored in the file.
    static inline const std::string kClassName = "PlayerData";
    static inline const std::string kMemberName = "savedData";

private:
    static bool write(Engine& engine, const PlayerData& data);
    static PlayerData create(Engine& engine);
};

}  // namespace mb
