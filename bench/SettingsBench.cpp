#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchSetUp.h"
#include "host/base/DataFolder.h"
#include "host/base/Log.h"
#include "host/base/Settings.h"
#include "host/base/SettingsFile.h"

namespace {

// One write of settings.json after one setting changed, with that many stored keys: the text
// built from every key and written atomically (temporary file, flush, rename).
void BM_WriteSettings(benchmark::State& state) {
    const std::filesystem::path folder = bench::scratchFolder();
    {
        mb::DataFolder data(folder);
        mb::Settings settings;
        mb::Log diagnostics;
        mb::SettingsFile file(data, settings, diagnostics);
        const auto keys = static_cast<int>(state.range(0));
        for (int i = 0; i < keys; ++i) settings.setInt("key" + std::to_string(i), i);
        int value = 0;
        for (auto _ : state) {
            settings.setInt("levelCount", ++value);
            file.flush();
        }
        if (!diagnostics.lines().empty()) state.SkipWithError(diagnostics.lines().front().c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteSettings)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
