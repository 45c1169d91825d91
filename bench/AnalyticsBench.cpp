#include <benchmark/benchmark.h>

#include "BenchSetUp.h"
#include "host/base/Log.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"

namespace {

// What the game does: report an event and at once send the buffered events, with the real SQLite
// queue and JSON-lines file in a temp folder (so every event pays for its disk syncs).
void BM_ReportAndSendOneEvent(benchmark::State& state) {
    const bench::ScratchFolder folder;
    if (folder.path.empty()) {
        state.SkipWithError("cannot make a temp folder");
        return;
    }
    const mb::AnalyticsParams params = {{"level_name", std::string("piano")},
                                        {"level_count", std::int32_t{1}},
                                        {"level_type", std::string("normal")}};
    mb::Log log;
    mb::SqliteAnalyticsClient client(folder.path, log);
    for (auto _ : state) {
        client.reportEvent("level_start", params);
        client.sendBufferedEvents();
    }
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().c_str());
}
BENCHMARK(BM_ReportAndSendOneEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
