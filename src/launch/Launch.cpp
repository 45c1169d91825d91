#include "launch/Launch.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "gate/ParentalControl.h"
#include "host/base/DataFolderLock.h"
#include "host/base/FrontDoor.h"
#include "host/base/JsonData.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "host/ports/UrlOpener.h"
#include "launch/AnalyticsChoice.h"
#include "launch/BuildConfigLoader.h"
#include "launch/CommandLine.h"
#include "launch/GameComponents.h"
#include "launch/GameScriptCommands.h"
#include "platform/Backend.h"
#include "reporting/AdController.h"
#include "reporting/AnalyticsEvents.h"
#include "sdk/ads/AdNetworkConfig.h"
#include "sdk/ads/SimulatedAdNetwork.h"
#include "sdk/device/LocalAdvertisingId.h"

namespace mb {

namespace {

// Opens the script; returns an error text naming it when it cannot be read.
std::string openScript(const std::string& path, std::ifstream& in) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "cannot read the script \"" + path + "\": it is a folder";
    in.open(path, std::ios::binary);
    if (!in)
        return "cannot read the script \"" + path + "\": " + std::generic_category().message(errno);
    return "";
}

// The scene data that holds the frame-rate readout; its object survives every scene load.
bool addFrameRateReadout(Engine& engine, const std::filesystem::path& assets,
                         std::ostream& errors) {
    const auto file = assets / "scenes" / "parts" / "FPSDisplay.json";
    const auto data = readJsonFile(file);
    if (!data) {
        errors << "musicbox: " << file.string() << ": " << data.error() << "\n";
        return false;
    }
    return engine.loadSceneData("FPSDisplay", *data, file.string());
}

// An unknown --scene is a bad option; says which scenes there are.
bool knownScene(const Engine& engine, const std::string& scene, std::ostream& errors) {
    const std::vector<std::string>& scenes = engine.sceneList();
    if (scene.empty() || engine.fatalError() ||
        std::find(scenes.begin(), scenes.end(), scene) != scenes.end())
        return true;
    std::string names;
    for (const std::string& name : scenes) names += (names.empty() ? "" : ", ") + name;
    errors << "musicbox: --scene: \"" << scene << "\" is not one of " << names << "\n";
    return false;
}

}  // namespace

