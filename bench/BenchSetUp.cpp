/*
 * Shared set-up for the benchmarks: temporary folders, the clips of the assets, and the registry
 * and options an engine is built from.
 */
#include "BenchSetUp.h"

#include <cstdlib>
#include <system_error>

#include "host/components/HostComponents.h"
#include "launch/GameComponents.h"

namespace bench {

std::filesystem::path scratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "musicbox-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place with the name it made, so the pattern itself becomes the
    // result.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

ScratchFolder::ScratchFolder() : path(scratchFolder()) {}

ScratchFolder::~ScratchFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::map<std::string, mb::ClipSource> clipCatalogue() {
    auto clips = mb::loadClipCatalogue(kAssets / "clips");
    // A catalogue that fails to load becomes an empty map, without a message.
    return clips ? std::move(*clips) : mb::ClipSources{};
}

mb::ClipBank allClips(const std::filesystem::path& cacheDir) {
    mb::ClipBankOptions options;
    options.cacheDir = cacheDir;
    options.loudness = mb::kClipLoudness;
    return mb::ClipBank::load(clipCatalogue(), options, [](const std::string&) {});
}

GameSetUp::GameSetUp() {
    mb::registerHostComponents(registry);
    mb::registerGameComponents(registry);
    options.assetsDir = kAssets;
}

GameSetUp::GameSetUp(const std::filesystem::path& folder) : GameSetUp() {
    options.dataDir = folder / "data";
}

}  // namespace bench
