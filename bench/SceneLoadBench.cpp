#include <benchmark/benchmark.h>

#include "BenchSetUp.h"

namespace {

// One load of the piano scene from its file: read, its parts included, built and woken.
void BM_LoadPianoScene(benchmark::State& state) {
    bench::ScratchFolder folder;
    bench::GameSetUp game(folder.path);
    mb::Engine engine(game.options, game.registry);
    for (auto _ : state)
        if (!engine.loadSceneNow("Piano")) state.SkipWithError("the piano scene did not load");
}
BENCHMARK(BM_LoadPianoScene)->Unit(benchmark::kMicrosecond);

}  // namespace
