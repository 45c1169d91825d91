/*
 * Takes reported events into a durable queue and moves them in order to a transport, recording
 * each batch's positions before writing it so that a later run can tell what arrived. Public calls
 * hand jobs to the worker, and sendBatch() is the core: it settles what an earlier run left once,
 * then sends slices until its budget is spent or the queue is empty. draining_ carries the result
 * to the frames, the idle callback and sendRest(). When storage fails, queue_ is emptied for the
 * rest of the run and kept_ takes over. Log lines go through sink_, which on a worker is a buffer
 * that the calling thread empties.
 */
#include "sdk/analytics/SqliteAnalyticsClient.h"

#include <algorithm>
#include <system_error>

#include "sdk/analytics/JsonLinesTransport.h"

namespace mb {

// The initialisers depend on member order: sink_ is bound before the default transport takes its
// address, and worker_ comes last because its callback uses the other members. The callback sends
// one batch per idle turn and returns whether to go on; a failed batch leaves draining_ false,
// which ends the drain.
SqliteAnalyticsClient::SqliteAnalyticsClient(const std::filesystem::path& dataFolder, Log& log,
                                             std::unique_ptr<AnalyticsTransport> transport,
                                             Delivery delivery)
    : log_(log),
      sink_(delivery == Delivery::OnWorker ? relay_ : log_),
      onWorker_(delivery == Delivery::OnWorker),
      transport_(transport ? std::move(transport)
                           : std::make_unique<JsonLinesTransport>(dataFolder, &sink_)),
      worker_(onWorker_, [this] {
          if (!drainAllowed_ || !draining_) return false;
          std::string error;
          if (!sendBatch(error)) sink_.write("Analytics send failed: " + error);
          return draining_.load();
      }) {
    relay_.addSink([this](const std::string& line) {
        const std::lock_guard<std::mutex> lock(relayMutex_);
        relayed_.push_back(line);
    });
    open(dataFolder);
    flushRelay();
}

void SqliteAnalyticsClient::open(const std::filesystem::path& dataFolder) {
    const std::filesystem::path file = dataFolder / SqliteEventQueue::kFileName;
    std::error_code folderError;
    std::filesystem::create_directories(dataFolder, folderError);
    if (folderError) {
        storageFailed(file.string() + ": " + folderError.message());
        return;
    }
    // The queue object must exist before it can be opened; on failure storageFailed() drops it
    // again, so a filled queue_ means usable storage.
    queue_.emplace();
    if (!queue_->open(file)) {
        storageFailed(queue_->error());
    } else if (!queue_->setAside().empty()) {
        sink_.write("Analytics storage damaged: " + queue_->setAside());
    }
}

SqliteAnalyticsClient::~SqliteAnalyticsClient() {
    // The worker has to stop first, since the lines below use unsynced_, transport_ and queue_
    // from this thread. If the sync fails, the sent list stays in the database for the next run to
    // check.
    worker_.stop();
    std::string error;
    if (unsynced_ > 0 && !syncSent(error)) sink_.write("Analytics send failed: " + error);
    flushRelay();
}

void SqliteAnalyticsClient::reportEvent(const std::string& name, const AnalyticsParams& params) {
    // The job holds references to the caller's arguments, so this needs run(), which waits for the
    // job, and not post().
    worker_.run([&] { reportNow(name, params); });
    flushRelay();
}

void SqliteAnalyticsClient::reportNow(const std::string& name, const AnalyticsParams& params) {
    AnalyticsEvent event{name, params};
    // An event whose push fails is not lost: storage is given up and the same event becomes the
    // first in kept_. Later reports find no queue_ and go straight there.
    if (queue_ && queue_->push(event)) return;
    if (queue_) storageFailed(queue_->error());
    kept_.push_back(std::move(event));
}

void SqliteAnalyticsClient::sendBufferedEvents() {
    worker_.post([this] { sendNow(); });
    flushRelay();
}

void SqliteAnalyticsClient::sendNow() {
    std::string error;
    if (!sendBatch(error)) sink_.write("Analytics send failed: " + error);
    if (draining_ && drainAllowed_) worker_.wakeIdle();
}

void SqliteAnalyticsClient::settle() {
    worker_.waitIdle();
    flushRelay();
}

void SqliteAnalyticsClient::flushRelay() {
    std::vector<std::string> lines;
    {
        // The lines are swapped out under the lock and written after it is released, so a slow log
        // does not hold up the worker.
        const std::lock_guard<std::mutex> lock(relayMutex_);
        lines.swap(relayed_);
    }
    for (const std::string& line : lines) log_.write(line);
}

// The first frame past the splash only moves Waiting to Due; the frame after it sends, whatever
// its flag says. From then on only inline delivery needs the frames, as the worker's idle callback
// goes on by itself.
void SqliteAnalyticsClient::frameShown(bool pastTheSplash) {
    flushRelay();
    switch (backlog_) {
        case Backlog::Waiting:
            if (pastTheSplash) backlog_ = Backlog::Due;
            return;
        case Backlog::Due:
            backlog_ = Backlog::Started;
            drainAllowed_ = true;
            sendBufferedEvents();
            return;
        case Backlog::Started:
            if (!onWorker_ && draining_) sendBufferedEvents();
            return;
    }
}

void SqliteAnalyticsClient::sendRest() {
    // Read before backlog_ is overwritten: a backlog that was never let go needs at least one send
    // even though draining_ is still false. If it had started and draining_ is false, the last
    // send reached the end of the queue or failed, and nothing is sent here.
    const bool started = backlog_ == Backlog::Started;
    backlog_ = Backlog::Started;
    drainAllowed_ = true;
    // Whether anything is left is the worker's to tell, between its batches.
    worker_.run([this, started] {
        if (started && !draining_) return;
        do {
            std::string error;
            if (!sendBatch(error)) sink_.write("Analytics send failed: " + error);
        } while (draining_);
    });
    flushRelay();
}

void SqliteAnalyticsClient::dropQueued() {
    // This clears only waiting events. Rows in the sent list stay until syncSent() empties it or
    // settleSent() moves them back.
    worker_.run([this] {
        kept_.clear();
        draining_ = false;
        if (queue_ && !queue_->clear()) storageFailed(queue_->error());
    });
    flushRelay();
}

bool SqliteAnalyticsClient::sendBatch(std::string& error) {
    // Cleared up front so that each early return, failures included, stops the draining; only a
    // spent budget sets it again.
    draining_ = false;
    if (queue_ && !settled_) {
        if (!settleSent(error)) return false;
        settled_ = true;
    }
    // With 10 plain rows, a marked one and 60 more, the slices take 10, 1 and 53, which spends the
    // 64 and leaves 7 for the next send. Exactly 64 rows also leave draining_ true; the next send
    // then finds no entries and ends it.
    std::size_t budget = kBatch;
    while (queue_ && budget > 0) {
        std::vector<SqliteEventQueue::Entry> entries;
        if (!queue_->front(budget, entries)) {
            storageFailed(queue_->error());
            break;
        }
        if (entries.empty()) return transport_->deliverInOrder(kept_, error);
        std::size_t taken = 0;
        if (!sendSlice(entries, taken, error)) return false;
        budget -= std::min(budget, taken);
    }
    if (!queue_) return transport_->deliverInOrder(kept_, error);
    draining_ = true;  // the budget is spent; the next frame finds whether anything is left
    return true;
}

// Sends the front of `entries`: an unreadable row or a row an earlier layout marked alone, else
// the readable rows before the next such row, as one batch or as much of it as the transport
// takes. `taken` counts the rows dealt with.
bool SqliteAnalyticsClient::sendSlice(std::vector<SqliteEventQueue::Entry>& entries,
                                      std::size_t& taken, std::string& error) {
    SqliteEventQueue::Entry& first = entries.front();
    if (!first.unreadable.empty() || first.deliveringAt) {
        taken = 1;
        if (!first.unreadable.empty()) {
            sink_.write("Analytics event dropped: " + first.unreadable);
        } else if (!deliverMarked(first, error)) {
            return false;
        }
        // Without storage the row stays, undelivered or marked, for the next run to settle.
        if (queue_ && !queue_->remove(first.id)) storageFailed(queue_->error());
        return true;
    }
    std::vector<std::int64_t> ids;
    std::vector<AnalyticsEvent> events;
    // Stopping at the first row that needs its own handling keeps the order. Events are moved out
    // of `entries`, which is fine because sendBatch() reads the remaining rows afresh for the next
    // slice.
    for (SqliteEventQueue::Entry& entry : entries) {
        if (!entry.unreadable.empty() || entry.deliveringAt) break;
        ids.push_back(entry.id);
        events.push_back(std::move(entry.event));
    }
    const std::optional<std::vector<std::int64_t>> positions =
        transport_->nextPositions(events, error);
    if (!positions) return false;
    // A transport may give fewer positions than events: one position for ten events sends one, and
    // the other nine stay queued for the next slice.
    taken = std::min(positions->size(), events.size());
    ids.resize(taken);
    events.resize(taken);
    // Without this check the budget would never shrink and the loop in sendBatch() would not end.
    if (taken == 0) {
        error = "the transport takes no event";
        return false;
    }
    // Delivering without the positions on record could send an event twice after a kill.
    if (!queue_->markSent(ids, *positions)) {
        // Returning true lets sendBatch() leave its loop, now without queue_, and go on to the
        // events in kept_.
        storageFailed(queue_->error());
        return true;
    }
    if (!transport_->write(events, error)) {
        // Rows of a failed write must leave the sent list, or the next sync would forget them
        // undelivered. They keep their ids and so their place in the queue.
        if (!queue_->unsend(ids)) storageFailed(queue_->error());
        return false;
    }
    unsynced_ += taken;
    // With full batches of 64 the sixteenth reaches 1024 and syncs. After a failed sync the count
    // stays, so the next slice tries again.
    return unsynced_ < kSentLimit || syncSent(error);
}

// What an earlier run sent stays delivered if the transport holds it whole at its position; the
// rest goes back ahead of the queue. A delivery cut short leaves a landed start and a rest.
bool SqliteAnalyticsClient::settleSent(std::string& error) {
    std::vector<SqliteEventQueue::Entry> sent;
    if (!queue_->sent(sent)) {
        storageFailed(queue_->error());
        return true;
    }
    std::vector<std::int64_t> back;
    for (const SqliteEventQueue::Entry& entry : sent) {
        // Once one row goes back, all later ones follow unchecked, which keeps their order. An
        // unreadable row goes back too, and sendSlice() later drops it with a log line. The
        // position is set for each row here, as that column is NOT NULL.
        if (back.empty() && entry.unreadable.empty()) {
            switch (transport_->landedAt(*entry.deliveringAt, entry.event, error)) {
                case AnalyticsTransport::Landed::Yes:
                    // Counted as unsynced so that a later sync, at the latest the one on closing,
                    // empties these rows from the sent list.
                    ++unsynced_;
                    continue;
                case AnalyticsTransport::Landed::Unknown:
                    return false;
                case AnalyticsTransport::Landed::No:
                    break;
            }
        }
        back.push_back(entry.id);
    }
    if (!back.empty() && !queue_->unsend(back)) storageFailed(queue_->error());
    return true;
}

bool SqliteAnalyticsClient::deliverMarked(const SqliteEventQueue::Entry& entry,
                                          std::string& error) {
    switch (transport_->landedAt(*entry.deliveringAt, entry.event, error)) {
        case AnalyticsTransport::Landed::Yes:
            return true;
        case AnalyticsTransport::Landed::Unknown:
            return false;
        case AnalyticsTransport::Landed::No:
            break;
    }
    // The row was marked before its delivery began, so the mark may stay while it goes again.
    const std::optional<std::int64_t> position = transport_->nextPosition(error);
    if (!position) return false;
    // This moves the row out of the events table, so the remove() that follows in sendSlice()
    // finds nothing to delete. If the write fails, unsend() puts it back without its mark, and the
    // next send treats it as a plain row.
    if (!queue_->markSent({entry.id}, {*position})) {
        storageFailed(queue_->error());
        return true;
    }
    if (!transport_->write({entry.event}, error)) {
        if (!queue_->unsend({entry.id})) storageFailed(queue_->error());
        return false;
    }
    ++unsynced_;
    return true;
}

bool SqliteAnalyticsClient::syncSent(std::string& error) {
    // The sync must succeed before the sent list is emptied, because the list is the only record
    // of what to check after a kill. A failure to empty it costs the storage but not the result,
    // as the events are already synced.
    if (!transport_->sync(error)) return false;
    unsynced_ = 0;
    if (queue_ && !queue_->forgetSent()) storageFailed(queue_->error());
    return true;
}

// Callers must not use queue_ afterwards without testing it. The reason is written before the
// reset, so it may refer to text the queue owns.
void SqliteAnalyticsClient::storageFailed(const std::string& reason) {
    sink_.write("Analytics storage unavailable: " + reason);
    queue_.reset();
}

}  // namespace mb
