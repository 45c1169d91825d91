#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/base/Log.h"
#include "sdk/analytics/AnalyticsTransport.h"

namespace mb {

// Appends each delivered event as one JSON line to `analytics.jsonl` in the data folder, synced
// to disk before deliver() returns; a batch's lines go in one write and are synced by sync(). A
// position is the byte where the event's line begins. The file is opened on first use; a symbolic
// link or anything else but a regular file there is refused, and every delivery fails naming it.
//
// Only the app's own record may cut bytes off the file: landedAt() asked about a position where
// the file ends in a start of the event's line, shorter than the line, takes that torn line back
// (a delivery killed half way) so that the event can go again. Any other unfinished last line is
// kept as it is, with one log line, and the next event starts a new line after it.
class JsonLinesTransport final : public AnalyticsTransport {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // The folder must exist by the first delivery; the file is created if missing. What the
    // transport does to the file besides appending (a cut, an unfinished line kept) goes on `log`.
    explicit JsonLinesTransport(const std::filesystem::path& dataFolder, Log* log = nullptr);
    ~JsonLinesTransport() override;
    JsonLinesTransport(const JsonLinesTransport&) = delete;
    JsonLinesTransport& operator=(const JsonLinesTransport&) = delete;

    // The line written for `event`, newline included: {"event":NAME,"params":{KEY:VALUE,...}}
    // with the keys in report order and each value as a JSON string, number or boolean.
    static std::string line(const AnalyticsEvent& event);

    std::optional<std::int64_t> nextPosition(std::string& error) override;
    bool deliver(const AnalyticsEvent& event, std::string& error) override;
    // Every event of the batch: a line's position follows from the lengths of those before it.
    std::optional<std::vector<std::int64_t>> nextPositions(
        const std::vector<AnalyticsEvent>& events, std::string& error) override;
    // The batch's lines in one write, not synced: the page cache holds them across a kill.
    bool write(const std::vector<AnalyticsEvent>& events, std::string& error) override;
    bool sync(std::string& error) override;
    Landed landedAt(std::int64_t position, const AnalyticsEvent& event,
                    std::string& error) override;

private:
    // Where the file ends, and whether in a finished line (or at its start).
    struct End {
        std::int64_t size = 0;
        bool finished = true;
    };
    // A write that failed and could not be taken back: its start and its text.
    struct Unfinished {
        std::int64_t position = 0;
        std::string text;
    };

    bool open(std::string& error);
    std::optional<End> end(std::string& error);
    // Cuts the file back to `position` when all after it is a start of `text`, shorter than
    // `text`; false only when the file fails.
    bool cutIfTorn(std::int64_t position, const std::string& text, std::string& error);
    std::optional<std::int64_t> size(std::string& error);
    bool writeAll(const std::string& text, std::string& error);
    // Appends `lines` after `end` (a newline first after an unfinished line), synced when
    // `synced`; on failure takes them back.
    bool append(const End& end, const std::string& lines, bool synced, std::string& error);
    std::string failure(const char* what) const;
    void close();

    std::filesystem::path file_;
    Log* log_;
    int fd_ = -1;
    std::optional<Unfinished> unfinished_;  // to cut at the next open
    bool toldUnfinished_ = false;           // the unfinished line kept is logged once a run
};

}  // namespace mb
