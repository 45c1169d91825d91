#pragma once

#include <string>

#include "host/ports/AnalyticsClient.h"

namespace mb {

// One reported event: its name and its parameters in report order.
struct AnalyticsEvent {
    std::string name;
    AnalyticsParams params;

    bool operator==(const AnalyticsEvent&) const = default;
};

}  // namespace mb
