#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/base/Log.h"
#include "host/ports/AnalyticsClient.h"
#include "sdk/analytics/AnalyticsTransport.h"
#include "sdk/analytics/SqliteEventQueue.h"

namespace mb {

// The analytics SDK. Reported events wait in `analytics.sqlite3` in the data folder until a send
// hands them, oldest first, to the transport. Events left by an earlier run go out with the first
// sendBufferedEvents() of this one, ahead of the new ones.
//
// Each event reaches the transport exactly once, even if the process is killed at any point:
//   1. the transport's next position is recorded in the event's row, committed and synced;
//   2. the transport delivers the event and syncs it;
//   3. the row is deleted.
// A row found with a recorded position was cut short after step 1. If the transport holds the
// event whole at that position, step 2 was done and only the row goes; otherwise the event is
// delivered again (the JSON-lines transport cuts off a torn line first).
//
// Without storage (the database cannot be opened or written) the client logs one line and keeps
// the run's later events in memory: they still reach the transport in order, but not after a
// kill. Rows already in the database stay there for a later run. A database file found damaged
// as the client starts is set aside as `analytics.sqlite3.bad`, with one log line, and the queue
// starts again empty. When a send fails the events stay queued for the next send, with one log
// line for the failed send.
class SqliteAnalyticsClient final : public AnalyticsClient {
public:
    // A null transport means the JSON-lines file in the data folder. The folder is created if
    // missing.
    SqliteAnalyticsClient(const std::filesystem::path& dataFolder, Log& log,
                          std::unique_ptr<AnalyticsTransport> transport = nullptr);

    void reportEvent(const std::string& name, const AnalyticsParams& params) override;
    void sendBufferedEvents() override;
    // Empties the queue in the database and the events kept in memory.
    void dropQueued() override;

private:
    bool deliverQueued(std::string& error);
    bool deliverOnce(const SqliteEventQueue::Entry& entry, std::string& error);
    bool deliverKept(std::string& error);
    void storageFailed(const std::string& reason);

    Log& log_;
    std::unique_ptr<AnalyticsTransport> transport_;
    std::optional<SqliteEventQueue> queue_;  // empty once storage is unavailable
    std::deque<AnalyticsEvent> kept_;        // events held in memory while storage is unavailable
};

}  // namespace mb