int launch(const CommandLine& options, Backend& backend, std::ostream& out, std::ostream& errors) {
    const bool fromStdin =
        options.script == "-" || (options.script.empty() && backend.needsScript());
    std::ifstream scriptFile;
    if (!fromStdin && !options.script.empty()) {
        if (std::string error = openScript(options.script, scriptFile); !error.empty()) {
            errors << "musicbox: " << error << "\n";
            return 2;
        }
    }

    std::error_code ec;
    if (!std::filesystem::is_directory(options.assetsDir, ec)) {
        errors << "musicbox: no assets folder at \"" << options.assetsDir.string()
               << "\" (--assets names one)\n";
        return 1;
    }

    const StoragePaths storage = backend.storage({options.dataDir, options.cacheDir});
    // One copy per data folder, locked before anything opens a file in it or says a word of its
    // own. A folder that cannot be made at all is told by each service that then fails in it.
    const DataFolderLock dataLock(storage.data);
    // A copy that shows a window answers a second start, which then brings it to the front
    // rather than opening another window that grabs the keyboard too.
    const bool showsAWindow = backend.reachableBySecondStart();
    if (dataLock.state() == DataFolderLock::State::InUse) {
        if (showsAWindow && FrontDoor::knock(FrontDoor::socketFor(storage.data))) {
            errors << "musicbox: Music Box is already open on the data folder "
                   << storage.data.string() << "; it comes to the front\n";
            return 0;
        }
        errors << "musicbox: another Music Box is using the data folder " << storage.data.string()
               << "\n";
        return 1;
    }
    FrontDoor frontDoor;
    if (showsAWindow && dataLock.state() == DataFolderLock::State::Held)
        if (const Status open = frontDoor.open(FrontDoor::socketFor(storage.data)); !open)
            errors << "musicbox: " << open.error() << "; a second start opens another window\n";
    if (dataLock.state() == DataFolderLock::State::Unlockable)
        errors << "musicbox: " << dataLock.error() << "; going on without the data folder's lock\n";

    AdNetworkConfig adConfig = AdNetworkConfig::fromMode(options.ads).value();
    adConfig.autoCloseSeconds = options.adAutoClose;
    const BuildConfigResult config = loadBuildConfig(options.configFile);
    if (!config.notice.empty()) errors << "musicbox: " << config.notice << "\n";
    if (!config.config) {
        errors << "musicbox: " << config.error << "\n";
        return 1;
    }
    // Which key is in use, never the key itself; the repository's sample needs no word.
    if (!config.sampleKey) errors << "musicbox: ad SDK key from " << config.keySource << "\n";
    AdController::configure(*config.config);
    ParentalControl::configure(*config.config);

    ComponentRegistry registry;
    registerHostComponents(registry);
    registerGameComponents(registry);

    Log log;
    log.addSink([&out](const std::string& line) { out << line << '\n' << std::flush; });
    Log diagnostics;
    diagnostics.addSink([&errors](const std::string& line) { errors << line << '\n'; });
    SimulatedAdNetwork ads(adConfig, options.seed, &diagnostics);
    LocalAdvertisingId advertisingId(storage.data, diagnostics);
    const std::unique_ptr<AnalyticsClient> analytics = makeAnalyticsClient(storage.data, log);
    const std::unique_ptr<UrlOpener> urlOpener =
        backend.urlOpener(config.config->storeBaseAddress, diagnostics);

    EngineOptions engineOptions;
    engineOptions.assetsDir = options.assetsDir;
    engineOptions.dataDir = storage.data;
    engineOptions.fixedStep = 1.0 / options.fps;
    engineOptions.seed = options.seed;
    engineOptions.developerMode = options.devKeys;
    Engine engine(engineOptions, registry,
                  {.log = &log,
                   .diagnostics = &diagnostics,
                   .ads = &ads,
                   .advertisingId = &advertisingId,
                   .analytics = analytics.get(),
                   .urlOpener = urlOpener.get()});
    if (options.now) engine.setClockStart(*options.now);
    if (options.offline) engine.setReachability(Reachability::NotReachable);
    engine.addFrameBoundaryHook([&ads](double realTime) { ads.pump(realTime); });
    engine.addFrameBoundaryHook(
        [&advertisingId](double realTime) { advertisingId.pump(realTime); });

    if (!knownScene(engine, options.scene, errors)) return 2;
    if (options.showFps && !addFrameRateReadout(engine, options.assetsDir, errors)) return 1;
    // What an earlier run left queued (it was killed before its send) goes out now, rather than
    // waiting for this run's first event; with sharing off it is dropped instead.
    if (AnalyticsEvents::sharingOn(engine.settings()))
        analytics->sendBufferedEvents();
    else
        analytics->dropQueued();

    RunRequest request{.engine = engine,
                       .scene = options.scene,
                       .script = fromStdin                ? &std::cin
                                 : options.script.empty() ? nullptr
                                                          : &scriptFile,
                       .scriptName = fromStdin ? "<stdin>" : options.script,
                       .scriptCommands = gameScriptCommands(),
                       .clipsDir = options.assetsDir / "clips",
                       .recordingsRoot = options.recordings,
                       // Every clip as loud as the next (EBU R128), not each at one peak.
                       .sound = {options.soundfont, storage.cache, 0, kClipLoudness},
                       .raiseAsked = frontDoor.isOpen() ? std::function<bool()>(
                                                              [&] { return frontDoor.knocked(); })
                                                        : nullptr};
    return backend.run(request);
}

}  // namespace mb
