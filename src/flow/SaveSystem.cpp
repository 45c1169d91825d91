#include "flow/SaveSystem.h"

#include "flow/Player.h"
#include "host/base/DataFolder.h"
#include "host/core/Engine.h"
#include "host/save/NrbfCodec.h"

namespace mb {

namespace {
const std::string kFile = SaveSystem::fileName.substr(1);  // the name inside the data folder
}

std::string SaveSystem::path(const Engine& engine) {
    std::string folder = engine.dataDir().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + fileName;
}

bool SaveSystem::write(Engine& engine, const PlayerData& data) {
    const std::vector<std::uint8_t> bytes = writeDateTimeRecord(
        {std::string(kMusicBoxLibraryName), kClassName, kMemberName, data.savedData});
    std::string error;
    // Written whole to a temporary file and renamed over the old one, so a crash never leaves a
    // torn file.
    if (engine.dataFolder().writeAtomically(kFile, bytes, &error)) return true;
    // The app goes on with the clock in memory.
    engine.log().write("Data could not be saved at: " + path(engine) + " (" + error + ")");
    return false;
}

void SaveSystem::SavePlayer(const Player& player) {
    write(player.engine(), PlayerData::from(player));
}

PlayerData SaveSystem::create(Engine& engine) {
    const PlayerData data = PlayerData::now(engine);
    if (write(engine, data)) engine.log().write("Data created at: " + path(engine));
    return data;
}

PlayerData SaveSystem::LoadPlayer(Engine& engine) {
    DataFolder& folder = engine.dataFolder();
    if (!folder.exists(kFile)) return create(engine);
    std::string error;
    // One byte past the limit tells a file that is too large without reading the rest of it.
    auto bytes = folder.read(kFile, &error, kMaxFileBytes + 1);
    if (bytes && bytes->size() > kMaxFileBytes) {
        error = "larger than " + std::to_string(kMaxFileBytes) +
                " bytes, far more than the one record a save file holds";
        bytes->resize(kMaxFileBytes);
    } else if (bytes) {
        const NrbfReadResult result = readDateTimeRecord(*bytes, kClassName, kMemberName);
        if (result.status == NrbfReadResult::Status::Ok) {
            engine.log().write("Data loaded at: " + path(engine));
            return {result.record.value};
        }
        error = result.error;
    }
    // An unreadable file starts the clock afresh, as on a first launch; the bad bytes are kept
    // beside it for inspection (the first kMaxFileBytes of a larger file).
    engine.log().write("Data corrupted at: " + path(engine));
    engine.diagnostics().write(path(engine) + ": " + error);
    if (bytes) folder.writeAtomically(kFile + ".corrupt", *bytes, nullptr);
    return create(engine);
}

void SaveSystem::DeletePlayer(Engine& engine) {
    DataFolder& folder = engine.dataFolder();
    if (!folder.exists(kFile)) return;
    std::string error;
    if (folder.remove(kFile, &error))
        engine.log().write("Data deleted at: " + path(engine));
    else
        engine.diagnostics().write(error);
}

}  // namespace mb
