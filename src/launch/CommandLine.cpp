/*
 * Turns argv into a filled CommandLine, or into an exit code with its text on one of the given
 * streams. Values are checked while CLI11 parses: a validator returns "" to accept a text or else
 * the complaint, which comes back as a ParseError and ends as exit code 2. Defaults that hang on
 * other options, the environment or the executable's place are filled in after a successful parse.
 * The paths go by being empty, while the seed and the ad mode go by whether their option was
 * given, as their values alone cannot tell.
 */
#include "launch/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "host/audio/ClipCache.h"
#include "host/base/NumberText.h"
#include "host/base/SystemData.h"
#include "launch/GameScriptCommands.h"
#include "script/ScriptRunner.h"
#include "sdk/ads/AdNetworkConfig.h"

namespace mb {

namespace {

// Ends in a newline because the described script commands are appended straight after it to make
// the help's footer.
constexpr const char* kFooter =
    R"(Standard output carries the debug log, one line per entry; the runner's own messages go to
standard error.

Script commands, one a line ("#" starts a comment):
)";

// A finite number from `least` to `most`; `what` names it in the message otherwise.
CLI::Validator numberIn(double least, double most, const std::string& what) {
    // The limits and the text are captured by value, as the validator is used after this call has
    // returned. Both limits are themselves allowed: numberIn(1, 1000, ...) takes 1 and 1000 and
    // refuses 1000.5.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = readDouble(text.data(), end, value);
            // Must come before the range test: a NaN compares false with both limits and would
            // pass there. It catches a text read to its end that gave an error or no finite value.
            if (ptr == end && !text.empty() && (ec != std::errc() || !std::isfinite(value)))
                return "\"" + text + "\" is not a finite number";
            if (ptr != end || text.empty() || ec != std::errc() || value < least || value > most)
                return "\"" + text + "\" is not " + what;
            return "";
        },
        "");
}

// A whole number in decimal digits. It is written back in its plain form, so that the option's
// own conversion cannot read leading zeros as octal or wrap a sign around.
CLI::Validator wholeNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            // from_chars takes no plus sign or leading space, and no minus for an unsigned type,
            // so "-1" is refused; 18446744073709551616, one above the largest value, fails as out
            // of range.
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (ec != std::errc() || ptr != end || text.empty())
                return "\"" + text + "\" is not a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::uint64_t>::max());
            // "010" becomes "10" here. The change reaches the option only through transform(),
            // since check() works on a copy of the text.
            text = std::to_string(value);
            return "";
        },
        "");
}

// Asks the kernel's /proc link, so the answer does not depend on argv[0] or the working folder.
// Empty when the link cannot be read; parseCommandLine then asks for both paths.
std::filesystem::path executableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// A variable set to an empty text counts as not set. With neither variable the data goes under the
// working folder; if even that cannot be told, the path is the relative "musicbox-data".
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "musicbox";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "musicbox";
    std::error_code ec;
    return std::filesystem::current_path(ec) / "musicbox-data";
}

}  // namespace

ResourceDirs resourceDirsFor(const std::filesystem::path& exeDir) {
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a symbolic link to the build folder
    // counts too. On an error, such as a build folder that does not exist, it returns false and
    // the installed layout is used.
    if (std::filesystem::equivalent(exeDir, MUSICBOX_BUILD_DIR, ec))
        return {std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets",
                std::filesystem::path(MUSICBOX_SOURCE_DIR) / "config" / "musicbox.json"};
    const auto share = (exeDir / MUSICBOX_DATA_FROM_BIN).lexically_normal();
    return {share / "assets", share / "config" / "musicbox.json"};
}

