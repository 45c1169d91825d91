#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mb {

// A parameter value as the analytics service receives it: text, a 32-bit integer or a boolean.
using AnalyticsValue = std::variant<std::string, std::int32_t, bool>;

// Parameters in the order they were added; the order reaches the service.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// The analytics SDK as the game sees it: report an event, send the buffered events now, or drop
// them unsent. Delivery, buffering and retrying are the client's business.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void reportEvent(const std::string& name, const AnalyticsParams& params) = 0;
    virtual void sendBufferedEvents() = 0;
    // Every event reported and not yet sent is deleted, never to be sent (a grown-up turned
    // sharing off).
    virtual void dropQueued() = 0;
};

}  // namespace mb
