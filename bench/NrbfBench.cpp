/*
 * Times the two directions of the NRBF codec separately on one small record holding a date:
 * writing it to bytes, and reading it back by class and member name.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "host/save/NrbfCodec.h"

namespace {

mb::DateTimeRecord savedRecord() {
    return {std::string(mb::kMusicBoxLibraryName), "PlayerData", "savedData",
            *mb::DateTime::parseIso("2026-12-22T09:00:00")};
}

void BM_NrbfWriteRecord(benchmark::State& state) {
    const mb::DateTimeRecord record = savedRecord();
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = mb::writeDateTimeRecord(record);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_NrbfWriteRecord);

void BM_NrbfReadRecord(benchmark::State& state) {
    // Encoded once before the loop, so that only the decoding is timed.
    const std::vector<std::uint8_t> bytes = mb::writeDateTimeRecord(savedRecord());
    for (auto _ : state) {
        mb::NrbfReadResult result = mb::readDateTimeRecord(bytes, "PlayerData", "savedData");
        benchmark::DoNotOptimize(result.record.value);
    }
    // Lets the library report throughput as well as time per read.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfReadRecord);

}  // namespace
