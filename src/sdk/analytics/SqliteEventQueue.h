#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sdk/analytics/AnalyticsEvent.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mb {

// The durable queue of reported events: one row per event in an SQLite file, each committed and
// synced before the call returns. Every call but error() returns false when the database fails,
// and error() then names the file and the reason.
class SqliteEventQueue {
public:
    static constexpr const char* kFileName = "analytics.sqlite3";

    struct Entry {
        std::int64_t id = 0;
        AnalyticsEvent event;
        std::optional<std::int64_t> deliveringAt;  // set once a delivery of the event began
        std::string unreadable;  // where and why the row cannot be read; empty if it can
    };

    // Opens the queue in `file`, creating it when missing. A file that is not a database, or a
    // damaged one, is renamed to "<name>.bad" (its write-ahead log with it) and an empty queue
    // takes its place; setAside() then says so.
    bool open(const std::filesystem::path& file);
    bool push(const AnalyticsEvent& event);
    // The oldest entry, or nullopt when the queue is empty.
    bool front(std::optional<Entry>& entry);
    bool markDelivering(std::int64_t id, std::int64_t position);
    bool remove(std::int64_t id);
    // Deletes every entry, overwriting what they held in the file (SQLite's secure delete) and
    // folding the write-ahead log back into it, so that no dropped event is left readable.
    bool clear();
    const std::string& error() const { return error_; }
    // What open() found damaged and where it put it; empty when it set nothing aside.
    const std::string& setAside() const { return setAside_; }

private:
    struct CloseDb {
        void operator()(sqlite3* db) const;
    };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    bool openFile();
    bool damaged() const;
    void close();
    bool prepare(Statement& statement, const char* sql);
    bool run(sqlite3_stmt* statement);
    bool fail();

    std::filesystem::path file_;
    std::unique_ptr<sqlite3, CloseDb> db_;
    Statement push_, front_, mark_, remove_;
    std::string error_;
    std::string setAside_;
};

}  // namespace mb
