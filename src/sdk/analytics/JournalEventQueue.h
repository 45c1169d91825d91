#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "sdk/analytics/AnalyticsEvent.h"

namespace mb {

// The durable queue of reported events as one append-only journal file, for where there is no
// database (the web build). Each change is one line, appended and synced before the call
// returns:
//   E <id> <event as JSON>   an event joined the queue
//   D <id> <position>        a delivery of the event began at that position of the transport
//   S <id>                   the event was delivered and has left the queue
// Every line starts with the FNV-1a hash of the rest of it, so that a damaged line is told from
// a whole one. Opening replays the journal into memory: a last line without its line end is what
// a kill in the middle of an append left, and counts as never written. Then the file is written
// again (atomically: a temporary file renamed over it) with only the events still queued, when
// it held anything else. A damaged line is left out, the file as it was is kept beside it as
// "<name>.bad", and damage() says which lines; every whole line still counts.
//
// Every call but error() and damage() returns false when the file fails, and error() then names
// the file and the reason.
class JournalEventQueue {
public:
    static constexpr const char* kFileName = "analytics.journal";
    // A journal this long is emptied once nothing is queued, rather than growing for ever.
    static constexpr std::int64_t kEmptiedAt = 64 * 1024;

    struct Entry {
        std::int64_t id = 0;
        AnalyticsEvent event;
        std::optional<std::int64_t> deliveringAt;  // set once a delivery of the event began
    };

    JournalEventQueue() = default;
    ~JournalEventQueue();
    JournalEventQueue(const JournalEventQueue&) = delete;
    JournalEventQueue& operator=(const JournalEventQueue&) = delete;

    bool open(const std::filesystem::path& file);
    bool push(const AnalyticsEvent& event);
    // The oldest entry, or nullopt when the queue is empty.
    std::optional<Entry> front() const;
    bool markDelivering(std::int64_t id, std::int64_t position);
    bool remove(std::int64_t id);
    // Deletes every entry: the journal is emptied.
    bool clear();
    std::size_t size() const { return entries_.size(); }

    const std::string& error() const { return error_; }
    // What open() found damaged and where it kept the file as it was; empty when nothing was.
    const std::string& damage() const { return damage_; }

    // The journal line for a change, line end included (for the tests, which write journals).
    static std::string line(const std::string& change);
    static std::string eventChange(std::int64_t id, const AnalyticsEvent& event);

private:
    struct Replay;

    Replay replay(const std::string& text) const;
    bool rewrite(const std::string& text);
    bool append(const std::string& change);
    bool emptyFile();
    bool fail(const char* what);
    void close();

    std::filesystem::path file_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::int64_t nextId_ = 1;
    std::map<std::int64_t, Entry> entries_;
    std::string error_;
    std::string damage_;
};

}  // namespace mb
