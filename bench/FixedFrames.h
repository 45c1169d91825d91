#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

// With MUSICBOX_BENCH_FRAMES=N in the environment, a frame benchmark runs exactly N iterations
// instead of as many as its minimum time takes. An instruction count (tools/measure-frame) runs
// it twice with different N, so the difference is N frames' worth with the set-up cancelled.
inline void fixedFramesFromEnvironment(benchmark::internal::Benchmark* b) {
    const char* text = std::getenv("MUSICBOX_BENCH_FRAMES");
    if (!text) return;
    const long frames = std::strtol(text, nullptr, 10);
    if (frames > 0) b->Iterations(frames);
}

}  // namespace bench
