#pragma once

// The seam between the app and the device it runs on. A backend owns the clock and the frame
// loop, the input, the drawing and the sound output of a run; it tells where the app keeps its
// files on the device and how the device opens a web address. One place (the launch) builds the
// engine and its services for whichever backend runs, and hands it over in a RunRequest.

#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/audio/ClipBank.h"
#include "host/base/SystemData.h"
#include "host/core/ClipCatalogue.h"
#include "script/ScriptRunner.h"

namespace mb {

class Engine;
class Log;
class UrlOpener;

// Where the app keeps what it stores between runs.
struct StoragePaths {
    std::filesystem::path data;   // the save file, settings, the analytics queue
    std::filesystem::path cache;  // sounds and pictures made once and kept; never the data folder
};

// A run, as the launch hands it to a backend: the engine with its services, and what the run
// was asked to do.
struct RunRequest {
    Engine& engine;
    std::string scene;               // "": the first of the scene list
    std::istream* script = nullptr;  // nullptr: the child plays
    std::string scriptName;
    // Script lines the game adds to the runner's own.
    std::vector<RunnerCommand> scriptCommands;
    std::filesystem::path clipsDir;  // the clip descriptions
    // What the recordings' files are named from.
    std::filesystem::path recordingsRoot = systemdata::kRecordingsRoot;
    ClipBankOptions sound;  // the soundfont and the cache folder
    // Whether a second start asked this copy to come to the front since the last call (a backend
    // that shows a window raises it); nothing when no second start can ask.
    std::function<bool()> raiseAsked;

    // The clips the assets describe, or nothing after saying on `errors` what is wrong.
    std::optional<ClipSources> clipCatalogue(std::ostream& errors) const;
    // A script runner on the engine that knows the game's lines too.
    ScriptRunner scriptRunner(std::ostream& errors) const;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Where this device keeps the app's files: by default those the options named.
    virtual StoragePaths storage(const StoragePaths& asked) const { return asked; }
    // A backend with no child to play reads its script from standard input when none is named.
    virtual bool needsScript() const { return false; }
    // Whether a second start of the app on the same data folder can reach this one to bring it
    // to the front: a backend that shows a window on this computer can.
    virtual bool reachableBySecondStart() const { return !needsScript(); }
    // How this device opens a store page; it opens only pages of the store's address.
    virtual std::unique_ptr<UrlOpener> urlOpener(const std::string& storeBaseAddress,
                                                 Log& diagnostics) const = 0;
    // Runs the app: opens what it shows and plays on, starts the engine in the scene asked for,
    // drives the frame loop (the script, or the child's play) to its end. Returns the exit code.
    virtual int run(RunRequest& request) = 0;
};

}  // namespace mb
