#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "FileText.h"
#include "sdk/analytics/JsonLinesTransport.h"
#include "sdk/analytics/SqliteEventQueue.h"

// What the analytics client leaves in a data folder, read the way an outside tool would.

inline std::string deliveredLines(const std::filesystem::path& folder) {
    return readText(folder / mb::JsonLinesTransport::kFileName);
}

// Runs `sql` on the queue database and returns the first column of its first row, or -1.
inline long long queryQueue(const std::filesystem::path& folder, const std::string& sql) {
    sqlite3* db = nullptr;
    long long result = -1;
    const std::string file = (folder / mb::SqliteEventQueue::kFileName).string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_ROW) result = sqlite3_column_int64(statement, 0);
            if (step == SQLITE_DONE) result = 0;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

inline long long queuedRows(const std::filesystem::path& folder) {
    return queryQueue(folder, "SELECT count(*) FROM events");
}

// Events delivered whose file the transport has not synced yet.
inline long long sentRows(const std::filesystem::path& folder) {
    return queryQueue(folder, "SELECT count(*) FROM sent");
}
