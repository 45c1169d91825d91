/*
 * Chooses the backend in two stages: the build target decides between web and native, then a
 * native build looks at the options. Each backend gets only the options it uses, copied into its
 * own options struct.
 */
#include "launch/Backends.h"

#include "launch/CommandLine.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/MixedWebSound.h"
#include "platform/web/WebBackend.h"
#else
#include "platform/desktop/DesktopBackend.h"
#include "platform/headless/HeadlessBackend.h"
#endif

namespace mb {

std::unique_ptr<Backend> makeBackend(const CommandLine& options, std::ostream& errors) {
#if defined(__EMSCRIPTEN__)
    // The web build has one backend: the page's canvas.
    auto web =
        std::make_unique<WebBackend>(WebRunOptions{options.assetsDir / "art" / "sprites.json",
                                                   options.assetsDir / "web" / "atlas.json"},
                                     errors);
    // The clips start loading now, so that the first tap finds them.
    web->setSound(std::make_unique<MixedWebSound>(options.assetsDir / "web"));
    return web;
#else
    // Tested first, so the window, pacing, frame log and screenshot options have no effect in a
    // headless run, just as renderAudio is not passed to the desktop window.
    if (options.headless)
        return std::make_unique<HeadlessBackend>(HeadlessOptions{options.renderAudio}, errors);
    DesktopRunOptions desktop;
    desktop.windowed = options.windowed;
    // The sense is reversed: asking for a fast run turns pacing off.
    desktop.paced = !options.fast;
    desktop.frameLog = options.frameLog;
    desktop.artFile = options.assetsDir / "art" / "sprites.json";
    for (const auto& [seconds, file] : options.screenshots)
        desktop.screenshots.emplace_back(seconds, file);
    return std::make_unique<DesktopBackend>(std::move(desktop), errors);
#endif
}

}  // namespace mb
