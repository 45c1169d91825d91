#pragma once

#include <filesystem>

#include "sdk/analytics/AnalyticsTransport.h"

namespace mb {

// Appends each delivered event as one JSON line to `analytics.jsonl` in the data folder, synced
// to disk before deliver() returns. A position is the file's size before the line was written.
// The file is opened on first use; a torn last line left by a killed run is cut off then.
class JsonLinesTransport final : public AnalyticsTransport {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // The folder must exist by the first delivery; the file is created if missing.
    explicit JsonLinesTransport(const std::filesystem::path& dataFolder);
    ~JsonLinesTransport() override;
    JsonLinesTransport(const JsonLinesTransport&) = delete;
    JsonLinesTransport& operator=(const JsonLinesTransport&) = delete;

    // The line written for `event`, newline included: {"event":NAME,"params":{KEY:VALUE,...}}
    // with the keys in report order and each value as a JSON string, number or boolean.
    static std::string line(const AnalyticsEvent& event);

    std::optional<std::int64_t> nextPosition(std::string& error) override;
    bool deliver(const AnalyticsEvent& event, std::string& error) override;
    Landed landedAt(std::int64_t position, const AnalyticsEvent& event,
                    std::string& error) override;

private:
    bool open(std::string& error);
    bool cutTornLine(std::string& error);
    std::optional<std::int64_t> size(std::string& error);
    bool writeAll(const std::string& text, std::string& error);
    std::string failure(const char* what) const;
    void close();

    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace mb
