#pragma once

#include <filesystem>
#include <memory>

#if defined(__EMSCRIPTEN__)
#include "sdk/analytics/JournalAnalyticsClient.h"
#else
#include "sdk/analytics/SqliteAnalyticsClient.h"
#endif

namespace mb {

class Log;

// The analytics client this build reports to: natively the durable SQLite queue in the data
// folder, on a worker thread of its own, so that no frame waits on its syncs; in the web build,
// the journal queue in the data folder, which the browser keeps. Besides the game's calls, the
// launch tells it of every frame shown (the backlog an earlier run left drains from the frame after
// the first one past the splash, a batch a frame) and of the end of the run.
#if defined(__EMSCRIPTEN__)
using AppAnalyticsClient = JournalAnalyticsClient;
#else
using AppAnalyticsClient = SqliteAnalyticsClient;
#endif

std::unique_ptr<AppAnalyticsClient> makeAnalyticsClient(const std::filesystem::path& dataFolder,
                                                        Log& log);

}  // namespace mb
