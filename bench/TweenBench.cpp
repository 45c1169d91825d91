#include <benchmark/benchmark.h>

#include <tweeny/tweeny.h>

#include <vector>

#include "host/components/HostComponents.h"
#include "host/core/Engine.h"

// The engine's tween update beside tweeny's, on the same work: 10,000 transforms each moved by
// an out-quadratic tween of its local position, one frame of 1/60 s per iteration, each new
// position written to its transform. tools/measure-tweens runs both and prints their ratio.

namespace {

constexpr int kTweens = 10'000;
// Both kinds of tween last a minute and start again every 50 seconds of frames, so none ends
// while it is timed and every frame moves all of them.
constexpr float kDurationSeconds = 60;
constexpr int kFramesPerRound = 3000;

struct Scenery {
    Scenery() : engine(mb::EngineOptions{}, registry()) {
        targets.reserve(kTweens);
        for (int i = 0; i < kTweens; ++i) targets.push_back(&engine.createObject("T").transform());
    }
    static const mb::ComponentRegistry& registry() {
        static const mb::ComponentRegistry r = [] {
            mb::ComponentRegistry made;
            mb::registerHostComponents(made);
            return made;
        }();
        return r;
    }
    static mb::Vec3 goal(int i) {
        return {static_cast<float>(i % 97), static_cast<float>(i % 13) - 6, 0};
    }
    void placeAll() {
        for (mb::Transform* t : targets) t->setLocalPosition({0, 0, 0});
    }

    mb::Engine engine;
    std::vector<mb::Transform*> targets;
};

void perTween(benchmark::State& state) {
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TweenUpdate(benchmark::State& state) {
    Scenery s;
    mb::Tweens& tweens = s.engine.tweens();
    const auto startRound = [&] {
        tweens.killAll();
        s.placeAll();
        for (int i = 0; i < kTweens; ++i)
            tweens.moveLocal(*s.targets[i], Scenery::goal(i), kDurationSeconds);
    };
    startRound();
    int frame = 0;
    for (auto _ : state) {
        if (++frame == kFramesPerRound) {
            state.PauseTiming();
            startRound();
            frame = 0;
            state.ResumeTiming();
        }
        tweens.update(1.0 / 60);
    }
    if (tweens.running() != kTweens) state.SkipWithError("a tween ended while timed");
    perTween(state);
}
BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond);

void BM_TweenyUpdate(benchmark::State& state) {
    using Tween = tweeny::tween<float, float, float>;
    Scenery s;
    std::vector<Tween> tweens;
    const auto startRound = [&] {
        tweens.clear();
        s.placeAll();
        for (int i = 0; i < kTweens; ++i) {
            const mb::Vec3 to = Scenery::goal(i);
            tweens.push_back(tweeny::from(0.0f, 0.0f, 0.0f)
                                 .to(to.x, to.y, to.z)
                                 .during(static_cast<int>(kDurationSeconds * 1000))
                                 .via(tweeny::easing::quadraticOut));
        }
    };
    startRound();
    int frame = 0;
    for (auto _ : state) {
        if (++frame == kFramesPerRound) {
            state.PauseTiming();
            startRound();
            frame = 0;
            state.ResumeTiming();
        }
        // tweeny counts whole milliseconds: 16 of them come nearest a frame of 1/60 s.
        for (int i = 0; i < kTweens; ++i) {
            const auto& v = tweens[i].step(16);
            s.targets[i]->setLocalPosition({v[0], v[1], v[2]});
        }
    }
    perTween(state);
}
BENCHMARK(BM_TweenyUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
