#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mb {

// The debug log: one line per entry, written exactly as given. Every line goes to each sink in the
// order the sinks were added; a sink added later first gets the kept lines, so that nothing
// written before it was attached (during start-up, say) is lost to it. The log keeps the latest
// lines of the run for tests and scripts to read: at least kKeptLines of them, trimmed in batches
// so that a long run holds a bounded amount.
class Log {
public:
    using Sink = std::function<void(const std::string&)>;
    static constexpr std::size_t kKeptLines = 10000;

    void write(const std::string& line);
    void addSink(Sink sink);
    const std::vector<std::string>& lines() const { return lines_; }
    // How many of the oldest lines are no longer kept.
    std::size_t droppedLines() const { return dropped_; }
    void clear();

private:
    std::vector<Sink> sinks_;
    std::vector<std::string> lines_;
    std::size_t dropped_ = 0;
};

}  // namespace mb
