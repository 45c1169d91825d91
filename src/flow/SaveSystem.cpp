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
    std::string error;
    // Anything at the name counts as the save file, a regular file or not.
    if (!entryExists(folder.root() / kFile, error)) return create(engine);
    // One byte past the limit tells a file that is too large without reading the rest of it.
    auto bytes = folder.read(kFile, &error, kMaxFileBytes + 1);
    if (!bytes) {
        // A file that cannot be read (not allowed, a folder, a dangling link) is not a corrupt
        // one: it may well hold a good clock that a later start can read. It stays as it is, and
        // this run goes on with a new clock in memory.
        engine.diagnostics().write(error + "; left as it is, the clock starts afresh in memory");
        return PlayerData::now(engine);
    }
    if (bytes->size() > kMaxFileBytes) {
        error = "larger than " + std::to_string(kMaxFileBytes) +
                " bytes, far more than the one record a save file holds";
        bytes->resize(kMaxFileBytes);
    } else {
        const NrbfReadResult result = readDateTimeRecord(*bytes, kClassName, kMemberName);
        if (result.status == NrbfReadResult::Status::Ok) {
            engine.log().write("Data loaded at: " + path(engine));
            return {result.record.value};
        }
        error = result.error;
    }
    // A corrupt file starts the clock afresh, as on a first launch; the bad bytes are kept
    // beside it for inspection (the first kMaxFileBytes of a larger file).
    engine.log().write("Data corrupted at: " + path(engine));
    engine.diagnostics().write(path(engine) + ": " + error);
    folder.writeAtomically(kFile + ".corrupt", *bytes, nullptr);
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
