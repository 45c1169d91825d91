#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace mb {

// What each frame the window shows costs, one line a frame, for measuring the app from outside:
//   FRAME SCENE SHOWN CPU PEAK
// the frame's number from 1, the scene drawn, when it was shown on the monotonic clock (seconds,
// the clock a measuring script reads before it starts the app), the process's CPU time so far
// (seconds, user and system) and its peak resident memory so far (KiB).
class FrameLog {
public:
    // Starts the file; returns an error text naming it, or "".
    std::string open(const std::filesystem::path& file);
    void frameShown(std::int64_t frame, const std::string& scene);

private:
    std::ofstream out_;
};

}  // namespace mb
