#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/Component.h"
#include "host/core/GameObject.h"
#include "host/core/GameTime.h"
#include "host/core/Input.h"
#include "host/core/Overlay.h"
#include "host/core/Tweens.h"
#include "host/save/DateTime.h"
#include "host/scene/Reflect.h"
#include "host/services/Data.h"
#include "host/services/DataFolder.h"
#include "host/services/Log.h"
#include "host/services/Random.h"
#include "host/services/Settings.h"

namespace mb {

class AdService;
class AdvertisingIdService;
class AnalyticsClient;
class Camera;
class Canvas;
class SceneOrigins;
class UrlOpener;

// The done flag of a background scene load.
struct SceneLoad {
    std::string sceneName;
    bool done = false;
};

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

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
// scenes, time, input and the services. One engine runs at a time; engine() reaches it.
class Engine {
public:
    Engine(EngineOptions options, const ComponentRegistry& registry);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- frame loop -----------------------------------------------------------------------
    // Runs one frame, in this order:
    //   1. time advances by one fixed step (scaled by the time scale);
    //   2. input is latched; canvases are laid out over the screen;
    //   3. pointer events go to UI objects (press, enter, leave, drag, release, click), then
    //      a press taps the topmost enabled hit box under the pointer;
    //   4. components not yet started get their start moment, then every shown, enabled
    //      component gets its frame moment;
    //   5. timed sequences and delayed calls whose wait is over resume;
    //   6. animation state machines, particle emitters and audio channels advance
    //      (animation events fire here);
    //   7. tweens advance;
    //   8. trigger volumes report hit boxes that entered them;
    //   9. the overlay is drawn;
    //  10. sequences waiting for the end of the frame resume;
    //  11. destroyed objects and components go away;
    //  12. a due scene load swaps the scene;
    //  13. frame-boundary services (ad callbacks and the like) deliver what is due.
    void step();
    // Runs one frame that lasted that many real seconds (a backend on the real clock); the
    // fixed step does not apply to it.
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
    const std::string& currentSceneName() const { return currentScene_; }
    const std::vector<std::string>& sceneList() const { return sceneList_; }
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
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    // Every object, depth first in sibling order (scene roots, then surviving roots).
    void forEachObject(const std::function<void(GameObject&)>& fn) const;
    // Objects kept aside as templates by the scene data; not part of the scene.
    GameObject* sceneTemplate(const std::string& name) const;

    // --- screen and UI --------------------------------------------------------------------
    int screenWidth() const { return options_.screenWidth; }
    int screenHeight() const { return options_.screenHeight; }
    Camera* mainCamera() const;
    // Screen (pixels, depth from the camera) to world, with the main camera.
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;
    const Overlay& lastOverlay() const { return overlay_; }

    // --- services -------------------------------------------------------------------------
    Log& log() { return log_; }
    // The runner's own diagnostics (standard error), never the debug log.
    Log& diagnostics() { return diagnostics_; }
    Input& input() { return input_; }
    Settings& settings() { return settings_; }
    Tweens& tweens() { return tweens_; }
    Random& random() { return random_; }
    const std::filesystem::path& dataDir() const { return options_.dataDir; }
    DataFolder& dataFolder() { return dataFolder_; }
    bool developerMode() const { return options_.developerMode; }
    // The device's local date and time. It starts from the system clock, or from the date and
    // time set here, and advances with the frame loop's real time.
    DateTime now() const;
    void setClockStart(DateTime localStart) { clockStart_ = localStart; }
    const std::filesystem::path& assetsDir() const { return options_.assetsDir; }
    const ComponentRegistry& registry() const { return registry_; }

    AdService* ads() const { return ads_; }
    void setAds(AdService* ads) { ads_ = ads; }
    AdvertisingIdService* advertisingId() const { return advertisingId_; }
    void setAdvertisingId(AdvertisingIdService* service) { advertisingId_ = service; }
    AnalyticsClient* analytics() const { return analytics_; }
    void setAnalytics(AnalyticsClient* analytics) { analytics_ = analytics; }
    Reachability reachability() const { return reachability_; }
    void setReachability(Reachability r) { reachability_ = r; }
    // Hands the address to the device's URL opener, which decides whether to open it.
    void openUrl(const std::string& url);
    // Every address the logic asked to open, in order, opened or refused.
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    UrlOpener* urlOpener() const { return urlOpener_; }
    void setUrlOpener(UrlOpener* opener) { urlOpener_ = opener; }
    const std::string& packageId() const { return packageId_; }
    void setPackageId(std::string id) { packageId_ = std::move(id); }
    // Called at every frame boundary with the real time; services deliver callbacks from here.
    void addFrameBoundaryHook(std::function<void(double realTime)> hook);

