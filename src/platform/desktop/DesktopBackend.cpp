#include "platform/desktop/DesktopBackend.h"

#include <malloc.h>

#include <chrono>

#include "host/audio/BackgroundClipBank.h"
#include "host/audio/LiveMix.h"
#include "host/core/Engine.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/MixedSounds.h"
#include "platform/desktop/SdlAudioOutput.h"

namespace mb {

std::unique_ptr<UrlOpener> DesktopBackend::urlOpener(const std::string& storeBaseAddress,
                                                     Log& diagnostics) const {
    return std::make_unique<DesktopUrlOpener>(storeBaseAddress, diagnostics);
}

int DesktopBackend::run(RunRequest& request) {
    Engine& engine = request.engine;
    // Pictures are large blocks: glibc would otherwise keep them in its heap after the first one
    // freed, and the memory of a scene left behind would not go back to the system.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    WindowOptions desktop;
    desktop.windowed = options_.windowed;
    desktop.paced = options_.paced;
    desktop.artFile = options_.artFile;
    desktop.cacheDir = request.sound.cacheDir;
    // The pictures of the recordings' sounds come from the same stamps.
    desktop.stampsDir = request.recordingsRoot;
    desktop.frameLog = options_.frameLog;
    desktop.raiseAsked = request.raiseAsked;
    for (const auto& [seconds, file] : options_.screenshots)
        desktop.screenshots.push_back({seconds, file, false, {}});
    auto catalogue = request.clipCatalogue(errors_);
    if (!catalogue) return 1;
    DesktopWindow window(engine, desktop, errors_);
    if (!window.open()) return 1;

    // Live sound: the mix follows the channels after every frame; without a sound card the app
    // plays on silently. The clips are made while the first frames show (the splash is silent);
    // the first sound asked for waits for them.
    BackgroundClipBank clips(std::move(*catalogue), request.sound,
                             [&engine](const std::string& m) { engine.diagnostics().write(m); });
    const auto findClip = [&clips](const std::string& name) { return clips.find(name); };
    LiveMix mix(findClip);
    SdlAudioOutput output;
    if (const Status started = output.start(mix); !started)
        errors_ << "musicbox: " << started.error() << "; playing on silently\n";
    engine.addFrameBoundaryHook([&](double) { mix.afterFrame(engine); });
    // The clips play from their cache files, mapped in: twice a second the pages read so far
    // are given back, so that memory holds the last half second of what sounds, not every clip.
    auto pagesLetGo = std::chrono::steady_clock::now();
    engine.addFrameBoundaryHook([&](double) {
        const auto now = std::chrono::steady_clock::now();
        if (now - pagesLetGo < std::chrono::milliseconds(500)) return;
        pagesLetGo = now;
        if (const ClipBank* made = clips.ifReady()) made->letGoOfPages();
    });
    MixedSounds sounds(findClip, mix);
    window.setSounds(&sounds);

    engine.start(request.scene);
    int code = 0;
    if (request.script) {
        ScriptRunner runner = request.scriptRunner(errors_);
        code = window.runScript(runner, *request.script, request.scriptName);
    } else {
        code = window.play();
    }
    mix.silence();
    output.stop();
    return code;
}

}  // namespace mb
