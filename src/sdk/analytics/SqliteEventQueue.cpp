#include "sdk/analytics/SqliteEventQueue.h"

#include <limits>
#include <system_error>
#include <variant>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

namespace mb {

namespace {

// Parameters are kept as a JSON list of [key, value] pairs: the list keeps their order, and the
// JSON type of each value (string, number, boolean) keeps its type.
std::string encode(const AnalyticsParams& params) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& param : params) {
        const std::string& key = param.first;
        std::visit(
            [&](const auto& v) {
                list.push_back(nlohmann::json::array({key, v}));
            },
            param.second);
    }
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The parameters in `text`, or the reason they cannot be read.
std::optional<AnalyticsParams> decode(const std::string& text, std::string& why) {
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        why = "params are not a JSON list";
        return std::nullopt;
    }
    AnalyticsParams params;
    for (const nlohmann::json& pair : list) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) {
            why = "a parameter is not a [key, value] pair";
            return std::nullopt;
        }
        const nlohmann::json& value = pair[1];
        const std::string& key = pair[0].get_ref<const std::string&>();
        if (value.is_string()) {
            params.emplace_back(key, value.get<std::string>());
        } else if (value.is_boolean()) {
            params.emplace_back(key, value.get<bool>());
        } else if (value.is_number_integer() &&
                   value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                   value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max()) {
            params.emplace_back(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
        } else {
            why = "parameter \"" + key + "\" is not text, a 32-bit integer or a boolean";
            return std::nullopt;
        }
    }
    return params;
}

// The column's bytes as stored, a NUL inside the text included.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

}  // namespace

void SqliteEventQueue::CloseDb::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqliteEventQueue::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

bool SqliteEventQueue::open(const std::filesystem::path& file) {
    file_ = file;
    setAside_.clear();
    if (openFile()) return true;
    if (!damaged()) return false;
    // A damaged file would fail every later start in the same way, so it goes aside for
    // inspection, as a bad settings file does, and the queue starts again empty.
    const std::string damage = error_;
    close();
    std::filesystem::path bad = file;
    bad += ".bad";
    std::error_code ec;
    std::filesystem::rename(file, bad, ec);
    if (ec) {
        error_ = damage + "; it could not be set aside (" + ec.message() + ")";
        return false;
    }
    // The write-ahead log and its index belong to the damaged file; a fresh database must not
    // read them. The log goes with the file, under the name SQLite looks for beside it.
    std::error_code ignored;
    std::filesystem::path wal = file, badWal = bad, index = file;
    wal += "-wal";
    badWal += "-wal";
    index += "-shm";
    std::filesystem::remove(badWal, ignored);
    std::filesystem::rename(wal, badWal, ignored);
    std::filesystem::remove(index, ignored);
    setAside_ = damage + "; kept as " + bad.filename().string() + ", starting an empty queue";
    error_.clear();
    return openFile();
}

