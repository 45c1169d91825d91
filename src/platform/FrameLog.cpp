/*
 * Writes one text line of timing and memory per shown frame, flushing nothing explicitly.
 */
#include "platform/FrameLog.h"

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace mb {

std::string FrameLog::open(const std::filesystem::path& file) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_)
        return "cannot write the frame log \"" + file.string() +
               "\": " + std::generic_category().message(errno);
    out_ << "# frame scene shown_s cpu_s peak_rss_kib\n";
    return "";
}

void FrameLog::frameShown(std::int64_t frame, const std::string& scene) {
    // Without a successful open the call does nothing, so callers need no test of their own.
    if (!out_.is_open()) return;
    // CPU time and peak memory are totals since the process started; a frame's own CPU cost is the
    // difference between two lines.
    const double shown =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    char line[160];
    std::snprintf(line, sizeof line, " %.6f %.6f %ld\n", shown,
                  seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss);
    // An empty scene name becomes "-", which keeps five columns.
    out_ << frame << ' ' << (scene.empty() ? "-" : scene) << line;
}

}  // namespace mb
