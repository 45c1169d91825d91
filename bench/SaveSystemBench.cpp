#include <benchmark/benchmark.h>

#include "BenchSetUp.h"
#include "flow/Player.h"
#include "flow/SaveSystem.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "launch/GameComponents.h"

namespace {

struct SaveBench {
    SaveBench() {
        mb::registerHostComponents(registry);
        mb::registerGameComponents(registry);
        mb::EngineOptions options;
        options.dataDir = folder.path;
        engine = std::make_unique<mb::Engine>(options, registry);
        player = &engine->createObject("Player").addComponent<mb::Player>();
    }
    // Declared first, so that the engine is gone before its folder.
    bench::ScratchFolder folder;
    mb::ComponentRegistry registry;
    std::unique_ptr<mb::Engine> engine;
    mb::Player* player;
};

// One save: the record written to a temporary file, flushed to disk and renamed over the old one.
void BM_SavePlayer(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state) b.player->SavePlayer();
}
BENCHMARK(BM_SavePlayer)->Unit(benchmark::kMicrosecond);

// One load: the file read and decoded.
void BM_LoadPlayer(benchmark::State& state) {
    SaveBench b;
    b.engine->log().write("");
    for (auto _ : state) {
        b.player->LoadPlayer();
        // Emptied on each pass, so that the log cannot grow with the number of loads.
        b.engine->log().clear();
    }
}
BENCHMARK(BM_LoadPlayer)->Unit(benchmark::kMicrosecond);

}  // namespace