    // Sound clip lengths in seconds, from the clip descriptions of the assets.
    std::optional<double> clipLength(const std::string& clip) const;
    void setClipLength(const std::string& clip, double seconds) { clips_[clip] = seconds; }

    // --- state dumps ----------------------------------------------------------------------
    Data dumpScene() const;
    Data dumpObject(const GameObject& object) const;

    // Used by objects and components; not for game code.
    void attach(GameObject& object, Component& component);
    void activationChanged(GameObject& object, bool nowActive);
    void componentEnabledChanged(Component& component);
    std::uint64_t nextObjectId() { return ++lastObjectId_; }
    // Changes whenever an object is shown, hidden or moved in the hierarchy, so that objects can
    // keep their shown-in-hierarchy state between changes.
    std::uint64_t activationEpoch() const { return activationEpoch_; }
    void hierarchyChanged() { ++activationEpoch_; }

private:
    struct PendingLoad {
        std::string name;
        std::uint64_t dueAfterFrame;
        std::shared_ptr<SceneLoad> handle;
    };

    struct TimedDestroy {
        Ref<GameObject> object;
        double until;
        std::uint64_t frame;
    };
    friend class SceneBuilder;
    friend class Transform;

    std::shared_ptr<GameObject> cloneTree(
        const GameObject& from, Remap& remap,
        std::vector<std::pair<const Component*, Component*>>& pairs);
    void runFrame(double realSeconds);
    void collectComponents(std::vector<Component*>& out) const;
    void awakeTree(GameObject& object);
    void layoutCanvases();
    void dispatchPointer();
    void runStarts(const std::vector<Component*>& all);
    void runUpdates(const std::vector<Component*>& all);
    void runTriggers();
    void processDestroys();
    void processSceneLoads();
    void flushSettings();
    void loadSettings();
    void loadCatalogue();
    void swapScene(const std::string& name, std::vector<std::shared_ptr<GameObject>> newRoots,
                   std::vector<std::shared_ptr<GameObject>> templates);
    bool buildScene(const std::string& name);
    void removeObject(GameObject& object);
    GameObject* uiHit(Vec2 screen) const;
    const std::vector<GameObject*>& chainOf(GameObject* hit);
    void sendPointer(GameObject& object, unsigned kind, const PointerEvent& e);
    GameObject* handlerFor(const std::vector<GameObject*>& chain, unsigned kind) const;
    void tapHitBoxes(Vec2 screen);

    EngineOptions options_;
    const ComponentRegistry& registry_;
    GameTime time_;
    Input input_;
    Log log_;
    Log diagnostics_;
    Settings settings_;
    Tweens tweens_;
    Random random_;
    Overlay overlay_;
    DataFolder dataFolder_;
    std::optional<DateTime> clockStart_;
    std::chrono::system_clock::time_point systemStart_ = std::chrono::system_clock::now();
    std::optional<std::string> fatal_;
    // Real time is the fixed frames' count times the fixed step (exact on the virtual clock)
    // plus the seconds of frames of measured length.
    std::uint64_t fixedFrames_ = 0;
    double measuredSeconds_ = 0;

    std::vector<std::string> sceneList_;
    std::string servicesPart_;
    std::map<std::string, double> clips_;
    std::string currentScene_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    std::vector<std::shared_ptr<GameObject>> templates_;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<Component*> all_;  // the components of this frame, gathered once per frame
    bool constructing_ = false;
    std::vector<std::weak_ptr<Component>> destroyComponents_;
    std::uint64_t lastObjectId_ = 0;

    // The pointer as the UI saw it.
    std::vector<Ref<GameObject>> hovered_;
    std::vector<GameObject*> chain_;  // the object under the pointer and its ancestors
    Ref<GameObject> pressTarget_;
    Ref<GameObject> dragTarget_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> contacts_;
    // Components the frame loop looks for by kind, kept as they are attached.
    std::vector<std::weak_ptr<Component>> canvases_;
    std::vector<std::weak_ptr<Component>> triggers_;
    std::vector<std::weak_ptr<Component>> hitBoxes_;
    std::uint64_t activationEpoch_ = 1;

    AdService* ads_ = nullptr;
    AdvertisingIdService* advertisingId_ = nullptr;
    AnalyticsClient* analytics_ = nullptr;
    UrlOpener* urlOpener_ = nullptr;
    Reachability reachability_ = Reachability::ViaLocalAreaNetwork;
    std::vector<std::string> openedUrls_;
    std::string packageId_ = "com.musicbox.toddlers";
    std::vector<std::function<void(double)>> frameHooks_;
    bool quitting_ = false;
};

// The engine that is running.
Engine& engine();
bool hasEngine();

}  // namespace mb
