#include "sdk/analytics/JsonLinesTransport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

namespace mb {

JsonLinesTransport::JsonLinesTransport(const std::filesystem::path& dataFolder)
    : file_(dataFolder / kFileName) {}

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
    if (!open(error)) return std::nullopt;
    return size(error);
}

bool JsonLinesTransport::deliver(const AnalyticsEvent& event, std::string& error) {
    const std::optional<std::int64_t> before = nextPosition(error);
    if (!before) return false;
    bool written = writeAll(line(event), error);
    if (written && ::fdatasync(fd_) != 0) {
        error = failure("sync");
        written = false;
    }
    // Take the line back; should that fail too, the next open cuts off what is left of it.
    if (!written && ::ftruncate(fd_, *before) != 0) close();
    return written;
}

AnalyticsTransport::Landed JsonLinesTransport::landedAt(std::int64_t position,
                                                        const AnalyticsEvent& event,
                                                        std::string& error) {
    const std::optional<std::int64_t> end = nextPosition(error);
    if (!end) return Landed::Unknown;
    const std::string expected = line(event);
    const auto length = static_cast<std::int64_t>(expected.size());
    if (position < 0 || position > *end - length) return Landed::No;
    std::string found(expected.size(), '\0');
    if (::pread(fd_, found.data(), found.size(), position) != length) {
        error = failure("read");
        return Landed::Unknown;
    }
    return found == expected ? Landed::Yes : Landed::No;
}

bool JsonLinesTransport::open(std::string& error) {
    if (fd_ >= 0) return true;
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = failure("open");
        return false;
    }
    // Syncing the folder keeps a newly created file across a power cut; should it fail, the lines
    // are still synced, so there is nothing better to do than go on.
    const int folder = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    if (!cutTornLine(error)) {
        close();
        return false;
    }
    return true;
}

bool JsonLinesTransport::cutTornLine(std::string& error) {
    const std::optional<std::int64_t> end = size(error);
    if (!end) return false;
    // Every line goes out in one write that ends in '\n', so bytes after the last '\n' are a line
    // whose write was cut short, and dropping them loses no whole event.
    std::int64_t keep = *end;
    char buffer[4096];
    while (keep > 0) {
        const std::int64_t from = std::max<std::int64_t>(0, keep - std::int64_t{sizeof buffer});
        const auto length = static_cast<std::size_t>(keep - from);
        if (::pread(fd_, buffer, length, from) != static_cast<ssize_t>(length)) {
            error = failure("read");
            return false;
        }
        const std::size_t newline = std::string_view(buffer, length).rfind('\n');
        if (newline != std::string_view::npos) {
            keep = from + static_cast<std::int64_t>(newline) + 1;
            break;
        }
        keep = from;
    }
    if (keep == *end) return true;
    if (::ftruncate(fd_, keep) != 0 || ::fdatasync(fd_) != 0) {
        error = failure("cut torn last line");
        return false;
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
