#include "BenchSetUp.h"

#include <cstdlib>

#include "host/components/HostComponents.h"
#include "launch/GameComponents.h"

namespace bench {

std::filesystem::path scratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "musicbox-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

std::map<std::string, mb::ClipSource> clipCatalogue() {
    auto clips = mb::loadClipCatalogue(kAssets / "clips");
    return clips ? std::move(*clips) : mb::ClipSources{};
}

mb::ClipBank allClips(const std::filesystem::path& cacheDir) {
    mb::ClipBankOptions options;
    options.cacheDir = cacheDir;
    return mb::ClipBank::load(clipCatalogue(), options, [](const std::string&) {});
}

GameSetUp::GameSetUp(const std::filesystem::path& folder) {
    mb::registerHostComponents(registry);
    mb::registerGameComponents(registry);
    options.assetsDir = kAssets;
    options.dataDir = folder / "data";
}

}  // namespace bench
