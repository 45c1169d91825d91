#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsEvent.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mb {

// The queue of reported events in an SQLite file: one row per event, waiting in `events`, then in
// `sent` with the position its delivery took until the transport's file is synced. Every commit
// is in the write-ahead log before the call returns, so it outlives a kill of the process; only
// markSent() also waits for the disk, so that a delivery's record outlives a power cut too. Every
// call but error() returns false when the database fails, and error() then names the file and
// the reason.
class SqliteEventQueue {
public:
    static constexpr const char* kFileName = "analytics.sqlite3";

    struct Entry {
        std::int64_t id = 0;
        AnalyticsEvent event;
        std::optional<std::int64_t> deliveringAt;  // in `events`: set by an earlier layout's
                                                   // delivery; in `sent`: where its line went
        std::string unreadable;  // where and why the row cannot be read; empty if it can
    };

    // Opens the queue in `file`, creating it when missing. A file that is not a database, or a
    // damaged one, is renamed to "<name>.bad" (its write-ahead log with it) and an empty queue
    // takes its place; setAside() then says so.
    bool open(const std::filesystem::path& file);
    // Queues the event behind every row of either table.
    bool push(const AnalyticsEvent& event);
    // The oldest `limit` waiting entries, oldest first.
    bool front(std::size_t limit, std::vector<Entry>& entries);
    // Moves the waiting entries `ids` to `sent` at `positions`, in one transaction synced to disk.
    bool markSent(const std::vector<std::int64_t>& ids, const std::vector<std::int64_t>& positions);
    // Every sent entry, oldest first, each with its position.
    bool sent(std::vector<Entry>& entries);
    // Moves sent entries back ahead of the waiting ones, for a delivery that did not land.
    bool unsend(const std::vector<std::int64_t>& ids);
    // Forgets every sent entry, once the transport holds their deliveries on disk.
    bool forgetSent();
    // Removes a waiting entry.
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
    bool exec(const char* sql);
    // Runs `each` for every id in one transaction, synced to disk when `synced`.
    template <typename Each>
    bool transaction(bool synced, std::size_t count, Each each);
    bool readEntries(sqlite3_stmt* statement, std::vector<Entry>& entries);
    bool fail();

    std::filesystem::path file_;
    std::unique_ptr<sqlite3, CloseDb> db_;
    Statement push_, front_, toSent_, fromEvents_, sent_, toEvents_, fromSent_;
    std::string error_;
    std::string setAside_;
};

}  // namespace mb
