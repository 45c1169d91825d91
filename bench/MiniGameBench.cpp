// A frame of a real mini-game, and whether items come and go without memory piling up.

#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "BenchSetUp.h"
#include "minigames/DragableObject.h"
#include "minigames/Item.h"
#include "minigames/MiniGamesManager.h"

namespace {

constexpr int kLiveItems = 50;

// The real rocket game: items drift in from the right while the finger drags the rocket.
struct RocketGame {
    bench::GameSetUp setUp;
    std::unique_ptr<mb::Engine> engine;
    mb::MiniGamesManager* game = nullptr;
    std::string error;

    RocketGame() {
        engine = std::make_unique<mb::Engine>(setUp.options, setUp.registry);
        if (!engine->loadSceneNow("MiniGame_7")) {
            error = *engine->fatalError();
            return;
        }
        engine->step();
        game = mb::MiniGamesManager::instance.get();
        // The bar never fills, so that the game goes on for as long as the benchmark runs.
        game->ItemPrefab->getComponent<mb::Item>()->forCollectNeeds = 1e9f;
    }
    int liveItems() const { return game->spawner->childCount(); }
};

void BM_MiniGameFrame(benchmark::State& state) {
    RocketGame g;
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    g.game->spawnDelay = 1e6f;  // the benchmark keeps the items topped up itself
    mb::Engine& engine = *g.engine;
    auto topUp = [&] {
        while (g.liveItems() < kLiveItems) {
            mb::GameObject* item = g.game->SpawnItem();
            // Spread over the whole way across the screen.
            mb::Vec3 p = item->transform().localPosition();
            p.x = -engine.random().range(0.0f, 2400.0f);
            item->transform().setLocalPosition(p);
        }
    };
    topUp();
    const mb::Vec3 hero = g.game->dragableObj->transform().position();
    engine.input().setPointer(true, {hero.x, hero.y});
    engine.step();
    int frame = 0;
    for (auto _ : state) {
        topUp();
        // Up and down and to and fro over the rocket's box.
        const float t = static_cast<float>(frame % 240) / 240.0f;
        const float swing = t < 0.5f ? t * 2 : 2 - t * 2;
        engine.input().setPointer(true, {hero.x + 600 * swing, hero.y + 300 * swing});
        engine.step();
        ++frame;
    }
    if (engine.fatalError()) state.SkipWithError(engine.fatalError()->c_str());
    state.counters["items"] = g.liveItems();
}
BENCHMARK(BM_MiniGameFrame)->Unit(benchmark::kMicrosecond);

// One item per frame from the game's own spawn sequence, for 10,000 spawns after a warm-up:
// items drift off and are destroyed, or the rocket catches them. The live allocations must not
// grow meanwhile.
void BM_MiniGameTenThousandSpawns(benchmark::State& state) {
    for (auto _ : state) {
        RocketGame g;
        if (!g.error.empty()) {
            state.SkipWithError(g.error.c_str());
            return;
        }
        g.game->spawnDelay = 0;
        mb::Engine& engine = *g.engine;
        const mb::Vec3 hero = g.game->dragableObj->transform().position();
        engine.input().setPointer(true, {hero.x, hero.y});
        auto play = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                const float swing = static_cast<float>(i % 120) / 120.0f;
                engine.input().setPointer(true, {hero.x + 500 * swing, hero.y + 300 * swing});
                engine.step();
            }
        };
        // Counted with the screen cleared, so that both counts see the same single new item.
        auto clearedCount = [&] {
            for (const auto& item : g.game->spawner->children()) engine.destroy(*item);
            engine.step();
            return bench::liveAllocations();
        };
        play(2000);  // long enough for the first items to have drifted off
        const long long before = clearedCount();
        play(10000);
        const long long growth = clearedCount() - before;
        state.counters["live_allocations_growth"] = static_cast<double>(growth);
        // A few containers may still reach a new capacity; items that leak would add thousands.
        if (growth > 100) state.SkipWithError("live allocations grew over 10,000 spawns");
    }
}
BENCHMARK(BM_MiniGameTenThousandSpawns)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
