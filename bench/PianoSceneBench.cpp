#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchSetUp.h"
#include "host/components/AudioChannel.h"
#include "modes/Destroyer.h"

namespace {

// Where the finger is on frame `frame`: sliding to and fro across the keyboard, 700 pixels a
// second, so that it reaches a new key about every sixteen frames.
mb::Vec2 fingerAt(int frame) {
    constexpr float kLeft = 280, kRight = 1640, kStep = 700.0f / 60;
    const float span = kRight - kLeft;
    const float run = std::fmod(static_cast<float>(frame) * kStep, 2 * span);
    return {kLeft + (run < span ? run : 2 * span - run), 210};
}

// One frame of the real Piano scene while a finger slides over the keyboard, the piece plays and
// the keys' sparkle copies live.
void BM_PianoSlideFrame(benchmark::State& state) {
    bench::GameSetUp game;
    mb::Engine engine(game.options, game.registry);
    if (!engine.loadSceneNow("Piano")) {
        state.SkipWithError(engine.fatalError()->c_str());
        return;
    }
    int frame = 0;
    auto slide = [&] {
        engine.input().setPointer(true, fingerAt(frame++));
        engine.step();
    };
    // Past the fade-in (the black screen takes touches), then long enough for the copies to
    // reach their steady number.
    for (int i = 0; i < 60; ++i) engine.step();
    for (int i = 0; i < 240; ++i) slide();
    mb::AudioChannel* piece = engine.find("Channel_0")->getComponent<mb::AudioChannel>();
    if (!piece->isPlaying()) {
        state.SkipWithError("the piece is not playing");
        return;
    }
    for (auto _ : state) slide();

    int copies = 0;
    engine.forEachObject(
        [&](mb::GameObject& o) { copies += o.getComponent<mb::Destroyer>() != nullptr; });
    state.counters["sparkles"] = copies;
    state.counters["playing"] = piece->isPlaying();
}
BENCHMARK(BM_PianoSlideFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
