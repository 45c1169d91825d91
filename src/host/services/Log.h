#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mb {

// The debug log: one line per entry, written exactly as given. Every line goes to each sink in the
// order the sinks were added; the log also keeps the lines of the run so tests can read them.
class Log {
public:
    using Sink = std::function<void(const std::string&)>;

    void write(const std::string& line);
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<Sink> sinks_;
    std::vector<std::string> lines_;
};

}  // namespace mb
