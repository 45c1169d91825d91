// The musicbox executable: reads the options, builds the engine with its services and runs a
// backend: a window (the desktop backend) with live sound, or the headless runner with
// --headless, which can write the run's sound to a file.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "gate/ParentalControl.h"
#include "host/audio/BackgroundClipBank.h"
#include "host/audio/ClipBank.h"
#include "host/audio/LiveMix.h"
#include "host/audio/MixRecorder.h"
#include "host/base/JsonData.h"
#include "host/components/HostComponents.h"
#include "host/core/ClipCatalogue.h"
#include "host/core/Engine.h"
#include "launch/BuildConfigLoader.h"
#include "launch/CommandLine.h"
#include "launch/GameComponents.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/desktop/MixedSounds.h"
#include "platform/desktop/SdlAudioOutput.h"
#include "platform/headless/HeadlessUrlOpener.h"
#include "reporting/AdController.h"
#include "script/ScriptRunner.h"
#include "sdk/ads/AdNetworkConfig.h"
#include "sdk/ads/SimulatedAdNetwork.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"
#include "sdk/device/LocalAdvertisingId.h"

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

// The clips the assets describe, or nothing after saying what is wrong.
std::optional<std::map<std::string, mb::ClipSource>> loadCatalogue(const mb::CommandLine& options) {
    std::map<std::string, mb::ClipSource> catalogue;
    if (std::string e = mb::loadClipCatalogue(options.assetsDir / "clips", catalogue); !e.empty()) {
        std::cerr << "musicbox: " << e << "\n";
        return std::nullopt;
    }
    return catalogue;
}

// Every clip's sound, rendered or decoded once into the cache folder.
std::optional<mb::ClipBank> loadClips(const mb::CommandLine& options, mb::Engine& engine) {
    auto catalogue = loadCatalogue(options);
    if (!catalogue) return std::nullopt;
    return mb::ClipBank::load(*catalogue, {options.soundfont, options.cacheDir},
                              [&engine](const std::string& m) { engine.diagnostics().write(m); });
}

int runHeadless(const mb::CommandLine& options, mb::Engine& engine, const mb::BuildConfig& config,
                bool fromStdin, std::istream& scriptFile) {
    mb::HeadlessUrlOpener urlOpener(config.storeBaseAddress, engine.diagnostics());
    engine.setUrlOpener(&urlOpener);
    // The run's sound, mixed after every frame into the file.
    std::optional<mb::ClipBank> clips;
    std::optional<mb::MixRecorder> recorder;
    if (!options.renderAudio.empty()) {
        clips = loadClips(options, engine);
        if (!clips) return 1;
        recorder.emplace(*clips);
        if (std::string e = recorder->open(options.renderAudio); !e.empty()) {
            std::cerr << "musicbox: --render-audio: " << e << "\n";
            return 2;
        }
        engine.addFrameBoundaryHook([&](double) { recorder->afterFrame(engine); });
    }
    mb::ScriptRunner runner(engine, std::cerr);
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

int runDesktop(const mb::CommandLine& options, mb::Engine& engine, const mb::BuildConfig& config,
               bool fromStdin, std::istream& scriptFile) {
    mb::DesktopUrlOpener urlOpener(config.storeBaseAddress, engine.diagnostics());
    engine.setUrlOpener(&urlOpener);
    mb::DesktopOptions desktop;
    desktop.windowed = options.windowed;
    desktop.paced = !options.fast;
    desktop.artFile = options.assetsDir / "art" / "sprites.json";
    desktop.cacheDir = options.cacheDir;
    desktop.frameLog = options.frameLog;
    for (const auto& [seconds, file] : options.screenshots)
        desktop.screenshots.push_back({seconds, file, false, {}});
    auto catalogue = loadCatalogue(options);
    if (!catalogue) return 1;
    mb::DesktopBackend window(engine, desktop, std::cerr);
    if (!window.open()) return 1;

    // Live sound: the mix follows the channels after every frame; without a sound card the app
    // plays on silently. The clips are made while the first frames show (the splash is silent);
    // the first sound asked for waits for them.
    mb::BackgroundClipBank clips(
        std::move(*catalogue), {options.soundfont, options.cacheDir},
        [&engine](const std::string& m) { engine.diagnostics().write(m); });
    const auto findClip = [&clips](const std::string& name) { return clips.find(name); };
    mb::LiveMix mix(findClip);
    mb::SdlAudioOutput output;
    if (std::string e = output.start(mix); !e.empty())
        std::cerr << "musicbox: " << e << "; playing on silently\n";
    engine.addFrameBoundaryHook([&](double) { mix.afterFrame(engine); });
    // The clips play from their cache files, mapped in: twice a second the pages read so far
    // are given back, so that memory holds the last half second of what sounds, not every clip.
    auto pagesLetGo = std::chrono::steady_clock::now();
    engine.addFrameBoundaryHook([&](double) {
        const auto now = std::chrono::steady_clock::now();
        if (now - pagesLetGo < std::chrono::milliseconds(500)) return;
        pagesLetGo = now;
        if (const mb::ClipBank* made = clips.ifReady()) made->letGoOfPages();
    });
    mb::MixedSounds sounds(findClip, mix);
    window.setSounds(&sounds);

    engine.start(options.scene);
    int code = 0;
    if (fromStdin)
        code = window.runScript(std::cin, "<stdin>");
    else if (!options.script.empty())
        code = window.runScript(scriptFile, options.script);
    else
        code = window.play();
    mix.silence();
    output.stop();
    return code;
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

    // Which key is in use, never the key itself; the repository's sample needs no word.
    if (!config.sampleKey) std::cerr << "musicbox: ad SDK key from " << config.keySource << "\n";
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
    mb::LocalAdvertisingId advertisingId(options.dataDir, engine.diagnostics());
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
    // What an earlier run left queued (it was killed before its send) goes out now, rather than
    // waiting for this run's first event.
    analytics.sendBufferedEvents();
    if (options.headless)
        return runHeadless(options, engine, *config.config, fromStdin, scriptFile);
    return runDesktop(options, engine, *config.config, fromStdin, scriptFile);
}
