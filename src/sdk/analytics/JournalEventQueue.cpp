/*
 * Keeps a map of queued events in step with an append-only file of hashed lines. open() comes
 * first: it reads the text, rebuilds the map through replay(), parse() and decode(), rewrites the
 * file if it holds more than the queue needs, and then opens the descriptor that the other calls
 * append through. push(), markDelivering() and remove() sync their line before they touch the map,
 * so memory does not run ahead of the file. Ids rise, so the map's order is the order of
 * reporting.
 */
#include "sdk/analytics/JournalEventQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/base/DataFolder.h"
#include "host/base/Fnv1a.h"

namespace mb {

namespace {

// The hash is zero-padded to this width, so the separating space is at index 16 and the change
// starts at index 17.
constexpr std::size_t kHashDigits = 16;

std::string hashOf(std::string_view text) {
    char digits[kHashDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
    return digits;
}

// The event as {"event":NAME,"params":[[KEY,VALUE],...]}: the list keeps the parameters' order
// and each value's JSON type its type.
std::string encode(const AnalyticsEvent& event) {
    nlohmann::json params = nlohmann::json::array();
    for (const auto& param : event.params) {
        const std::string& key = param.first;
        std::visit(
            [&](const auto& v) {
                params.push_back(nlohmann::json::array({key, v}));
            },
            param.second);
    }
    nlohmann::json whole = {{"event", event.name}, {"params", std::move(params)}};
    // An indent of -1 puts the JSON on one line, and a line break inside a string is escaped, so
    // an event cannot split its journal line. Bytes that are not valid UTF-8 are replaced instead
    // of making dump() throw.
    return whole.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AnalyticsEvent> decode(std::string_view text) {
    // With exceptions off, text that does not parse gives a discarded value, which fails the
    // is_object() test below.
    const nlohmann::json whole = nlohmann::json::parse(text, nullptr, false);
    if (!whole.is_object() || !whole.contains("event") || !whole["event"].is_string() ||
        !whole.contains("params") || !whole["params"].is_array()) {
        return std::nullopt;
    }
    AnalyticsEvent event{whole["event"].get<std::string>(), {}};
    for (const nlohmann::json& pair : whole["params"]) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) return std::nullopt;
        const std::string key = pair[0].get<std::string>();
        const nlohmann::json& value = pair[1];
        if (value.is_string()) {
            event.params.emplace_back(key, value.get<std::string>());
        } else if (value.is_boolean()) {
            event.params.emplace_back(key, value.get<bool>());
        } else if (value.is_number_integer() &&
                   value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                   value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max()) {
            event.params.emplace_back(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
        } else {
            // Reached by null, a nested value, a fraction such as 1.5 or an integer such as
            // 2147483648, one above the 32-bit maximum. One such parameter rejects the whole
            // event, so replay() counts its line as damaged.
            return std::nullopt;
        }
    }
    return event;
}

std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "12x" stops early at the x, an empty text has no
    // digits, and a value too big for 64 bits sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// One change read back: its kind, its event's id and what follows the id.
struct Change {
    char kind = 0;
    std::int64_t id = 0;
    std::string_view rest;
};

// Splits "E 12 {...}", once its hash matches, into kind E, id 12 and the rest after the second
// space. `rest` is a view into the caller's text, which has to outlive the Change.
std::optional<Change> parse(std::string_view line) {
    // The shortest change is three characters, such as "S 7", so a whole line has at least 16 + 1
    // + 3 = 20. This also keeps body[1] in range.
    if (line.size() < kHashDigits + 4 || line[kHashDigits] != ' ') return std::nullopt;
    const std::string_view body = line.substr(kHashDigits + 1);
    if (hashOf(body) != line.substr(0, kHashDigits) || body[1] != ' ') return std::nullopt;
    Change change{body[0], 0, {}};
    const std::string_view afterKind = body.substr(2);
    const std::size_t space = afterKind.find(' ');
    // Without a second space, find() gives npos and substr() takes everything that is left as the
    // id.
    const auto id = number(afterKind.substr(0, space));
    if (!id) return std::nullopt;
    change.id = *id;
    if (space != std::string_view::npos) change.rest = afterKind.substr(space + 1);
    return change;
}

}  // namespace

// What a journal's text comes to: the entries still queued, and what could not be read.
struct JournalEventQueue::Replay {
    std::map<std::int64_t, Entry> entries;
    std::int64_t lastId = 0;
    std::vector<std::size_t> damagedLines;  // 1-based
    bool settled = false;                   // lines of events no longer queued, or a torn tail
};

JournalEventQueue::~JournalEventQueue() {
    close();
}

std::string JournalEventQueue::line(const std::string& change) {
    // The hash covers the change without its line end, just as parse() sees it after the split at
    // '\n'.
    return hashOf(change) + ' ' + change + '\n';
}

std::string JournalEventQueue::eventChange(std::int64_t id, const AnalyticsEvent& event) {
    return "E " + std::to_string(id) + ' ' + encode(event);
}

// Applies the lines in file order without touching the members. For example, E 1, E 2, D 1 100, S
// 1 leaves only entry 2, with lastId 2 and settled true.
JournalEventQueue::Replay JournalEventQueue::replay(const std::string& text) const {
    Replay replay;
    std::size_t start = 0;
    for (std::size_t lineNumber = 1; start < text.size(); ++lineNumber) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            replay.settled = true;  // an append cut short: never written
            break;
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const std::optional<Change> change = parse(line);
        bool whole = change.has_value();
        if (whole && change->kind == 'E') {
            std::optional<AnalyticsEvent> event = decode(change->rest);
            // A second E line for an id still queued counts as damage, and the first event stays.
            whole = event && !replay.entries.contains(change->id);
            if (whole) replay.entries[change->id] = Entry{change->id, std::move(*event), {}};
        } else if (whole && change->kind == 'D') {
            const auto position = number(change->rest);
            whole = position.has_value();
            // A mark for an id that is not queued is still a whole line, but changes nothing. Of
            // several marks for one entry, the last one counts.
            const auto entry = replay.entries.find(change->id);
            if (whole && entry != replay.entries.end()) entry->second.deliveringAt = position;
        } else if (whole && change->kind == 'S' && change->rest.empty()) {
            replay.entries.erase(change->id);
            replay.settled = true;
        } else {
            whole = false;
        }
        if (!whole) {
            replay.damagedLines.push_back(lineNumber);
            continue;
        }
        // Ids only rise, even past damage, so that a new event never takes an old one's id.
        replay.lastId = std::max(replay.lastId, change->id);
    }
    return replay;
}

bool JournalEventQueue::open(const std::filesystem::path& file) {
    close();
    file_ = file;
    entries_.clear();
    damage_.clear();
    std::string text;
    std::string why;
    std::error_code missing;
    // symlink_status() looks at the link itself, so a dangling link is not taken for a missing
    // file. A missing file leaves `text` empty, which replays to an empty queue whose next id is
    // 1.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, missing))) {
        auto bytes = readRegularFile(file, why);
        if (!bytes) {
            error_ = file.string() + ": " + why;
            return false;
        }
        text.assign(bytes->begin(), bytes->end());
    }
    Replay replay = this->replay(text);
    entries_ = std::move(replay.entries);
    nextId_ = replay.lastId + 1;
    if (!replay.damagedLines.empty()) {
        std::string lines;
        for (std::size_t n : replay.damagedLines)
            lines += (lines.empty() ? "" : ", ") + std::to_string(n);
        // The copy has to be made before the rewrite below, which replaces the file and leaves the
        // damaged lines out.
        std::filesystem::path bad = file;
        bad += ".bad";
        DataFolder folder(file.parent_path());
        std::string keptError;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const bool kept =
            folder.writeAtomically(bad.filename().string(), {bytes, text.size()}, &keptError);
        damage_ = file.string() + ": " + (replay.damagedLines.size() == 1 ? "line " : "lines ") +
                  lines + " cannot be read and are left out; " + std::to_string(entries_.size()) +
                  (entries_.size() == 1 ? " event" : " events") + " still queued; " +
                  (kept ? "the file as it was is kept as " + bad.string()
                        : "the file as it was could not be kept: " + keptError);
    }
    if (replay.settled || !replay.damagedLines.empty()) {
        // Delivery marks are carried over with their events: entry 5 marked at 300 becomes an E 5
        // line and a D 5 300 line. Without the mark, the next send could not ask the transport
        // whether the event had landed.
        std::string compacted;
        for (const auto& [id, entry] : entries_) {
            compacted += line(eventChange(id, entry.event));
            if (entry.deliveringAt)
                compacted +=
                    line("D " + std::to_string(id) + ' ' + std::to_string(*entry.deliveringAt));
        }
        if (!rewrite(compacted)) return false;
    }
    // Opened only after the rewrite, which renames a new file into place; an earlier descriptor
    // would still point at the replaced one. O_APPEND puts each write at the current end, also
    // after the file has been truncated.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return fail("open");
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return fail("size");
    // size_ is the length up to the last synced line, the point append() cuts back to when a write
    // fails.
    size_ = end;
    return true;
}

