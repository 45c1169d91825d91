#include "launch/AnalyticsChoice.h"

#if defined(__EMSCRIPTEN__)
#include "sdk/analytics/JournalAnalyticsClient.h"
#else
#include "sdk/analytics/SqliteAnalyticsClient.h"
#endif

namespace mb {

std::unique_ptr<AnalyticsClient> makeAnalyticsClient(const std::filesystem::path& dataFolder,
                                                     Log& log) {
#if defined(__EMSCRIPTEN__)
    return std::make_unique<JournalAnalyticsClient>(dataFolder, log);
#else
    return std::make_unique<SqliteAnalyticsClient>(dataFolder, log);
#endif
}

}  // namespace mb
