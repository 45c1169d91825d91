#include "launch/AnalyticsChoice.h"

namespace mb {

std::unique_ptr<AppAnalyticsClient> makeAnalyticsClient(const std::filesystem::path& dataFolder,
                                                        Log& log) {
#if defined(__EMSCRIPTEN__)
    (void)dataFolder;
    (void)log;
    return std::make_unique<MemoryAnalyticsClient>();
#else
    return std::make_unique<SqliteAnalyticsClient>(dataFolder, log, nullptr,
                                                   SqliteAnalyticsClient::Delivery::OnWorker);
#endif
}

}  // namespace mb
