#pragma once

#include <string>

#include "app/PlayerData.h"

namespace mb {

class Player;

// Writes, reads and deletes the save file: one PlayerData record in the data folder.
class SaveSystem {
public:
    static inline const std::string fileName = "/app.just";
    // The data folder followed directly by fileName (the name carries the separator).
    static std::string path();

    static void SavePlayer(const Player& player);
    // The record in the file; a new one holding the current time when there is no file, or when
    // the file cannot be read as a PlayerData record (it is then replaced).
    static PlayerData LoadPlayer();
    static void DeletePlayer();

    // The record class as stored in the file.
    static inline const std::string kClassName = "PlayerData";
    static inline const std::string kMemberName = "savedData";

private:
    static bool write(const PlayerData& data);
    static PlayerData create();
};

}  // namespace mb
