/*
 * Builds the analytics client for this platform. The condition must match the one around
 * AppAnalyticsClient in the header, or the returned pointer would not convert.
 */
#include "launch/AnalyticsChoice.h"

namespace mb {

std::unique_ptr<AppAnalyticsClient> makeAnalyticsClient(const std::filesystem::path& dataFolder,
                                                        Log& log) {
#if defined(__EMSCRIPTEN__)
    return std::make_unique<JournalAnalyticsClient>(dataFolder, log);
#else
    return std::make_unique<SqliteAnalyticsClient>(dataFolder, log, nullptr,
                                                   SqliteAnalyticsClient::Delivery::OnWorker);
#endif
}

}  // namespace mb
