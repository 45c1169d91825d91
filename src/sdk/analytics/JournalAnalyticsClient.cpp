/*
 * Routes reported events into the journal queue while storage works and into kept_ after it fails,
 * and drains both through the transport. A send takes journal entries first and turns to kept_
 * only if none of them failed, so newer events do not overtake older ones. A storage failure
 * resets queue_ in the middle of whatever was running, so code that follows a queue call has to
 * test queue_ again before using it.
 */
#include "sdk/analytics/JournalAnalyticsClient.h"

#include <limits>
#include <system_error>

#include "sdk/analytics/JsonLinesTransport.h"

namespace mb {

JournalAnalyticsClient::JournalAnalyticsClient(const std::filesystem::path& dataFolder, Log& log,
                                               std::unique_ptr<AnalyticsTransport> transport)
    : log_(log),
      transport_(transport ? std::move(transport)
                           : std::make_unique<JsonLinesTransport>(dataFolder, &log_)) {
    const std::filesystem::path file = dataFolder / JournalEventQueue::kFileName;
    std::error_code folderError;
    std::filesystem::create_directories(dataFolder, folderError);
    if (folderError) {
        storageFailed(file.string() + ": " + folderError.message());
        return;
    }
    queue_.emplace();
    const bool opened = queue_->open(file);
    // Damage is logged even when the open succeeded, and before storageFailed() can destroy the
    // queue that holds the text.
    if (!queue_->damage().empty()) log_.write("Analytics journal damaged: " + queue_->damage());
    if (!opened) storageFailed(queue_->error());
}

void JournalAnalyticsClient::reportEvent(const std::string& name, const AnalyticsParams& params) {
    AnalyticsEvent event{name, params};
    if (queue_ && queue_->push(event)) return;
    if (queue_) storageFailed(queue_->error());
    kept_.push_back(std::move(event));
}

void JournalAnalyticsClient::sendBufferedEvents() {
    std::string error;
    if (!deliverQueued(error, kBatch) || !transport_->deliverInOrder(kept_, error)) {
        log_.write("Analytics send failed: " + error);
    }
}

// The first frame past the splash only moves Waiting to Due; the next call sends, whatever its
// argument, and later calls send while the journal has an entry.
void JournalAnalyticsClient::frameShown(bool pastTheSplash) {
    switch (backlog_) {
        case Backlog::Waiting:
            if (pastTheSplash) backlog_ = Backlog::Due;
            return;
        case Backlog::Due:
            backlog_ = Backlog::Started;
            sendBufferedEvents();
            return;
        case Backlog::Started:
            if (queue_ && queue_->front()) sendBufferedEvents();
            return;
    }
}

void JournalAnalyticsClient::sendRest() {
    // Skips the wait for the splash, so a frame shown after this goes straight to the Started
    // case.
    backlog_ = Backlog::Started;
    std::string error;
    if (!deliverQueued(error, std::numeric_limits<std::size_t>::max()) ||
        !transport_->deliverInOrder(kept_, error)) {
        log_.write("Analytics send failed: " + error);
    }
}

void JournalAnalyticsClient::dropQueued() {
    kept_.clear();
    if (queue_ && !queue_->clear()) storageFailed(queue_->error());
}

// False when the transport fails; a storage failure ends the queue for the run but not the send.
bool JournalAnalyticsClient::deliverQueued(std::string& error, std::size_t limit) {
    // queue_ is tested on every round because deliverOnce() or a failed remove() may have reset
    // it. `entry` is a copy, so it outlives both.
    for (std::size_t sent = 0; queue_ && sent < limit; ++sent) {
        const std::optional<JournalEventQueue::Entry> entry = queue_->front();
        if (!entry) break;
        if (!deliverOnce(*entry, error)) return false;
        // Without storage the entry stays, undelivered or marked, for the next run to settle.
        if (queue_ && !queue_->remove(entry->id)) storageFailed(queue_->error());
    }
    return true;
}

bool JournalAnalyticsClient::deliverOnce(const JournalEventQueue::Entry& entry,
                                         std::string& error) {
    if (entry.deliveringAt) {
        // A mark from an earlier attempt is settled first: Yes leads straight to remove(), while
        // Unknown stops the send, since delivering again might duplicate the event.
        switch (transport_->landedAt(*entry.deliveringAt, entry.event, error)) {
            case AnalyticsTransport::Landed::Yes:
                return true;
            case AnalyticsTransport::Landed::Unknown:
                return false;
            case AnalyticsTransport::Landed::No:
                break;
        }
    }
    const std::optional<std::int64_t> position = transport_->nextPosition(error);
    if (!position) return false;
    // Delivering without the position on record could send the event twice after a kill.
    if (!queue_->markDelivering(entry.id, *position)) {
        storageFailed(queue_->error());
        // True here does not mean delivered: the queue is gone, so the caller's loop ends without
        // an error and the send goes on to kept_.
        return true;
    }
    return transport_->deliver(entry.event, error);
}

void JournalAnalyticsClient::storageFailed(const std::string& reason) {
    // `reason` may refer to a string inside queue_, so it has to be logged before the reset
    // destroys it.
    log_.write("Analytics storage unavailable: " + reason);
    queue_.reset();
}

}  // namespace mb
