#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "host/audio/ClipBank.h"
#include "host/core/ClipCatalogue.h"
#include "host/core/Engine.h"
#include "host/scene/Reflect.h"

namespace bench {

inline const std::filesystem::path kAssets = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";

// A fresh folder under the system's temporary folder (empty if none could be made); the caller
// removes it.
std::filesystem::path scratchFolder();

// A scratch folder removed with everything in it at the end; its path is empty if none could be
// made.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path path;
};
// Every clip the assets describe.
std::map<std::string, mb::ClipSource> clipCatalogue();
// Every clip's sound, made or taken from the cache folder.
mb::ClipBank allClips(const std::filesystem::path& cacheDir);

// Every component the game knows, and an engine's options over the assets: without a data folder,
// or with its data in `folder`/data.
struct GameSetUp {
    GameSetUp();
    explicit GameSetUp(const std::filesystem::path& folder);
    mb::ComponentRegistry registry;
    mb::EngineOptions options;
};

}  // namespace bench
