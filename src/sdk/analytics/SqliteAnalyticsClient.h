#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/base/Log.h"
#include "host/ports/AnalyticsClient.h"
#include "sdk/analytics/AnalyticsTransport.h"
#include "sdk/analytics/AnalyticsWorker.h"
#include "sdk/analytics/SqliteEventQueue.h"

namespace mb {

// The analytics SDK. Reported events wait in `analytics.sqlite3` in the data folder until a send
// hands them, oldest first, to the transport. A send delivers at most kBatch events (one batch
// for a transport that takes them together); what is left goes on at the next frames, which the
// app tells with frameShown(), so that a long backlog drains over frames instead of holding one
// up. Events left by an earlier run go out ahead of new ones.
//
// Each event reaches the transport exactly once, even if the process is killed at any point:
//   1. the event is queued (committed, not synced: the write-ahead log holds it across a kill);
//   2. a batch of events moves from the queue to the sent list with the position each will take
//      at the transport, in one transaction synced to disk: the one sync a batch costs;
//   3. the transport writes the batch (the JSON-lines file: one write, not synced);
//   4. every kSentLimit events, and as the client closes, the transport syncs and the sent list
//      is emptied.
// The first send of a run checks the sent list an earlier run left: an event the transport holds
// whole at its position was delivered; from the first that is not there on (step 3 cut short; the
// JSON-lines transport cuts off a torn line first), the events go back ahead of the queue and are
// delivered again. A power cut can lose events reported but not yet sent, never a sent one, and
// doubles none. (A row an earlier layout marked with a position is checked the same way.)
//
// Without storage (the database cannot be opened or written) the client logs one line and keeps
// the run's later events in memory: they still reach the transport in order, but not after a
// kill. Rows already in the database stay there for a later run. A database file found damaged
// as the client starts is set aside as `analytics.sqlite3.bad`, with one log line, and the queue
// starts again empty. When a send fails the events stay queued for the next send, with one log
// line for the failed send, and the frames wait for the next send.
//
// On a worker (Delivery::OnWorker) the database and the transport are the worker thread's, and
// every call is its job, run in call order: a report returns once its event is queued (no sync
// to wait for), a send returns at once, and the backlog drains batch after batch on the worker
// as soon as the frames let it go, with no frame to wait on. What the worker logs reaches the log
// on the caller's thread, at its next call.
class SqliteAnalyticsClient final : public AnalyticsClient {
public:
    static constexpr std::size_t kBatch = 64;        // events a send delivers at most
    static constexpr std::size_t kSentLimit = 1024;  // sent events kept before a transport sync

    enum class Delivery { Inline, OnWorker };

    // A null transport means the JSON-lines file in the data folder. The folder is created if
    // missing.
    SqliteAnalyticsClient(const std::filesystem::path& dataFolder, Log& log,
                          std::unique_ptr<AnalyticsTransport> transport = nullptr,
                          Delivery delivery = Delivery::Inline);
    // Syncs the transport and empties the sent list; what is queued stays for the next run (on a
    // worker, whatever of the backlog it has not sent yet).
    ~SqliteAnalyticsClient() override;
    SqliteAnalyticsClient(const SqliteAnalyticsClient&) = delete;
    SqliteAnalyticsClient& operator=(const SqliteAnalyticsClient&) = delete;

    void reportEvent(const std::string& name, const AnalyticsParams& params) override;
    // Delivers up to kBatch events; if more is queued, the next frames go on with it.
    void sendBufferedEvents() override;
    // Empties the queue in the database and the events kept in memory.
    void dropQueued() override;

    // The app's frame boundary, once a frame. What an earlier run left waits through the splash
    // and the first frame after it, so that nothing holds up the start; from the next frame on,
    // up to kBatch events go a frame while any are left (until a send fails: the next send of
    // the game tries again). On a worker the backlog drains there instead, from the same frame.
    void frameShown(bool pastTheSplash);
    // Whether the last send left events queued, for the next frame to go on with.
    bool draining() const { return draining_; }
    // At the end of a run: what the start held back, or what the frames have not drained yet,
    // goes out batch after batch until nothing is queued or a send fails. Returns once it has.
    void sendRest();
    // Returns once every call before it has had its effect: on a worker, once its jobs have run
    // and the backlog has drained as far as it goes.
    void settle();

private:
    void open(const std::filesystem::path& dataFolder);
    void reportNow(const std::string& name, const AnalyticsParams& params);
    // One send, logging a failure; on a worker, the backlog goes on draining there if it may.
    void sendNow();
    void flushRelay();
    // Delivers up to kBatch events; false when the transport fails. Sets draining_ to whether more
    // may wait.
    bool sendBatch(std::string& error);
    bool sendSlice(std::vector<SqliteEventQueue::Entry>& entries, std::size_t& taken,
                   std::string& error);
    bool settleSent(std::string& error);
    bool deliverMarked(const SqliteEventQueue::Entry& entry, std::string& error);
    bool syncSent(std::string& error);
    void storageFailed(const std::string& reason);

    Log& log_;
    Log relay_;                         // what the worker says, for flushRelay() to pass on
    std::mutex relayMutex_;             // guards relayed_
    std::vector<std::string> relayed_;  // lines said on the worker, not yet passed on
    Log& sink_;                         // where the work logs: log_, or relay_ on a worker
    const bool onWorker_;
    std::unique_ptr<AnalyticsTransport> transport_;
    std::optional<SqliteEventQueue> queue_;  // empty once storage is unavailable
    std::deque<AnalyticsEvent> kept_;        // events held in memory while storage is unavailable
    bool settled_ = false;                   // the sent list an earlier run left is checked
    enum class Backlog { Waiting, Due, Started };
    Backlog backlog_ = Backlog::Waiting;      // where the start is in letting the backlog go
    std::atomic<bool> drainAllowed_ = false;  // the frames let the backlog go
    std::atomic<bool> draining_ = false;      // the last send left events queued
    std::size_t unsynced_ = 0;                // events sent since the transport's last sync
    AnalyticsWorker worker_;                  // last, so that it stops before the rest goes
};

}  // namespace mb
