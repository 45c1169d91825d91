#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsEvent.h"

namespace mb {

// Where the analytics client hands its events over. Before each delivery the client records the
// position each event will take, so that after a run cut short in the middle of a delivery the
// next run can ask the transport whether the event landed there.
//
// A transport that can take a batch says where each of its events will go (nextPositions) and
// writes them together (write), making them durable only when asked (sync). By default a batch
// is one event, delivered durably at once.
class AnalyticsTransport {
public:
    enum class Landed { Yes, No, Unknown };

    virtual ~AnalyticsTransport() = default;

    // The position the next delivered event will take; nullopt, with `error` set, when unknown.
    virtual std::optional<std::int64_t> nextPosition(std::string& error) = 0;

    // Delivers one event durably at nextPosition(). False, with `error` set, when it could not;
    // the transport then takes back whatever part of the event it had written.
    virtual bool deliver(const AnalyticsEvent& event, std::string& error) = 0;

    // The positions `events` will take, in order, if written now: at least the first, and as many
    // more as the transport can tell; the client then writes only that many. Nullopt, with
    // `error` set, when unknown.
    virtual std::optional<std::vector<std::int64_t>> nextPositions(
        const std::vector<AnalyticsEvent>& events, std::string& error);

    // Writes `events` at the positions nextPositions() gave for them; they must outlive a kill
    // of the process when it returns, and a power cut once sync() has returned. False, with
    // `error` set, when it could not; the transport then takes back what it had written of them.
    virtual bool write(const std::vector<AnalyticsEvent>& events, std::string& error);

    // Makes every written event durable; false, with `error` set, when it could not.
    virtual bool sync(std::string& error);

    // Whether `event` was delivered whole at `position`; Unknown, with `error` set, when the
    // transport cannot tell now. Asked only with a position the client recorded for this event,
    // so that a transport may take back there what a delivery cut short left of it, and answer No.
    virtual Landed landedAt(std::int64_t position, const AnalyticsEvent& event,
                            std::string& error) = 0;

    // Delivers `events` from the front, each taken off once delivered: what a client holds in
    // memory while its storage is unavailable. False, with `error` set, at the first that could
    // not be delivered; it and those after it stay.
    bool deliverInOrder(std::deque<AnalyticsEvent>& events, std::string& error) {
        while (!events.empty()) {
            if (!deliver(events.front(), error)) return false;
            events.pop_front();
        }
        return true;
    }
};

inline std::optional<std::vector<std::int64_t>> AnalyticsTransport::nextPositions(
    const std::vector<AnalyticsEvent>& events, std::string& error) {
    if (events.empty()) return std::vector<std::int64_t>{};
    const std::optional<std::int64_t> first = nextPosition(error);
    if (!first) return std::nullopt;
    return std::vector<std::int64_t>{*first};
}

inline bool AnalyticsTransport::write(const std::vector<AnalyticsEvent>& events,
                                      std::string& error) {
    // By default a batch is one event (see nextPositions), so no event is left half delivered.
    for (const AnalyticsEvent& event : events)
        if (!deliver(event, error)) return false;
    return true;
}

inline bool AnalyticsTransport::sync(std::string&) {
    return true;
}

}  // namespace mb
