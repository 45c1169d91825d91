#include "sdk/analytics/JsonLinesTransport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

namespace mb {

namespace {

constexpr const char* kLink =
    ": a symbolic link, which is not followed; no event is written through it";
constexpr const char* kNotRegular = ": not a regular file; no event is written to it";

}  // namespace

JsonLinesTransport::JsonLinesTransport(const std::filesystem::path& dataFolder, Log* log)
    : file_(dataFolder / kFileName), log_(log) {}

JsonLinesTransport::~JsonLinesTransport() {
    close();
}

std::string JsonLinesTransport::line(const AnalyticsEvent& event) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& param : event.params) {
        const std::string& key = param.first;
        std::visit([&](const auto& v) { params[key] = v; }, param.second);
    }
    nlohmann::ordered_json line;
    line["event"] = event.name;
    line["params"] = std::move(params);
    // Text that is not valid UTF-8 gets U+FFFD in place of the bad bytes instead of throwing.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

std::optional<std::int64_t> JsonLinesTransport::nextPosition(std::string& error) {
    const std::optional<End> end = this->end(error);
    if (!end) return std::nullopt;
    return end->size + (end->finished ? 0 : 1);
}

bool JsonLinesTransport::deliver(const AnalyticsEvent& event, std::string& error) {
    const std::optional<End> end = this->end(error);
    return end && append(*end, line(event), true, error);
}

std::optional<std::vector<std::int64_t>> JsonLinesTransport::nextPositions(
    const std::vector<AnalyticsEvent>& events, std::string& error) {
    const std::optional<std::int64_t> first = nextPosition(error);
    if (!first) return std::nullopt;
    std::vector<std::int64_t> positions;
    std::int64_t at = *first;
    for (const AnalyticsEvent& event : events) {
        positions.push_back(at);
        at += static_cast<std::int64_t>(line(event).size());
    }
    return positions;
}

bool JsonLinesTransport::write(const std::vector<AnalyticsEvent>& events, std::string& error) {
    const std::optional<End> end = this->end(error);
    if (!end) return false;
    std::string lines;
    for (const AnalyticsEvent& event : events) lines += line(event);
    return append(*end, lines, false, error);
}

bool JsonLinesTransport::sync(std::string& error) {
    if (!open(error)) return false;
    if (::fdatasync(fd_) == 0) return true;
    error = failure("sync");
    return false;
}

bool JsonLinesTransport::append(const End& end, const std::string& lines, bool synced,
                                std::string& error) {
    // After a tail this app did not write, the event starts a line of its own; the one write
    // keeps the newline and the lines together.
    const std::string text = (end.finished ? "" : "\n") + lines;
    bool written = writeAll(text, error);
    if (written && synced && ::fdatasync(fd_) != 0) {
        error = failure("sync");
        written = false;
    }
    // Take the lines back; should that fail too, the next open cuts off what is left of them.
    if (!written && ::ftruncate(fd_, end.size) != 0) {
        unfinished_ = Unfinished{end.size, text};
        close();
    }
    return written;
}

AnalyticsTransport::Landed JsonLinesTransport::landedAt(std::int64_t position,
                                                        const AnalyticsEvent& event,
                                                        std::string& error) {
    if (!open(error)) return Landed::Unknown;
    const std::optional<std::int64_t> end = size(error);
    if (!end) return Landed::Unknown;
    const std::string expected = line(event);
    const auto length = static_cast<std::int64_t>(expected.size());
    if (position < 0 || position >= *end) return Landed::No;
    if (position > *end - length) {
        // What the record says this delivery began may have been cut short by a kill.
        return cutIfTorn(position, expected, error) ? Landed::No : Landed::Unknown;
    }
    std::string found(expected.size(), '\0');
    if (::pread(fd_, found.data(), found.size(), position) != length) {
        error = failure("read");
        return Landed::Unknown;
    }
    return found == expected ? Landed::Yes : Landed::No;
}

bool JsonLinesTransport::open(std::string& error) {
    if (fd_ >= 0) return true;
    // O_NOFOLLOW: events go into the data folder's own file, never through a link to another
    // one. O_NONBLOCK keeps a FIFO in its place from stalling the open; on a regular file it
    // changes nothing.
    struct stat before {};
    const bool existed = ::lstat(file_.c_str(), &before) == 0;
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                 0644);
    if (fd_ < 0) {
        const int code = errno;
        struct stat link {};
        if (code == ELOOP && ::lstat(file_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            error = file_.string() + kLink;
        } else if (code == EISDIR) {
            error = file_.string() + kNotRegular;
        } else {
            errno = code;
            error = failure("open");
        }
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error = failure("open");
        close();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = file_.string() + kNotRegular;
        close();
        return false;
    }
    // Syncing the folder keeps a newly created file across a power cut; should it fail, the lines
    // are still synced, so there is nothing better to do than go on.
    const int folder =
        existed ? -1 : ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    if (unfinished_) {
        if (!cutIfTorn(unfinished_->position, unfinished_->text, error)) {
            close();
            return false;
        }
        unfinished_.reset();
    }
    return true;
}

std::optional<JsonLinesTransport::End> JsonLinesTransport::end(std::string& error) {
    if (!open(error)) return std::nullopt;
    const std::optional<std::int64_t> size = this->size(error);
    if (!size) return std::nullopt;
    char last = '\n';
    if (*size > 0 && ::pread(fd_, &last, 1, *size - 1) != 1) {
        error = failure("read");
        return std::nullopt;
    }
    // Only the app's own record of a delivery can tell a torn line of its own (see landedAt), so
    // an unfinished line found here is not ours to cut: it stays as it is, whatever its length.
    if (last != '\n' && !toldUnfinished_) {
        toldUnfinished_ = true;
        if (log_) {
            log_->write("Analytics file kept as it is: " + file_.string() +
                        ": it ends in an unfinished line this app did not write; the next event "
                        "starts a new line");
        }
    }
    return End{*size, last == '\n'};
}

bool JsonLinesTransport::cutIfTorn(std::int64_t position, const std::string& text,
                                   std::string& error) {
    const std::optional<std::int64_t> end = size(error);
    if (!end) return false;
    const std::int64_t length = *end - position;
    // Only a start of `text`, shorter than all of it, is what a write of it cut short leaves.
    if (position < 0 || length <= 0 || length >= static_cast<std::int64_t>(text.size())) {
        return true;
    }
    std::string found(static_cast<std::size_t>(length), '\0');
    if (::pread(fd_, found.data(), found.size(), position) != length) {
        error = failure("read");
        return false;
    }
    if (text.compare(0, found.size(), found) != 0) return true;
    if (::ftruncate(fd_, position) != 0 || ::fdatasync(fd_) != 0) {
        error = failure("cut torn last line");
        return false;
    }
    if (log_) {
        log_->write("Analytics torn line cut: " + file_.string() + ": the " +
                    std::to_string(length) + (length == 1 ? " byte" : " bytes") +
                    " a delivery cut short left at byte " + std::to_string(position));
    }
    return true;
}

std::optional<std::int64_t> JsonLinesTransport::size(std::string& error) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        error = failure("size");
        return std::nullopt;
    }
    return end;
}

bool JsonLinesTransport::writeAll(const std::string& text, std::string& error) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = failure("write");
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string JsonLinesTransport::failure(const char* what) const {
    const int code = errno;
    return file_.string() + ": " + what + ": " + std::generic_category().message(code);
}

void JsonLinesTransport::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace mb
