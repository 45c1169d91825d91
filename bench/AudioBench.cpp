#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSetUp.h"
#include "host/audio/ClipBank.h"
#include "host/audio/LiveMix.h"
#include "host/components/AudioChannel.h"
#include "host/core/Engine.h"

namespace {

using bench::clipCatalogue;
using bench::scratchFolder;

// Every clip of the assets made at a first start: nothing in the cache yet.
void BM_MakeAllClipsAtFirstStart(benchmark::State& state) {
    const auto clips = clipCatalogue();
    double seconds = 0;
    for (const auto& [name, clip] : clips) seconds += clip.seconds();
    for (auto _ : state) {
        state.PauseTiming();
        const auto cache = scratchFolder();
        state.ResumeTiming();
        mb::ClipBankOptions options;
        options.cacheDir = cache;
        options.loudness = mb::kClipLoudness;
        const mb::ClipBank bank = mb::ClipBank::load(clips, options, [](const std::string&) {});
        benchmark::DoNotOptimize(bank.size());
        state.PauseTiming();
        std::filesystem::remove_all(cache);
        state.ResumeTiming();
    }
    state.counters["clips"] = static_cast<double>(clips.size());
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_MakeAllClipsAtFirstStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every later start: every clip from the cache.
void BM_LoadAllClipsFromTheCache(benchmark::State& state) {
    const auto clips = clipCatalogue();
    const auto cache = scratchFolder();
    mb::ClipBankOptions options;
    options.cacheDir = cache;
    options.loudness = mb::kClipLoudness;
    mb::ClipBank::load(clips, options, [](const std::string&) {});
    for (auto _ : state) {
        const mb::ClipBank bank = mb::ClipBank::load(clips, options, [](const std::string&) {});
        benchmark::DoNotOptimize(bank.size());
    }
    std::filesystem::remove_all(cache);
}
BENCHMARK(BM_LoadAllClipsFromTheCache)->Unit(benchmark::kMillisecond);

// One second of the mix of the busiest scene, Sounds: its six animal channels and the click all
// sounding at once (looping, so none ends), in 10 ms blocks as the sound card asks for them.
// The "core_s_per_s" counter is the seconds of one core per second of sound. With the argument 1
// the clips' pages are let go every half second, as the window does, so that the mix reads them
// back from the system's file cache.
void BM_MixOneSecondOfTheSoundsScene(benchmark::State& state) {
    const auto folder = scratchFolder();
    const mb::ClipBank bank = bench::allClips(folder / "cache");
    bench::GameSetUp game(folder);
    {
        mb::Engine engine(game.options, game.registry);
        if (!engine.loadSceneNow("Sounds")) state.SkipWithError("the Sounds scene did not load");
        const std::vector<std::string> clips = {"sound_cow",   "sound_sheep",   "sound_pig",
                                                "sound_horse", "sound_rooster", "sound_duck",
                                                "click"};
        std::size_t next = 0;
        engine.forEachObject([&](mb::GameObject& o) {
            for (mb::AudioChannel* c : o.getComponents<mb::AudioChannel>()) {
                c->setClip({clips[next++ % clips.size()]});
                c->loop = true;
                c->play();
            }
        });
        engine.step();
        mb::LiveMix mix(bank);
        mix.afterFrame(engine);
        std::vector<float> block(2 * 480);
        const bool letGo = state.range(0) != 0;
        for (auto _ : state) {
            for (int i = 0; i < 100; ++i) {
                if (letGo && i % 50 == 0) bank.letGoOfPages();
                mix.render(block.data(), 480);
            }
            benchmark::DoNotOptimize(block.data());
        }
        state.counters["channels"] = static_cast<double>(next);
        state.counters["core_s_per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MixOneSecondOfTheSoundsScene)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1);

// Giving back the pages of every clip, as the window does twice a second, after a lullaby and a
// piano piece have been read whole.
void BM_LetGoOfTheClipsPages(benchmark::State& state) {
    const auto folder = scratchFolder();
    const mb::ClipBank bank = bench::allClips(folder / "cache");
    float sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* name : {"lullaby_brahms", "piano_ode_to_joy"})
            if (const mb::ClipAudio* clip = bank.find(name))
                for (float s : clip->view()) sum += s;
        state.ResumeTiming();
        bank.letGoOfPages();
    }
    benchmark::DoNotOptimize(sum);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LetGoOfTheClipsPages)->Unit(benchmark::kMicrosecond);

}  // namespace
