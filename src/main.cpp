// The musicbox executable: reads the options, builds the engine with its services and runs a
// backend: a window (the desktop backend), or the headless runner with --headless.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "GameComponents.h"
#include "gate/ParentalControl.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "host/services/JsonData.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/headless/HeadlessUrlOpener.h"
#include "sdk/AdNetworkConfig.h"
#include "sdk/BuildConfigLoader.h"
#include "sdk/LocalAdvertisingId.h"
#include "sdk/SimulatedAdNetwork.h"
#include "sdk/SqliteAnalyticsClient.h"
#include "services/AdController.h"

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
bool addFrameRateReadout(mb::Engine& engine, const std::filesystem::path& assets) {
    const auto file = assets / "scenes" / "parts" / "FPSDisplay.json";
    std::string error;
    const auto data = mb::readJsonFile(file, error);
    if (!data) {
        std::cerr << "musicbox: " << file.string() << ": " << error << "\n";
        return false;
    }
    return engine.loadSceneData("FPSDisplay", *data, file.string());
}

// Where the desktop keeps what it can make again: $XDG_CACHE_HOME/musicbox or ~/.cache/musicbox.
std::filesystem::path cacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "musicbox";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "musicbox";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    mb::CommandLine options;
    if (auto stop = mb::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *stop;

    // Headless, no script means standard input; in a window it means the child plays.
    const bool fromStdin = options.script == "-" || (options.headless && options.script.empty());
    std::ifstream scriptFile;
    if (!fromStdin && !options.script.empty()) {
        if (std::string error = openScript(options.script, scriptFile); !error.empty()) {
            std::cerr << "musicbox: " << error << "\n";
            return 2;
        }
    }

    std::error_code ec;
    if (!std::filesystem::is_directory(options.assetsDir, ec)) {
        std::cerr << "musicbox: no assets folder at \"" << options.assetsDir.string()
                  << "\" (--assets names one)\n";
        return 1;
    }

    mb::AdNetworkConfig adConfig = mb::AdNetworkConfig::fromMode(options.ads).value();
    adConfig.autoCloseSeconds = options.adAutoClose;
    const mb::BuildConfigResult config = mb::loadBuildConfig(options.configFile);
    if (!config.config) {
        std::cerr << "musicbox: " << config.error << "\n";
        return 1;
    }

    mb::AdController::configure(*config.config);
    mb::ParentalControl::configure(*config.config);

    mb::ComponentRegistry registry;
    mb::registerHostComponents(registry);
    mb::registerGameComponents(registry);

    mb::EngineOptions engineOptions;
    engineOptions.assetsDir = options.assetsDir;
    engineOptions.dataDir = options.dataDir;
    engineOptions.fixedStep = 1.0 / options.fps;
    engineOptions.seed = options.seed;
    engineOptions.developerMode = options.devKeys;
    mb::Engine engine(engineOptions, registry);
    engine.log().addSink([](const std::string& line) { std::cout << line << '\n' << std::flush; });
    engine.diagnostics().addSink([](const std::string& line) { std::cerr << line << '\n'; });
    engine.setPackageId(config.config->packageId);
    if (options.now) engine.setClockStart(*options.now);
    if (options.offline) engine.setReachability(mb::Reachability::NotReachable);

    mb::SimulatedAdNetwork ads(adConfig, options.seed, &engine.diagnostics());
    engine.setAds(&ads);
    engine.addFrameBoundaryHook([&ads](double realTime) { ads.pump(realTime); });
    mb::LocalAdvertisingId advertisingId(options.dataDir, options.seed, engine.diagnostics());
    engine.setAdvertisingId(&advertisingId);
    engine.addFrameBoundaryHook(
        [&advertisingId](double realTime) { advertisingId.pump(realTime); });
    mb::SqliteAnalyticsClient analytics(options.dataDir, engine.log());
    engine.setAnalytics(&analytics);

    const std::vector<std::string>& scenes = engine.sceneList();
    if (!options.scene.empty() && !engine.fatalError() &&
        std::find(scenes.begin(), scenes.end(), options.scene) == scenes.end()) {
        std::string names;
        for (const std::string& name : scenes) names += (names.empty() ? "" : ", ") + name;
        std::cerr << "musicbox: --scene: \"" << options.scene << "\" is not one of " << names
                  << "\n";
        return 2;
    }

    if (options.showFps && !addFrameRateReadout(engine, options.assetsDir)) return 1;

    if (options.headless) {
        mb::HeadlessUrlOpener urlOpener(config.config->storeBaseAddress, engine.diagnostics());
        engine.setUrlOpener(&urlOpener);
        mb::HeadlessRunner runner(engine, std::cerr);
        engine.start(options.scene);
        if (fromStdin) return runner.run(std::cin, "<stdin>");
        return runner.run(scriptFile, options.script);
    }

    mb::DesktopUrlOpener urlOpener(config.config->storeBaseAddress, engine.diagnostics());
    engine.setUrlOpener(&urlOpener);
    mb::DesktopOptions desktop;
    desktop.windowed = options.windowed;
    desktop.paced = !options.fast;
    desktop.artFile = options.assetsDir / "art" / "sprites.json";
    desktop.cacheDir = cacheDir();
    for (const auto& [seconds, file] : options.screenshots)
        desktop.screenshots.push_back({seconds, file, false, {}});
    mb::DesktopBackend window(engine, desktop, std::cerr);
    if (!window.open()) return 1;
    engine.start(options.scene);
    if (fromStdin) return window.runScript(std::cin, "<stdin>");
    if (!options.script.empty()) return window.runScript(scriptFile, options.script);
    return window.play();
}
