#include "launch/Backends.h"

#include "launch/CommandLine.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/headless/HeadlessBackend.h"

namespace mb {

std::unique_ptr<Backend> makeBackend(const CommandLine& options, std::ostream& errors) {
    if (options.headless)
        return std::make_unique<HeadlessBackend>(HeadlessOptions{options.renderAudio}, errors);
    DesktopRunOptions desktop;
    desktop.windowed = options.windowed;
    desktop.paced = !options.fast;
    desktop.frameLog = options.frameLog;
    desktop.artFile = options.assetsDir / "art" / "sprites.json";
    for (const auto& [seconds, file] : options.screenshots)
        desktop.screenshots.emplace_back(seconds, file);
    return std::make_unique<DesktopBackend>(std::move(desktop), errors);
}

}  // namespace mb
