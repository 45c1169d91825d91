#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/base/Log.h"
#include "host/ports/AnalyticsClient.h"
#include "sdk/analytics/AnalyticsTransport.h"
#include "sdk/analytics/JournalEventQueue.h"

namespace mb {

// The analytics SDK where there is no database (the web build): reported events wait in the
// journal `analytics.journal` in the data folder until a send hands them, oldest first, to the
// transport. Events left by an earlier run go out with the first sendBufferedEvents() of this
// one, ahead of the new ones.
//
// Each event reaches the transport exactly once, even if the page or the process is killed at
// any point:
//   1. the transport's next position is appended to the journal as the event's delivery mark
//      and synced;
//   2. the transport delivers the event and syncs it;
//   3. the event's sent mark is appended and synced.
// An event replayed with a delivery mark and no sent mark was cut short after step 1. If the
// transport holds the event whole at that position, step 2 was done and only the sent mark is
// written; otherwise the event is delivered again (the JSON-lines transport cuts off a torn
// line first).
//
// Without storage (the journal cannot be opened or written) the client logs one line and keeps
// the run's later events in memory: they still reach the transport in order, but not after a
// kill. A damaged journal is read for every whole line, with one log line naming the lines left
// out and where the file as it was is kept. When a send fails the events stay queued for the
// next send, with one log line for the failed send.
class JournalAnalyticsClient final : public AnalyticsClient {
public:
    // A null transport means the JSON-lines file in the data folder. The folder is created if
    // missing.
    JournalAnalyticsClient(const std::filesystem::path& dataFolder, Log& log,
                           std::unique_ptr<AnalyticsTransport> transport = nullptr);

    void reportEvent(const std::string& name, const AnalyticsParams& params) override;
    void sendBufferedEvents() override;
    // Empties the journal and the events kept in memory.
    void dropQueued() override;

    // What the launch tells the client of each frame shown. A send hands over at most a batch,
    // so that no frame waits on more than a batch's writes; what is left, and what an earlier
    // run left, goes out a batch a frame from the frame after the first one past the splash.
    void frameShown(bool pastTheSplash);
    // The end of the run: everything queued goes out.
    void sendRest();

    static constexpr std::size_t kBatch = 64;

private:
    bool deliverQueued(std::string& error, std::size_t limit);
    bool deliverOnce(const JournalEventQueue::Entry& entry, std::string& error);
    void storageFailed(const std::string& reason);

    Log& log_;
    std::unique_ptr<AnalyticsTransport> transport_;
    std::optional<JournalEventQueue> queue_;  // empty once storage is unavailable
    std::deque<AnalyticsEvent> kept_;         // events held in memory while storage is unavailable
    enum class Backlog { Waiting, Due, Started };
    Backlog backlog_ = Backlog::Waiting;
};

}  // namespace mb
