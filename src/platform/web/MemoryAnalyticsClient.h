#pragma once

#include <string>
#include <vector>

#include "host/ports/AnalyticsClient.h"

namespace mb {

// The web's analytics client for now: events wait in memory until a send, which hands them over
// as lines of the same form as the native JSON-lines file. Nothing outlives the page.
class MemoryAnalyticsClient final : public AnalyticsClient {
public:
    void reportEvent(const std::string& name, const AnalyticsParams& params) override;
    void sendBufferedEvents() override;
    void dropQueued() override { queued_.clear(); }

    const std::vector<std::string>& queued() const { return queued_; }
    const std::vector<std::string>& sent() const { return sent_; }

private:
    std::vector<std::string> queued_;
    std::vector<std::string> sent_;
};

}  // namespace mb
