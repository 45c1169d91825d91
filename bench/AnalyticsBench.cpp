#include <benchmark/benchmark.h>

#include "BenchSetUp.h"
#include "host/base/Log.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"

namespace {

const mb::AnalyticsParams kParams = {{"level_name", std::string("piano")},
                                     {"level_count", std::int32_t{1}},
                                     {"level_type", std::string("normal")}};

// Leaves `count` events queued in `folder`, as a run killed while offline does.
void leaveQueued(const std::filesystem::path& folder, std::int64_t count) {
    mb::Log log;
    mb::SqliteAnalyticsClient earlier(folder, log);
    for (std::int64_t n = 0; n < count; ++n) earlier.reportEvent("level_start", kParams);
}

// What the game does: report an event and at once send the buffered events, with the real SQLite
// queue and JSON-lines file in a temp folder (so every event pays for its disk sync).
void BM_ReportAndSendOneEvent(benchmark::State& state) {
    const bench::ScratchFolder folder;
    if (folder.path.empty()) {
        state.SkipWithError("cannot make a temp folder");
        return;
    }
    mb::Log log;
    mb::SqliteAnalyticsClient client(folder.path, log);
    for (auto _ : state) {
        client.reportEvent("level_start", kParams);
        client.sendBufferedEvents();
    }
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().c_str());
}
BENCHMARK(BM_ReportAndSendOneEvent)->Unit(benchmark::kMicrosecond);

// What the start costs the client with a backlog of Arg events: opening the queue and the first
// frames up to the one that would start sending (goal: nothing that grows with the backlog).
void BM_StartWithABacklog(benchmark::State& state) {
    const bench::ScratchFolder folder;
    if (folder.path.empty()) {
        state.SkipWithError("cannot make a temp folder");
        return;
    }
    leaveQueued(folder.path, state.range(0));
    mb::Log log;
    for (auto _ : state) {
        mb::SqliteAnalyticsClient client(folder.path, log);
        client.frameShown(false);
        client.frameShown(true);
        benchmark::DoNotOptimize(client.draining());
    }
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().c_str());
}
BENCHMARK(BM_StartWithABacklog)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame's share of draining a 10,000-event backlog: one bounded batch, its one synced commit
// and its write (goal: well inside a 16 ms frame).
void BM_DrainOneBatchOfABacklog(benchmark::State& state) {
    const bench::ScratchFolder folder;
    if (folder.path.empty()) {
        state.SkipWithError("cannot make a temp folder");
        return;
    }
    constexpr std::int64_t kBacklog = 10000;
    const auto batch = static_cast<std::int64_t>(mb::SqliteAnalyticsClient::kBatch);
    leaveQueued(folder.path, kBacklog);
    mb::Log log;
    mb::SqliteAnalyticsClient client(folder.path, log);
    std::int64_t left = kBacklog;
    for (auto _ : state) {
        if (left < batch) {
            state.PauseTiming();
            for (std::int64_t n = 0; n < kBacklog; ++n) client.reportEvent("level_start", kParams);
            left += kBacklog;
            state.ResumeTiming();
        }
        client.sendBufferedEvents();
        left -= batch;
    }
    state.counters["events_per_batch"] = static_cast<double>(batch);
    state.counters["goal_ms"] = 16;
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().c_str());
}
BENCHMARK(BM_DrainOneBatchOfABacklog)->Unit(benchmark::kMillisecond);

}  // namespace