bool SqliteEventQueue::openFile() {
    error_.clear();
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(db);
    if (opened != SQLITE_OK) return fail();
    // WAL without a sync per commit: a commit is in the log, which outlives a kill, when it
    // returns; markSent() alone waits for the disk. Deleted rows are overwritten, so that nothing
    // of a dropped event stays readable. The first statement also finds a file that is not a
    // database. The `sent` table came with batched delivery; a file from before gets it here.
    const char* schema =
        "PRAGMA journal_mode = WAL;"
        "PRAGMA synchronous = NORMAL;"
        "PRAGMA secure_delete = ON;"
        "CREATE TABLE IF NOT EXISTS events ("
        "  id INTEGER PRIMARY KEY,"
        "  name TEXT NOT NULL,"
        "  params TEXT NOT NULL,"
        "  delivering_at INTEGER);"
        "CREATE TABLE IF NOT EXISTS sent ("
        "  id INTEGER PRIMARY KEY,"
        "  name TEXT NOT NULL,"
        "  params TEXT NOT NULL,"
        "  position INTEGER NOT NULL)";
    if (sqlite3_exec(db_.get(), schema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    // A new row's id follows those of both tables, so that a row moved back from `sent` keeps
    // its place ahead of every row reported after it.
    return prepare(push_,
                   "INSERT INTO events (id, name, params) VALUES (1 + max("
                   "  coalesce((SELECT max(id) FROM events), 0),"
                   "  coalesce((SELECT max(id) FROM sent), 0)), ?, ?)") &&
           prepare(front_,
                   "SELECT id, name, params, delivering_at FROM events ORDER BY id LIMIT ?") &&
           prepare(toSent_,
                   "INSERT INTO sent (id, name, params, position)"
                   "  SELECT id, name, params, ? FROM events WHERE id = ?") &&
           prepare(fromEvents_, "DELETE FROM events WHERE id = ?") &&
           prepare(sent_, "SELECT id, name, params, position FROM sent ORDER BY id") &&
           prepare(toEvents_,
                   "INSERT INTO events (id, name, params)"
                   "  SELECT id, name, params FROM sent WHERE id = ?") &&
           prepare(fromSent_, "DELETE FROM sent WHERE id = ?");
}

bool SqliteEventQueue::damaged() const {
    if (!db_) return false;
    const int code = sqlite3_errcode(db_.get());
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

void SqliteEventQueue::close() {
    // The statements go first: a database closes for good only once none is left.
    for (Statement* statement :
         {&push_, &front_, &toSent_, &fromEvents_, &sent_, &toEvents_, &fromSent_})
        statement->reset();
    db_.reset();
}

bool SqliteEventQueue::push(const AnalyticsEvent& event) {
    const std::string params = encode(event.params);
    sqlite3_bind_text(push_.get(), 1, event.name.data(), static_cast<int>(event.name.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(push_.get(), 2, params.data(), static_cast<int>(params.size()),
                      SQLITE_TRANSIENT);
    return run(push_.get());
}

bool SqliteEventQueue::front(std::size_t limit, std::vector<Entry>& entries) {
    sqlite3_bind_int64(front_.get(), 1, static_cast<sqlite3_int64>(limit));
    const bool ok = readEntries(front_.get(), entries);
    sqlite3_clear_bindings(front_.get());
    return ok;
}

bool SqliteEventQueue::sent(std::vector<Entry>& entries) {
    return readEntries(sent_.get(), entries);
}

bool SqliteEventQueue::readEntries(sqlite3_stmt* statement, std::vector<Entry>& entries) {
    entries.clear();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        Entry found;
        found.id = sqlite3_column_int64(statement, 0);
        found.event.name = columnText(statement, 1);
        std::string why;
        std::optional<AnalyticsParams> params = decode(columnText(statement, 2), why);
        if (params) {
            found.event.params = std::move(*params);
        } else {
            found.unreadable = file_.string() + ": row " + std::to_string(found.id) + ": " + why;
        }
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL) {
            found.deliveringAt = sqlite3_column_int64(statement, 3);
        }
        entries.push_back(std::move(found));
    }
    const bool ok = step == SQLITE_DONE || fail();
    sqlite3_reset(statement);
    return ok;
}

template <typename Each>
bool SqliteEventQueue::transaction(bool synced, std::size_t count, Each each) {
    if (synced && !exec("PRAGMA synchronous = FULL")) return false;
    bool ok = exec("BEGIN");
    for (std::size_t i = 0; ok && i < count; ++i) ok = each(i);
    if (ok) ok = exec("COMMIT");
    if (!ok) {
        // The failure's own text is the one to keep; the rollback only tidies up.
        const std::string why = error_;
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        error_ = why;
    }
    if (synced) ok = exec("PRAGMA synchronous = NORMAL") && ok;
    return ok;
}

bool SqliteEventQueue::markSent(const std::vector<std::int64_t>& ids,
                                const std::vector<std::int64_t>& positions) {
    return transaction(true, ids.size(), [&](std::size_t i) {
        sqlite3_bind_int64(toSent_.get(), 1, positions[i]);
        sqlite3_bind_int64(toSent_.get(), 2, ids[i]);
        sqlite3_bind_int64(fromEvents_.get(), 1, ids[i]);
        return run(toSent_.get()) && run(fromEvents_.get());
    });
}

bool SqliteEventQueue::unsend(const std::vector<std::int64_t>& ids) {
    return transaction(false, ids.size(), [&](std::size_t i) {
        sqlite3_bind_int64(toEvents_.get(), 1, ids[i]);
        sqlite3_bind_int64(fromSent_.get(), 1, ids[i]);
        return run(toEvents_.get()) && run(fromSent_.get());
    });
}

bool SqliteEventQueue::forgetSent() {
    return exec("DELETE FROM sent");
}

bool SqliteEventQueue::remove(std::int64_t id) {
    sqlite3_bind_int64(fromEvents_.get(), 1, id);
    return run(fromEvents_.get());
}

bool SqliteEventQueue::clear() {
    if (!exec("DELETE FROM events")) return false;
    // The log still holds the deleted rows' pages until a checkpoint copies it back and empties
    // it; a busy checkpoint leaves that to the next one, and the rows are gone either way.
    sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return true;
}

bool SqliteEventQueue::prepare(Statement& statement, const char* sql) {
    sqlite3_stmt* prepared = nullptr;
    const int result =
        sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    statement.reset(prepared);
    return result == SQLITE_OK || fail();
}

bool SqliteEventQueue::run(sqlite3_stmt* statement) {
    const bool ok = sqlite3_step(statement) == SQLITE_DONE || fail();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool SqliteEventQueue::exec(const char* sql) {
    return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}

bool SqliteEventQueue::fail() {
    error_ = file_.string() + ": " + (db_ ? sqlite3_errmsg(db_.get()) : "out of memory");
    return false;
}

}  // namespace mb
