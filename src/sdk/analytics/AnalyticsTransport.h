#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sdk/analytics/AnalyticsEvent.h"

namespace mb {

// Where the analytics client hands its events over. Before each delivery the client records the
// position the event will take, so that after a run cut short in the middle of a delivery the next
// run can ask the transport whether the event landed there.
class AnalyticsTransport {
public:
    enum class Landed { Yes, No, Unknown };

    virtual ~AnalyticsTransport() = default;

    // The position the next delivered event will take; nullopt, with `error` set, when unknown.
    virtual std::optional<std::int64_t> nextPosition(std::string& error) = 0;

    // Delivers one event durably at nextPosition(). False, with `error` set, when it could not;
    // the transport then takes back whatever part of the event it had written.
    virtual bool deliver(const AnalyticsEvent& event, std::string& error) = 0;

    // Whether `event` was delivered whole at `position`; Unknown, with `error` set, when the
    // transport cannot tell now. Asked only with a position the client recorded for this event,
    // so that a transport may take back there what a delivery cut short left of it, and answer No.
    virtual Landed landedAt(std::int64_t position, const AnalyticsEvent& event,
                            std::string& error) = 0;
};

}  // namespace mb
