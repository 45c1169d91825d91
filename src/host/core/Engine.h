#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/base/Log.h"
#include "host/base/Random.h"
#include "host/base/Settings.h"
#include "host/core/GameTime.h"
#include "host/core/Input.h"
#include "host/core/ObjectTree.h"
#include "host/core/Tweens.h"

namespace mb {

class AdService;
class AdvertisingIdService;
class AnalyticsClient;
class AssetCatalogue;
class Component;
class Data;
class DataFolder;
class DateTime;
class EngineParts;
class GameObject;
class Overlay;
struct SceneLoad;
class SceneOrigins;
class Transform;
class UrlOpener;

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// What the device gives the engine, handed in at construction as one set. Each may be null: the
// engine then keeps its own log, or the device has no such service. Each must outlive the engine.
struct DeviceServices {
    Log* log = nullptr;          // the debug log
    Log* diagnostics = nullptr;  // the runner's own messages (standard error), never the debug log
    AdService* ads = nullptr;
    AdvertisingIdService* advertisingId = nullptr;
    AnalyticsClient* analytics = nullptr;
    UrlOpener* urlOpener = nullptr;
};

struct EngineOptions {
    std::filesystem::path assetsDir;  // holds scenes/ and clips/
    std::filesystem::path dataDir;    // the app's persistent data folder
    double fixedStep = 1.0 / 60.0;    // real seconds per frame
    std::uint64_t seed = 0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool developerMode = false;  // development keys act, as in the engine's editor
};

// The engine host as the game logic sees it: scene objects and their components, the frame loop,
// scenes, time, input and the services. A component reaches its engine through itself
// (Component::engine()); other code is handed the engine it works for.
class Engine {
public:
    // The parts are usually a ComponentRegistry with the host's and the game's classes.
    Engine(EngineOptions options, const EngineParts& parts, DeviceServices devices = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- frame loop -----------------------------------------------------------------------
    // Runs one frame, in this order:
    //   1. time advances by one fixed step (scaled by the time scale);
    //   2. input is latched; the host systems lay canvases out over the screen;
    //   3. the host systems route pointer events to UI objects (press, enter, leave, drag,
    //      release, click), then a press taps the topmost enabled hit box under the pointer;
    //   4. components not yet started get their start moment, then every shown, enabled
    //      component gets its frame moment;
    //   5. timed sequences and delayed calls whose wait is over resume; objects whose destroy
    //      delay is over are marked for destruction;
    //   6. animation state machines, particle emitters and audio channels advance
    //      (animation events fire here);
    //   7. tweens advance;
    //   8. the host systems report hit boxes that entered trigger volumes;
    //   9. the overlay is drawn;
    //  10. sequences waiting for the end of the frame resume;
    //  11. destroyed objects and components go away;
    //  12. settings changed during the frame are written to the data folder;
    //  13. a due scene load swaps the scene;
    //  14. frame-boundary services (ad callbacks and the like) deliver what is due.
    void step();
    // Runs one frame, in the same order, that lasted that many real seconds (a backend on the
    // real clock); the fixed step does not apply to it.
    void step(double realSeconds);
    // The app-quit moment.
    void quit();
    const GameTime& time() const { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    double fixedStep() const { return options_.fixedStep; }

    // A configuration error the run cannot go on with (a broken scene file, an unknown scene).
    const std::optional<std::string>& fatalError() const { return fatal_; }
    void fail(std::string message);

    // --- scenes ---------------------------------------------------------------------------
    // Opens the first scene of the scene list, or the named one after the services the first
    // scene would have created (the scene list's "services" part).
    bool start(const std::string& sceneName = {});
    // Replaces the scene at the end of this frame.
    void loadScene(const std::string& name);
    // Loads in the background: done after at least one frame, swapped at a frame boundary.
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    std::shared_ptr<SceneLoad> loadSceneAsync(int sceneListIndex);
    const std::string& currentSceneName() const;
    // A scene load was asked for and has not swapped the scene yet: the scene's objects go at
    // a coming frame boundary.
    bool sceneLoadPending() const;
    // The scene of the load the next swap makes (the first asked for); empty with none pending.
    const std::string& pendingSceneName() const;
    const std::vector<std::string>& sceneList() const;
    // Reads and builds a scene file now, replacing the current scene (tests and tools).
    bool loadSceneNow(const std::string& name);
    // Builds scene data; `origins` tells where the objects that includes brought in were
    // written, for messages.
    bool loadSceneData(const std::string& name, const Data& data, const std::string& source,
                       const SceneOrigins* origins = nullptr);

    // --- objects --------------------------------------------------------------------------
    GameObject& createObject(const std::string& name, Transform* parent = nullptr);
    // The first shown object of that name, or nullptr.
    GameObject* find(const std::string& name) const;
    // Copies a template (with its components and children) under a parent.
    GameObject& instantiate(GameObject& original, Transform* parent,
                            bool worldPositionStays = true);
    // Destroyed at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    void destroyAfter(GameObject& object, double scaledSeconds);
    // The object's root survives later scene loads.
    void dontDestroyOnLoad(GameObject& object);
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return objects_.roots(); }
    // Every object, depth first in sibling order (scene roots, then surviving roots).
    void forEachObject(const std::function<void(GameObject&)>& fn) const;
    // Objects kept aside as templates by the scene data; not part of the scene.
    GameObject* sceneTemplate(const std::string& name) const;

    // --- screen and UI --------------------------------------------------------------------
    int screenWidth() const { return options_.screenWidth; }
    int screenHeight() const { return options_.screenHeight; }
    // Screen and world points convert with a ScreenView (host/components/ScreenView.h).
    const Overlay& lastOverlay() const;

    // --- services -------------------------------------------------------------------------
    Log& log() { return log_; }
    const Log& log() const { return log_; }
    // The runner's own diagnostics (standard error), never the debug log.
    Log& diagnostics() { return diagnostics_; }
    Input& input() { return input_; }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    // Writes the settings changed since the last write to the data folder now instead of at the
    // end of the frame (step 12), for a change that must be on disk before what follows it in
    // the frame, should the app be killed in between. Nothing is written when nothing changed.
    void flushSettings();
    Tweens& tweens() { return tweens_; }
    Random& random() { return random_; }
    const std::filesystem::path& dataDir() const { return options_.dataDir; }
    DataFolder& dataFolder();
    bool developerMode() const { return options_.developerMode; }
    // The device's local date and time. It starts from the system clock, or from the date and
    // time set here, and advances with the frame loop's real time.
    DateTime now() const;
    void setClockStart(DateTime localStart);
    const std::filesystem::path& assetsDir() const { return options_.assetsDir; }
    // The component classes, scene reader and host systems the engine was built from.
    const EngineParts& registry() const { return parts_; }

    AdService* ads() const { return devices_.ads; }
    AdvertisingIdService* advertisingId() const { return devices_.advertisingId; }
    AnalyticsClient* analytics() const { return devices_.analytics; }
    Reachability reachability() const { return reachability_; }
    void setReachability(Reachability r) { reachability_ = r; }
    // Hands the address to the device's URL opener, which decides whether to open it.
    void openUrl(const std::string& url);
    // Every address the logic asked to open, in order, opened or refused.
    const std::vector<std::string>& openedUrls() const;
    UrlOpener* urlOpener() const { return devices_.urlOpener; }
    // Called at every frame boundary with the real time; services deliver callbacks from here.
    void addFrameBoundaryHook(std::function<void(double realTime)> hook);

    // Sound clip lengths in seconds, from the clip descriptions of the assets.
    std::optional<double> clipLength(const std::string& clip) const;
    void setClipLength(const std::string& clip, double seconds);

    // --- state dumps ----------------------------------------------------------------------
    Data dumpScene() const;
    Data dumpObject(const GameObject& object) const;

    // --- the host's own parts (for objects, components and host systems) --------------------
    ObjectTree& objects() { return objects_; }
    const ObjectTree& objects() const { return objects_; }
    const AssetCatalogue& catalogue() const;

private:
    // What callers never reach inline: the asset lists, scene loads, the data folder and the
    // settings file, the host systems, the overlay, the clock's start, the frame-boundary hooks.
    struct Internals;

    void runFrame(double realSeconds);
    // The frame's components and, among them, those each moment still calls, in tree order.
    void refreshFrameLists();
    void refreshTimed();
    // Calls op for each of the frame's components with timed work, in tree order, including one
    // that gets some while the pass runs (after the one the pass is at).
    template <class Op>
    void forEachTimed(Op op);

    EngineOptions options_;
    const EngineParts& parts_;
    DeviceServices devices_;
    Log ownLog_;
    Log ownDiagnostics_;
    Log& log_;
    Log& diagnostics_;
    GameTime time_;
    Input input_;
    Settings settings_;
    Tweens tweens_;
    Random random_;
    std::optional<std::string> fatal_;
    // Real time is the fixed frames' count times the fixed step (exact on the virtual clock)
    // plus the seconds of frames of measured length.
    std::uint64_t fixedFrames_ = 0;
    double measuredSeconds_ = 0;

    ObjectTree objects_{*this};
    std::unique_ptr<Internals> in_;
    // The components of shown objects as the frame starts (kept while the tree stays the same),
    // and those of them that have not started, that have a frame moment, that animate and that
    // draw on the overlay.
    std::vector<Component*> all_;
    std::vector<Component*> starting_;
    std::vector<Component*> updating_;
    std::vector<Component*> animating_;
    std::vector<Component*> overlaying_;
    std::vector<Component*> timed_;  // those with sequences, delayed calls or ended sequences
    std::uint64_t listsStructure_ = 0;
    std::uint64_t listsLearned_ = 0;
    std::uint64_t timedAt_ = 0;
    Reachability reachability_ = Reachability::ViaLocalAreaNetwork;
    bool quitting_ = false;
};

}  // namespace mb
