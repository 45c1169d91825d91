// The musicbox executable: reads the options, builds the engine with its services and runs a
// backend. Only the headless backend exists so far; it can write the run's sound to a file.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "GameComponents.h"
#include "gate/ParentalControl.h"
#include "host/audio/ClipBank.h"
#include "host/audio/MixRecorder.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "host/scene/ClipCatalogue.h"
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

}  // namespace

int main(int argc, char** argv) {
    mb::CommandLine options;
    if (auto stop = mb::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *stop;

    const bool fromStdin = options.script.empty() || options.script == "-";
    std::ifstream scriptFile;
    if (!fromStdin) {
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
    mb::HeadlessUrlOpener urlOpener(config.config->storeBaseAddress, engine.diagnostics());
    engine.setUrlOpener(&urlOpener);

    const std::vector<std::string>& scenes = engine.sceneList();
    if (!options.scene.empty() && !engine.fatalError() &&
        std::find(scenes.begin(), scenes.end(), options.scene) == scenes.end()) {
        std::string names;
        for (const std::string& name : scenes) names += (names.empty() ? "" : ", ") + name;
        std::cerr << "musicbox: --scene: \"" << options.scene << "\" is not one of " << names
                  << "\n";
        return 2;
    }

    // The run's sound, mixed after every frame into the file.
    std::optional<mb::ClipBank> clips;
    std::optional<mb::MixRecorder> recorder;
    if (!options.renderAudio.empty()) {
        std::map<std::string, mb::ClipSource> catalogue;
        if (std::string e = mb::loadClipCatalogue(options.assetsDir / "clips", catalogue);
            !e.empty()) {
            std::cerr << "musicbox: " << e << "\n";
            return 1;
        }
        clips =
            mb::ClipBank::load(catalogue, {options.soundfont, options.cacheDir},
                               [&engine](const std::string& m) { engine.diagnostics().write(m); });
        recorder.emplace(*clips);
        if (std::string e = recorder->open(options.renderAudio); !e.empty()) {
            std::cerr << "musicbox: --render-audio: " << e << "\n";
            return 2;
        }
        engine.addFrameBoundaryHook([&](double) { recorder->afterFrame(engine); });
    }

    mb::HeadlessRunner runner(engine, std::cerr);
    engine.start(options.scene);
    const int code =
        fromStdin ? runner.run(std::cin, "<stdin>") : runner.run(scriptFile, options.script);
    if (recorder) {
        if (std::string e = recorder->finish(); !e.empty()) {
            std::cerr << "musicbox: --render-audio: " << e << "\n";
            return code == 0 ? 1 : code;
        }
    }
    return code;
}