bool JournalEventQueue::rewrite(const std::string& text) {
    DataFolder folder(file_.parent_path());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!folder.writeAtomically(file_.filename().string(), {bytes, text.size()}, &error_))
        return false;
    return true;
}

bool JournalEventQueue::push(const AnalyticsEvent& event) {
    // The id is used up only once the line is synced, so a failed push leaves nextId_ and the map
    // as they were.
    const std::int64_t id = nextId_;
    if (!append(eventChange(id, event))) return false;
    ++nextId_;
    entries_[id] = Entry{id, event, {}};
    return true;
}

std::optional<JournalEventQueue::Entry> JournalEventQueue::front() const {
    if (entries_.empty()) return std::nullopt;
    // The lowest id is the oldest event. The caller gets a copy, which stays valid after remove()
    // erases the entry.
    return entries_.begin()->second;
}

bool JournalEventQueue::markDelivering(std::int64_t id, std::int64_t position) {
    if (!append("D " + std::to_string(id) + ' ' + std::to_string(position))) return false;
    const auto entry = entries_.find(id);
    if (entry != entries_.end()) entry->second.deliveringAt = position;
    return true;
}

bool JournalEventQueue::remove(std::int64_t id) {
    if (!append("S " + std::to_string(id))) return false;
    entries_.erase(id);
    // With nothing left queued, a journal of 70000 bytes is emptied, as that is over 65536, while
    // one of 500 bytes is left to grow. False can therefore also mean that the S line was written
    // but the emptying failed.
    return !entries_.empty() || size_ < kEmptiedAt || emptyFile();
}

