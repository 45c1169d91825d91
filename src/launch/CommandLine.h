#pragma once

// The musicbox command line: its options with their types, ranges and help in one declaration,
// and where the assets and the build configuration are when no option names them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/save/DateTime.h"

namespace mb {

struct CommandLine {
    bool headless = false;
    std::string script;  // "" or "-": standard input
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::filesystem::path configFile;
    std::uint64_t seed = 0;
    std::optional<DateTime> now;
    double fps = 60;
    std::string scene;  // "": the first of the scene list
    // The simulated ad network's mode. Without --ads: "fill" headless, where tests and
    // development look at the ad flow; "nofill" in a window, the app as a parent installs it, so
    // that no ad ever covers a child's play.
    std::string ads = "fill";
    double adAutoClose = 0;
    bool offline = false;
    bool devKeys = false;
    bool showFps = false;
    // The desktop backend.
    bool windowed = false;
    bool fast = false;
    std::vector<std::pair<double, std::string>> screenshots;  // seconds, file
    std::filesystem::path frameLog;                           // "": none
    std::filesystem::path renderAudio;                        // "": no sound is mixed
    std::filesystem::path cacheDir;                           // rendered melodies between runs
    std::filesystem::path soundfont;   // "": FluidSynth's default, else the first Debian has
    std::filesystem::path recordings;  // what the recordings' files are named from
};

// Reads the options and fills in the defaults. Returns the exit code to stop with: 0 after the
// help or the version (written to `out`), 2 after a bad option (its message written to `err`); or
// nothing when the app should run.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& options,
                                    std::ostream& out, std::ostream& err);

// Where an executable in `exeDir` finds its assets and build configuration: the source tree
// for the binary in its build folder, the prefix's share/musicbox for an installed one.
struct ResourceDirs {
    std::filesystem::path assets;
    std::filesystem::path config;
};
ResourceDirs resourceDirsFor(const std::filesystem::path& exeDir);

}  // namespace mb
