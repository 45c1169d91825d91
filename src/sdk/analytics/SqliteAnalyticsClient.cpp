#include "sdk/analytics/SqliteAnalyticsClient.h"

#include <system_error>

#include "sdk/analytics/JsonLinesTransport.h"

namespace mb {

SqliteAnalyticsClient::SqliteAnalyticsClient(const std::filesystem::path& dataFolder, Log& log,
                                             std::unique_ptr<AnalyticsTransport> transport)
    : log_(log),
      transport_(transport ? std::move(transport)
                           : std::make_unique<JsonLinesTransport>(dataFolder, &log_)) {
    const std::filesystem::path file = dataFolder / SqliteEventQueue::kFileName;
    std::error_code folderError;
    std::filesystem::create_directories(dataFolder, folderError);
    if (folderError) {
        storageFailed(file.string() + ": " + folderError.message());
        return;
    }
    queue_.emplace();
    if (!queue_->open(file)) {
        storageFailed(queue_->error());
    } else if (!queue_->setAside().empty()) {
        log_.write("Analytics storage damaged: " + queue_->setAside());
    }
}

void SqliteAnalyticsClient::reportEvent(const std::string& name, const AnalyticsParams& params) {
    AnalyticsEvent event{name, params};
    if (queue_ && queue_->push(event)) return;
    if (queue_) storageFailed(queue_->error());
    kept_.push_back(std::move(event));
}

void SqliteAnalyticsClient::sendBufferedEvents() {
    std::string error;
    if (!deliverQueued(error) || !deliverKept(error)) {
        log_.write("Analytics send failed: " + error);
    }
}

void SqliteAnalyticsClient::dropQueued() {
    kept_.clear();
    if (queue_ && !queue_->clear()) storageFailed(queue_->error());
}

// False when the transport fails; a storage failure ends the queue for the run but not the send.
bool SqliteAnalyticsClient::deliverQueued(std::string& error) {
    while (queue_) {
        std::optional<SqliteEventQueue::Entry> entry;
        if (!queue_->front(entry)) {
            storageFailed(queue_->error());
            break;
        }
        if (!entry) break;
        if (!entry->unreadable.empty()) {
            log_.write("Analytics event dropped: " + entry->unreadable);
        } else if (!deliverOnce(*entry, error)) {
            return false;
        }
        // Without storage the row stays, undelivered or marked, for the next run to settle.
        if (queue_ && !queue_->remove(entry->id)) storageFailed(queue_->error());
    }
    return true;
}

bool SqliteAnalyticsClient::deliverOnce(const SqliteEventQueue::Entry& entry, std::string& error) {
    if (entry.deliveringAt) {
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
        return true;
    }
    return transport_->deliver(entry.event, error);
}

bool SqliteAnalyticsClient::deliverKept(std::string& error) {
    while (!kept_.empty()) {
        if (!transport_->deliver(kept_.front(), error)) return false;
        kept_.pop_front();
    }
    return true;
}

void SqliteAnalyticsClient::storageFailed(const std::string& reason) {
    log_.write("Analytics storage unavailable: " + reason);
    queue_.reset();
}

}  // namespace mb
