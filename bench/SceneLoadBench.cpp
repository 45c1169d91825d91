#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "launch/GameComponents.h"

namespace {

// One load of the piano scene from its file: read, its parts included, built and woken.
void BM_LoadPianoScene(benchmark::State& state) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "musicbox-bench-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    mb::ComponentRegistry registry;
    mb::registerHostComponents(registry);
    mb::registerGameComponents(registry);
    mb::EngineOptions options;
    options.assetsDir = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";
    options.dataDir = folder;
    {
        mb::Engine engine(options, registry);
        for (auto _ : state)
            if (!engine.loadSceneNow("Piano")) state.SkipWithError("the piano scene did not load");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadPianoScene)->Unit(benchmark::kMicrosecond);

}  // namespace
