// The musicbox executable: reads the options, builds the engine with its services and runs a
// backend. Only the headless backend exists so far.

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "platform/headless/HeadlessRunner.h"
#include "sdk/AdNetworkConfig.h"
#include "sdk/BuildConfigLoader.h"
#include "sdk/LocalAdvertisingId.h"
#include "sdk/SimulatedAdNetwork.h"
#include "sdk/SqliteAnalyticsClient.h"
#include "services/AdController.h"

namespace {

constexpr const char* kUsage = R"(Usage: musicbox --headless [options]

Music Box, a music and play app for toddlers.

  --headless            run on the headless backend (a virtual clock, scripted input)
  --script FILE         the script to run ("-" for standard input); without one the app
                        runs until the end of standard input
  --data-dir DIR        the app's data folder (default $XDG_DATA_HOME/musicbox)
  --assets DIR          the assets folder (default: the project's assets/)
  --config FILE         the build configuration (default: the project's config/musicbox.json)
  --seed N              seed of the random generator (default 0)
  --now YYYY-MM-DDTHH:MM:SS
                        local date and time at start; it then advances with the clock
  --fps N               frames per second of the virtual clock (default 60)
  --ads MODE            the simulated ad network: fill, nofill, never-ready or flaky (default fill)
  --ad-autoclose S      a shown interstitial closes itself after S real seconds
  --offline             the network is not reachable
  --dev-keys            development keys (I, O, P) act
  --help                this text

Standard output carries the debug log, one line per entry; the runner's own messages go to
standard error. Script commands, one a line ("#" starts a comment):
)";

struct Options {
    bool headless = false;
    std::string script;
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::filesystem::path configFile;
    std::uint64_t seed = 0;
    std::optional<std::string> now;
    double fps = 60;
    std::string ads = "fill";
    double adAutoClose = 0;
    bool offline = false;
    bool devKeys = false;
};

std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The project folder holding `relative`, searched upwards from the executable.
std::filesystem::path findUpwards(const std::filesystem::path& relative) {
    for (auto dir = executableDir(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / relative)) return dir / relative;
        if (dir == dir.root_path()) break;
    }
    return relative;
}

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "musicbox";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "musicbox";
    return std::filesystem::current_path() / "musicbox-data";
}

bool parseDouble(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Returns an error text, or "" when the options are good.
std::string parseOptions(int argc, char** argv, Options& o, bool& help) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--dev-keys") {
            o.devKeys = true;
        } else if (a == "--script" || a == "--data-dir" || a == "--assets" || a == "--config" ||
                   a == "--seed" || a == "--now" || a == "--fps" || a == "--ads" ||
                   a == "--ad-autoclose") {
            if (!value(v)) return a + " needs a value";
            if (a == "--script") o.script = v;
            if (a == "--data-dir") o.dataDir = v;
            if (a == "--assets") o.assetsDir = v;
            if (a == "--config") o.configFile = v;
            if (a == "--now") o.now = v;
            if (a == "--ads") o.ads = v;
            if (a == "--seed") {
                auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
                if (ec != std::errc() || p != v.data() + v.size())
                    return "--seed: \"" + v + "\" is not a whole number";
            }
            if (a == "--fps" && (!parseDouble(v, o.fps) || o.fps < 1 || o.fps > 1000))
                return "--fps: \"" + v + "\" is not a frame rate from 1 to 1000";
            if (a == "--ad-autoclose" && (!parseDouble(v, o.adAutoClose) || o.adAutoClose < 0))
                return "--ad-autoclose: \"" + v + "\" is not a number of seconds";
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (std::string error = parseOptions(argc, argv, options, help); !error.empty()) {
        std::cerr << "musicbox: " << error << "\n(see musicbox --help)\n";
        return 2;
    }
    if (help) {
        std::cout << kUsage << mb::HeadlessRunner::describe(mb::HeadlessRunner::builtInCommands());
        return 0;
    }
    if (!options.headless) {
        std::cerr << "musicbox: only the headless backend is built so far; run with --headless\n";
        return 2;
    }
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    if (options.assetsDir.empty()) options.assetsDir = findUpwards("assets");
    if (options.configFile.empty()) options.configFile = findUpwards("config/musicbox.json");

    auto adConfig = mb::AdNetworkConfig::fromMode(options.ads);
    if (!adConfig) {
        std::cerr << "musicbox: --ads: \"" << options.ads << "\" is not one of "
                  << mb::AdNetworkConfig::modeNames << "\n";
        return 2;
    }
    adConfig->autoCloseSeconds = options.adAutoClose;
    const mb::BuildConfigResult config = mb::loadBuildConfig(options.configFile);
    if (!config.config) {
        std::cerr << "musicbox: " << config.error << "\n";
        return 1;
    }

    mb::AdController::configure(*config.config);

    mb::ComponentRegistry registry;
    mb::registerHostComponents(registry);
    mb::registerGameComponents(registry);

    mb::EngineOptions engineOptions;
    engineOptions.assetsDir = options.assetsDir;
    engineOptions.dataDir = options.dataDir;
    engineOptions.fixedStep = 1.0 / options.fps;
    engineOptions.seed = options.seed;
    engineOptions.developerMode = options.devKeys;
    std::optional<mb::DateTime> now;
    if (options.now) {
        now = mb::DateTime::parseIso(*options.now);
        if (!now) {
            std::cerr << "musicbox: --now: \"" << *options.now
                      << "\" is not a date and time YYYY-MM-DDTHH:MM:SS\n";
            return 2;
        }
    }
    mb::Engine engine(engineOptions, registry);
    engine.log().addSink([](const std::string& line) { std::cout << line << '\n' << std::flush; });
    engine.diagnostics().addSink([](const std::string& line) { std::cerr << line << '\n'; });
    engine.setPackageId(config.config->packageId);
    if (now) engine.setClockStart(*now);
    if (options.offline) engine.setReachability(mb::Reachability::NotReachable);

    mb::SimulatedAdNetwork ads(*adConfig, options.seed, &engine.diagnostics());
    engine.setAds(&ads);
    engine.addFrameBoundaryHook([&ads](double realTime) { ads.pump(realTime); });
    mb::LocalAdvertisingId advertisingId(options.dataDir, options.seed, engine.diagnostics());
    engine.setAdvertisingId(&advertisingId);
    engine.addFrameBoundaryHook(
        [&advertisingId](double realTime) { advertisingId.pump(realTime); });
    mb::SqliteAnalyticsClient analytics(options.dataDir, engine.log());
    engine.setAnalytics(&analytics);

    mb::HeadlessRunner runner(engine, std::cerr);
    engine.start();
    if (options.script.empty() || options.script == "-") return runner.run(std::cin, "<stdin>");
    std::ifstream script(options.script);
    if (!script) {
        std::cerr << "musicbox: cannot read the script \"" << options.script << "\"\n";
        return 1;
    }
    return runner.run(script, options.script);
}