bool JournalEventQueue::clear() {
    // Unlike the other changes, memory goes first: the entries are gone from the map even if
    // emptying the file fails.
    entries_.clear();
    return emptyFile();
}

bool JournalEventQueue::append(const std::string& change) {
    if (fd_ < 0) {
        error_ = file_.string() + ": not open";
        return false;
    }
    const std::string text = line(change);
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the line, so the loop goes on from `done`; one interrupted
        // by a signal is tried again.
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done == text.size() && ::fdatasync(fd_) == 0) {
        size_ += static_cast<std::int64_t>(text.size());
        return true;
    }
    // Called before the truncation, which could overwrite the errno that the message is made from.
    // If the truncation fails too, the file is closed and later changes are refused as "not open".
    fail(done == text.size() ? "sync" : "write");
    // What part of the line reached the file is taken back; should that fail, the next open
    // reads it as a torn last line, or as damage if more follows.
    if (::ftruncate(fd_, size_) != 0) close();
    return false;
}

bool JournalEventQueue::emptyFile() {
    if (fd_ < 0) {
        error_ = file_.string() + ": not open";
        return false;
    }
    if (::ftruncate(fd_, 0) != 0 || ::fdatasync(fd_) != 0) return fail("empty");
    size_ = 0;
    return true;
}

// Reads errno, so it has to come right after the call that failed. It returns false so that
// callers can return its result directly.
bool JournalEventQueue::fail(const char* what) {
    error_ = file_.string() + ": " + what + ": " + std::generic_category().message(errno);
    return false;
}

void JournalEventQueue::close() {
    if (fd_ >= 0) ::close(fd_);
    // The reset to -1 makes a second close() do nothing and lets append() and emptyFile() see that
    // no file is open.
    fd_ = -1;
}

}  // namespace mb
