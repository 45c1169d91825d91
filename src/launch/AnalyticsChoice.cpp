#include "launch/AnalyticsChoice.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/MemoryAnalyticsClient.h"
#else
#include "sdk/analytics/SqliteAnalyticsClient.h"
#endif

namespace mb {

std::unique_ptr<AnalyticsClient> makeAnalyticsClient(const std::filesystem::path& dataFolder,
                                                     Log& log) {
#if defined(__EMSCRIPTEN__)
    (void)dataFolder;
    (void)log;
    return std::make_unique<MemoryAnalyticsClient>();
#else
    return std::make_unique<SqliteAnalyticsClient>(dataFolder, log);
#endif
}

}  // namespace mb