// Options not given keep the values already in `o`, and --screenshot-at appends, so pass a fresh
// CommandLine. After a return with an exit code, `o` may be partly filled.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& o,
                                    std::ostream& out, std::ostream& err) {
    CLI::App app("Music Box, a music and play app for toddlers.", "musicbox");
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("musicbox ") + MUSICBOX_VERSION,
                         "the version (musicbox VERSION), then stop");
    // A repeated option takes its last value, so that a wrapper's options can be overridden.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    const std::vector<RunnerCommand> commands = allScriptCommands();
    app.footer(kFooter + ScriptRunner::describe(commands));
    // The options' descriptions line up with the script commands' below them.
    std::size_t usageWidth = 0;
    for (const RunnerCommand& c : commands) usageWidth = std::max(usageWidth, c.usage.size());
    app.get_formatter()->column_width(usageWidth + 4);

    app.add_flag("--headless", o.headless,
                 "run on the headless backend (a virtual clock, scripted input); without it the "
                 "app opens in a window");
    app.add_option("--script", o.script,
                   "the script to run (\"-\": standard input); headless, without one the script "
                   "comes from standard input, in a window the child plays")
        ->type_name("FILE");
    app.add_flag("--windowed", o.windowed,
                 "a window instead of full screen, without the child lock (development)");
    // TakeAll replaces the TakeLast default set above, so repeated uses arrive as one list:
    // "--screenshot-at 1 a.png --screenshot-at 2.5 b.png" gives four words, read below in pairs.
    app.add_option_function<std::vector<std::string>>(
           "--screenshot-at",
           [&o](const std::vector<std::string>& words) {
               if (words.size() % 2 != 0)
                   throw CLI::ValidationError("--screenshot-at",
                                              "expected S FILE.png, the seconds and the file");
               for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
                   // A copy, since a validator takes a text it may change and the words are const.
                   std::string seconds = words[i];
                   if (!numberIn(0, ScriptRunner::kMaxSecondsPerLine, "")(seconds).empty())
                       throw CLI::ValidationError(
                           "--screenshot-at",
                           "\"" + words[i] + "\" is not a number of seconds from 0 to 86400");
                   o.screenshots.emplace_back(std::stod(seconds), words[i + 1]);
               }
           },
           "write what the window shows at S seconds to FILE.png (repeatable)")
        ->type_name("S FILE.png")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option(
           "--frame-log", o.frameLog,
           "write a line for every frame shown (or run, headless): its number, the scene, the "
           "monotonic clock, the process's CPU time and peak memory (for measuring)")
        ->type_name("FILE");
    app.add_flag("--fast", o.fast,
                 "a script in a window runs as fast as it draws, not in real time");
    app.add_flag("--show-fps", o.showFps,
                 "start with the frame-rate readout, which stays in every scene");
    app.add_option("--data-dir", o.dataDir,
                   "the app's data folder (default $XDG_DATA_HOME/musicbox)")
        ->type_name("DIR");
    app.add_option("--assets", o.assetsDir, "the assets folder (default: the installed assets)")
        ->type_name("DIR");
    app.add_option("--config", o.configFile,
                   "the build configuration (default: the installed config/musicbox.json, of "
                   "sample values); $XDG_CONFIG_HOME/musicbox/config.json and the MUSICBOX_* "
                   "variables replace its fields, for a real SDK key")
        ->type_name("FILE");
    // Whether it was given is asked with count() after the parse, so an explicit --seed 0 holds in
    // a window too. Otherwise two random draws are joined there, the first shifted into the upper
    // 32 bits.
    app.add_option("--seed", o.seed,
                   "seed of the random generator (default: 0 headless, the system's entropy in a "
                   "window)")
        ->type_name("N")
        ->transform(wholeNumber());
    app.add_option_function<std::string>(
           "--now",
           [&o](const std::string& text) {
               o.now = DateTime::parseIso(text);
               if (!o.now)
                   throw CLI::ValidationError(
                       "--now", "\"" + text + "\" is not a date and time YYYY-MM-DDTHH:MM:SS");
           },
           "local date and time at start; it then advances with the clock")
        ->type_name("YYYY-MM-DDTHH:MM:SS");
    // launch() takes 1.0 / fps as the fixed step, so these limits keep the divisor away from zero
    // and the step between 0.001 and 1 second.
    app.add_option("--fps", o.fps, "frames per second of the virtual clock (default 60)")
        ->type_name("N")
        ->check(numberIn(1, 1000, "a frame rate from 1 to 1000"));
    app.add_option("--scene", o.scene,
                   "start in that scene, with the services that live for the whole run")
        ->type_name("NAME");
    // launch() calls value() on fromMode's result without a test of its own, so a mode that
    // fromMode does not know has to be stopped here.
    app.add_option("--ads", o.ads,
                   "the simulated ad network: " + std::string(AdNetworkConfig::modeNames) +
                       " (default: fill headless; in a window nofill, as the app is installed, "
                       "so that no ad shows)")
        ->type_name("MODE")
        ->check(CLI::Validator(
            [](std::string& mode) -> std::string {
                if (AdNetworkConfig::fromMode(mode)) return "";
                return "\"" + mode + "\" is not one of " + std::string(AdNetworkConfig::modeNames);
            },
            ""));
    app.add_option("--ad-autoclose", o.adAutoClose,
                   "a shown interstitial closes itself after S real seconds (default 0: never)")
        ->type_name("S")
        ->check(
            numberIn(0, ScriptRunner::kMaxSecondsPerLine, "a number of seconds from 0 to 86400"));
    app.add_flag("--offline", o.offline, "the network is not reachable");
    app.add_flag("--dev-keys", o.devKeys, "development keys (I, O, P) act");
    app.add_option("--render-audio", o.renderAudio,
                   "write the run's sound to a WAV file (48 kHz stereo float), sample for sample "
                   "the same for the same script, seed and assets")
        ->type_name("FILE.wav");
    app.add_option("--cache-dir", o.cacheDir,
                   "where rendered melodies are kept (default $XDG_CACHE_HOME/musicbox)")
        ->type_name("DIR");
    app.add_option("--soundfont", o.soundfont,
                   "the General MIDI soundfont for the melodies (default: FluidSynth's own, else "
                   "Debian's TimGM6mb or FluidR3)")
        ->type_name("FILE");
    app.add_option("--recordings", o.recordings,
                   "the folder the recorded sounds are named from (default " +
                       std::string(systemdata::kRecordingsRoot) + ", from tuxpaint-stamps-default)")
        ->type_name("DIR");

    const auto fail = [&err](const std::string& message) {
        err << "musicbox: " << message << "\n(see musicbox --help)\n";
        return 2;
    };
    // Help and version arrive as exceptions derived from ParseError, so their handlers must stand
    // before the general one; after it, --help would be reported as a bad option with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    // A window's run differs from launch to launch; a headless run repeats.
    if (!o.headless && app.count("--seed") == 0)
        o.seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    // The app in a window is the app a child plays: its network has no ads to give. Headless,
    // the ads fill, for the tests and development that follow the ad flow.
    if (app.count("--ads") == 0) o.ads = o.headless ? "fill" : "nofill";
    // Tested after the parse because the options may stand in any order, and only now is it
    // settled whether --headless is among them.
    if (o.headless && (o.windowed || o.fast || !o.screenshots.empty()))
        return fail("--windowed, --fast and --screenshot-at are for the window, not --headless");

    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    if (o.cacheDir.empty()) o.cacheDir = defaultCacheDir();
    if (o.recordings.empty()) o.recordings = systemdata::kRecordingsRoot;
    // The executable's folder is looked up only when one of the two paths is still missing, so a
    // run that names both does not depend on /proc. Each path is then filled on its own.
    if (o.assetsDir.empty() || o.configFile.empty()) {
        const std::filesystem::path exeDir = executableDir();
        if (exeDir.empty())
            return fail("cannot tell where musicbox is installed; give --assets and --config");
        const ResourceDirs dirs = resourceDirsFor(exeDir);
        if (o.assetsDir.empty()) o.assetsDir = dirs.assets;
        if (o.configFile.empty()) o.configFile = dirs.config;
    }
    return std::nullopt;
}

}  // namespace mb
