#include "host/base/Log.h"

namespace mb {

void Log::write(const std::string& line) {
    // Trimming a quarter at a time keeps the cost of a line constant on average.
    if (lines_.size() >= kKeptLines + kKeptLines / 4) {
        const std::size_t drop = lines_.size() - kKeptLines + 1;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    lines_.push_back(line);
    for (const Sink& sink : sinks_) sink(line);
}

void Log::addSink(Sink sink) {
    for (const std::string& line : lines_) sink(line);
    sinks_.push_back(std::move(sink));
}

void Log::clear() {
    dropped_ += lines_.size();
    lines_.clear();
}

}  // namespace mb
