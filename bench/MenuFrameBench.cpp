#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchSetUp.h"
#include "FixedFrames.h"
#include "host/save/DateTime.h"

namespace {

// The finger sweeps back and forth across most of the screen, 12 pixels a frame.
float fingerX(long frame) {
    const long span = 1400 / 12;
    const long step = frame % (2 * span);
    return 260.0f + 12.0f * static_cast<float>(step < span ? step : 2 * span - step);
}

// One frame of the real main menu, with the services that survive scene loads, while a finger
// drags: the carousel follows it and every frame starts five more slot-scale tweens, which
// overlap at their steady state (about 90 at 60 frames per second).
void BM_MenuFrameWhileDragging(benchmark::State& state) {
    bench::ScratchFolder folder;
    bench::GameSetUp game(folder.path);
    mb::Engine engine(game.options, game.registry);
    engine.setClockStart(*mb::DateTime::parseIso("2026-03-02T09:00:00"));
    if (!engine.loadSceneNow("SplashScreen") || !engine.loadSceneNow("MainScene")) {
        state.SkipWithError(engine.fatalError()->c_str());
        return;
    }
    for (int i = 0; i < 60; ++i) engine.step();  // the fade-in is over
    long frame = 0;
    engine.input().setPointer(true, {fingerX(frame), 540});
    // Long enough for the tweens and every buffer of the frame loop to settle.
    for (; frame < 600; ++frame) {
        engine.input().setPointer(true, {fingerX(frame), 540});
        engine.step();
    }
    const std::size_t tweens = engine.tweens().running();
    const std::uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        engine.input().setPointer(true, {fingerX(frame++), 540});
        engine.step();
    }
    const std::uint64_t allocations = bench::allocationCount() - allocationsBefore;
    if (engine.fatalError()) state.SkipWithError(engine.fatalError()->c_str());
    state.counters["tweens"] = static_cast<double>(tweens);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MenuFrameWhileDragging)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::fixedFramesFromEnvironment);

}  // namespace
