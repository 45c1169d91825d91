/*
 * Runs one request from start to exit code: it sets up sound recording if asked to, starts the
 * scene, plays the script and closes the recording. A failure in the setup returns before the
 * scene starts.
 */
#include "platform/headless/HeadlessBackend.h"

#include <optional>

#include "host/audio/MixRecorder.h"
#include "host/core/Engine.h"
#include "platform/headless/HeadlessUrlOpener.h"

namespace mb {

std::unique_ptr<UrlOpener> HeadlessBackend::urlOpener(const std::string& storeBaseAddress,
                                                      Log& diagnostics) const {
    return std::make_unique<HeadlessUrlOpener>(storeBaseAddress, diagnostics);
}

int HeadlessBackend::run(RunRequest& request) {
    Engine& engine = request.engine;
    // The run's sound, mixed after every frame into the file.
    std::optional<ClipBank> clips;
    std::optional<MixRecorder> recorder;
    if (!options_.renderAudio.empty()) {
        auto catalogue = request.clipCatalogue(errors_);
        if (!catalogue) return 1;
        clips = ClipBank::load(*catalogue, request.sound,
                               [&engine](const std::string& m) { engine.diagnostics().write(m); });
        recorder.emplace(*clips);
        if (const Status opened = recorder->open(options_.renderAudio); !opened) {
            errors_ << "musicbox: --render-audio: " << opened.error() << "\n";
            return 2;
        }
        // Captures the local recorder by reference, so frames may run on this engine only until
        // run returns. It is added before start so that the first frame can be mixed too.
        engine.addFrameBoundaryHook([&](double) { recorder->afterFrame(engine); });
    }
    ScriptRunner runner = request.scriptRunner(errors_);
    engine.start(request.scene);
    const int code = request.script ? runner.run(*request.script, request.scriptName) : 0;
    if (recorder) {
        // A failed script's code takes precedence over the recording's: 0 becomes 1, another value
        // stays.
        if (const Status finished = recorder->finish(); !finished) {
            errors_ << "musicbox: --render-audio: " << finished.error() << "\n";
            return code == 0 ? 1 : code;
        }
    }
    return code;
}

}  // namespace mb
