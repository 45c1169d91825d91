#pragma once

#include <filesystem>
#include <memory>

#include "host/ports/AnalyticsClient.h"

namespace mb {

class Log;

// The analytics client this build reports to: natively the durable SQLite queue in the data
// folder; in the web build, for now, a queue that lives as long as the page.
std::unique_ptr<AnalyticsClient> makeAnalyticsClient(const std::filesystem::path& dataFolder,
                                                     Log& log);

}  // namespace mb
