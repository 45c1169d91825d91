#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"

namespace mb {

struct DesktopRunOptions {
    bool windowed = false;  // a window without the child lock, for development
    bool paced = true;      // a script keeps to real time; unpaced it runs as fast as it draws
    std::vector<std::pair<double, std::filesystem::path>> screenshots;  // seconds, file
    std::filesystem::path frameLog;                                     // "": none
    std::filesystem::path artFile;                                      // the art catalogue
};

// The desktop backend: the app in an SDL2 window (DesktopWindow) with live sound through the
// sound card, clips made behind the splash on a first start.
class DesktopBackend final : public Backend {
public:
    DesktopBackend(DesktopRunOptions options, std::ostream& errors)
        : options_(std::move(options)), errors_(errors) {}

    std::unique_ptr<UrlOpener> urlOpener(const std::string& storeBaseAddress,
                                         Log& diagnostics) const override;
    int run(RunRequest& request) override;

private:
    DesktopRunOptions options_;
    std::ostream& errors_;
};

}  // namespace mb
