/*
 * Runs the game one frame at a time over an object tree and holds the services around it. Each
 * step() sets the clock and passes control through input, component moments, timed work, tweens
 * and the overlay, then ends with removals, the settings write, scene loads and hooks. The
 * component lists that drive those passes are kept between frames and rebuilt only when a version
 * number of the tree has moved. Most other methods hand over to the object tree or to the
 * Internals. A recorded fatal error stops step() and start() from doing anything.
 */
#include "host/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "host/base/Data.h"
#include "host/base/DataFolder.h"
#include "host/base/SettingsFile.h"
#include "host/core/AssetCatalogue.h"
#include "host/core/ComponentHost.h"
#include "host/core/EngineParts.h"
#include "host/core/FrameSystem.h"
#include "host/core/Overlay.h"
#include "host/core/SceneDump.h"
#include "host/core/SceneLoads.h"
#include "host/ports/UrlOpener.h"
#include "host/save/DateTime.h"

namespace mb {

// Member order matters: settingsFile is built from dataFolder and loads from systems, so each must
// stay declared after what it takes.
struct Engine::Internals {
    Internals(Engine& engine, const EngineOptions& options, Settings& settings, Log& diagnostics)
        : overlay(options.screenWidth, options.screenHeight),
          dataFolder(options.dataDir),
          settingsFile(dataFolder, settings, diagnostics),
          loads(engine, systems) {}

    Overlay overlay;
    DataFolder dataFolder;
    SettingsFile settingsFile;
    AssetCatalogue catalogue;
    std::vector<std::unique_ptr<FrameSystem>> systems;
    SceneLoads loads;
    std::optional<DateTime> clockStart;
    // Read once at construction; now() adds the frames' real time to it, so the date stands still
    // between frames.
    std::chrono::system_clock::time_point systemStart = std::chrono::system_clock::now();
    std::vector<std::string> openedUrls;
    std::vector<std::function<void(double)>> frameHooks;
};

// The initialisers read options_, since the parameter has already been moved from. in_ is declared
// after the objects, settings and logs, so these exist when Internals receives the engine.
Engine::Engine(EngineOptions options, const EngineParts& parts, DeviceServices devices)
    : options_(std::move(options)),
      parts_(parts),
      devices_(devices),
      log_(devices.log ? *devices.log : ownLog_),
      diagnostics_(devices.diagnostics ? *devices.diagnostics : ownDiagnostics_),
      random_(options_.seed),
      in_(std::make_unique<Internals>(*this, options_, settings_, diagnostics_)) {
    // A failed load does not end construction: the message is kept as the fatal error and the
    // remaining setup still runs.
    if (auto problem = in_->catalogue.load(options_.assetsDir)) fail(*problem);
    if (!options_.dataDir.empty()) in_->dataFolder.removeLeftoverTemporaries();
    in_->settingsFile.load();
    // Made last, so each system is created with the catalogue and the settings already loaded.
    for (const auto& make : parts_.systems()) in_->systems.push_back(make(*this));
}

// Clears the objects by hand because in_ is declared after objects_ and would otherwise be
// destroyed first, leaving the components to go away without the internals.
Engine::~Engine() {
    in_->settingsFile.flush();
    objects_.clear();
}

void Engine::fail(std::string message) {
    // The first message wins; later ones are dropped, as they may only follow from it.
    if (!fatal_) fatal_ = std::move(message);
}

DateTime Engine::now() const {
    // Ten million ticks make a second, and adding 0.5 rounds to the nearest: 1/60 s is 166666.67
    // ticks and becomes 166667.
    if (in_->clockStart)
        return in_->clockStart->addTicks(static_cast<std::int64_t>(time_.realTime * 1e7 + 0.5));
    const auto elapsed = std::chrono::duration<double>(time_.realTime);
    return DateTime::fromSystemLocal(
        in_->systemStart +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed));
}

// --- frame loop -------------------------------------------------------------------------------

void Engine::step() {
    if (fatal_) return;
    ++fixedFrames_;
    runFrame(options_.fixedStep);
}

void Engine::step(double realSeconds) {
    if (fatal_) return;
    measuredSeconds_ += realSeconds;
    runFrame(realSeconds);
}

void Engine::runFrame(double realSeconds) {
    ++time_.frame;
    time_.realDeltaTime = realSeconds;
    // Computed afresh from the frame count, so rounding errors of the fixed step do not add up.
    // With a step of 1/60, 90 fixed frames and 0.25 measured seconds give 1.75.
    time_.realTime = static_cast<double>(fixedFrames_) * options_.fixedStep + measuredSeconds_;
    // With a time scale of 0 the scaled time stands still while real time goes on.
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.time += time_.deltaTime;

    input_.beginFrame();
    for (const auto& system : in_->systems) system->afterInput();

    // Comes after the input work so that tree changes made there count in this frame. The lists
    // then stay as they are: a component added by a start or update below gets its own in a later
    // frame.
    refreshFrameLists();
    // Started ones leave the list; one added later comes back with the next change to the tree.
    for (Component* c : starting_) ComponentHost::startIfDue(*c);
    std::erase_if(starting_, [](const Component* c) { return ComponentHost::started(*c); });
    for (Component* c : updating_) ComponentHost::updateIfLive(*c);

    forEachTimed(ComponentHost::runSequences);
    objects_.queueDueDestroys();
    forEachTimed(ComponentHost::reapSequences);

    // Unlike update and overlay, this does not ask for started: a component enabled during the
    // updates above can animate one frame before its start.
    for (Component* c : animating_)
        if (c->isActiveAndEnabled()) c->animate(time_);
    tweens_.update(time_.deltaTime);
    for (const auto& system : in_->systems) system->afterTweens();

    Overlay& overlay = in_->overlay;
    overlay = Overlay(options_.screenWidth, options_.screenHeight);
    for (Component* c : overlaying_)
        if (ComponentHost::started(*c) && c->isActiveAndEnabled()) c->onOverlay(overlay);

    forEachTimed(ComponentHost::runEndOfFrame);

    // Second pass of the frame, for sequences that ended since the first one.
    forEachTimed(ComponentHost::reapSequences);
    objects_.processDestroys();
    // Follows the destroys so that settings changed by them are written in this frame; changes
    // made by the scene swap or a hook wait for a later flush.
    in_->settingsFile.flush();
    in_->loads.processDue();
    for (const auto& hook : in_->frameHooks) hook(time_.realTime);
}

void Engine::refreshFrameLists() {
    const std::uint64_t structure = objects_.structureVersion();
    const std::uint64_t learned = objects_.learnedVersion();
    // A structure change fetches the components again; a learned change alone only sorts the same
    // ones into the lists anew.
    if (structure == listsStructure_ && learned == listsLearned_) return;
    // Nothing of the tree is freed without the structure version moving, so the kept pointers
    // stay valid until then.
    if (structure != listsStructure_) all_ = objects_.shownComponents();
    listsStructure_ = structure;
    listsLearned_ = learned;
    starting_.clear();
    updating_.clear();
    animating_.clear();
    overlaying_.clear();
    for (std::size_t i = 0; i < all_.size(); ++i) {
        Component* c = all_[i];
        // The index is the place in tree order, which forEachTimed() uses to find its place again.
        ComponentHost::setFrameIndex(*c, static_cast<std::uint32_t>(i));
        if (!ComponentHost::started(*c)) starting_.push_back(c);
        if (ComponentHost::mayUpdate(*c)) updating_.push_back(c);
        if (ComponentHost::mayAnimate(*c)) animating_.push_back(c);
        if (ComponentHost::mayDrawOverlay(*c)) overlaying_.push_back(c);
    }
    // Needed even when the timed version has not moved, since timed_ still holds pointers from the
    // previous all_.
    refreshTimed();
}

void Engine::refreshTimed() {
    timedAt_ = objects_.timedVersion();
    timed_.clear();
    for (Component* c : all_) {
        const bool timed = ComponentHost::hasTimedWork(*c);
        ComponentHost::setTimed(*c, timed);
        if (timed) timed_.push_back(c);
    }
}

template <class Op>
void Engine::forEachTimed(Op op) {
    if (timedAt_ != objects_.timedVersion()) refreshTimed();
    // Goes by index, not iterator, because op can lead to timed_ being rebuilt inside the loop.
    for (std::size_t i = 0; i < timed_.size(); ++i) {
        Component& c = *timed_[i];
        op(c);
        if (timedAt_ == objects_.timedVersion()) continue;
        // Another component got timed work: the pass goes on after this one in the new list.
        const std::uint32_t at = ComponentHost::frameIndex(c);
        refreshTimed();
        // Say the pass is at index 5 of 2, 5, 9 and 7 gets work: in 2, 5, 7, 9 the search finds
        // position 2, i becomes 1 and the loop's increment leads to 7. Had 3 got work instead, it
        // would wait for the next pass.
        const auto next = std::upper_bound(timed_.begin(), timed_.end(), at,
                                           [](std::uint32_t index, const Component* t) {
                                               return index < ComponentHost::frameIndex(*t);
                                           });
        // When next is the first entry, the subtraction wraps around and the loop's increment
        // brings i back to 0.
        i = static_cast<std::size_t>(next - timed_.begin()) - 1;
    }
}

void Engine::quit() {
    if (quitting_) return;
    // Set before the moments run, so a quit() called from within one returns at once.
    quitting_ = true;
    std::vector<Component*> all;
    objects_.collectComponents(all);
    for (Component* c : all)
        if (c->isActiveAndEnabled()) c->onApplicationQuit();
    in_->settingsFile.flush();
}

void Engine::flushSettings() {
    in_->settingsFile.flush();
}

void Engine::addFrameBoundaryHook(std::function<void(double)> hook) {
    in_->frameHooks.push_back(std::move(hook));
}

void Engine::openUrl(const std::string& url) {
    // Recorded before the opener is asked, so the list also holds addresses that were not opened.
    in_->openedUrls.push_back(url);
    if (devices_.urlOpener)
        devices_.urlOpener->open(url);
    else
        diagnostics_.write("no URL opener on this device; not opened: " + printable(url));
}

const std::vector<std::string>& Engine::openedUrls() const {
    return in_->openedUrls;
}

// The given time belongs to real time zero, not to this call: 12:00:00 set after 10 seconds of
// frames makes now() return 12:00:10.
void Engine::setClockStart(DateTime localStart) {
    in_->clockStart = localStart;
}

DataFolder& Engine::dataFolder() {
    return in_->dataFolder;
}

const Overlay& Engine::lastOverlay() const {
    return in_->overlay;
}

const AssetCatalogue& Engine::catalogue() const {
    return in_->catalogue;
}

std::optional<double> Engine::clipLength(const std::string& clip) const {
    return in_->catalogue.clipLength(clip);
}

void Engine::setClipLength(const std::string& clip, double seconds) {
    in_->catalogue.setClipLength(clip, seconds);
}

// --- scenes -----------------------------------------------------------------------------------

const std::string& Engine::currentSceneName() const {
    return in_->loads.currentScene();
}

const std::vector<std::string>& Engine::sceneList() const {
    return in_->catalogue.sceneList();
}

bool Engine::start(const std::string& sceneName) {
    if (fatal_) return false;
    return in_->loads.start(sceneName);
}

bool Engine::sceneLoadPending() const {
    return in_->loads.anyPending();
}

const std::string& Engine::pendingSceneName() const {
    return in_->loads.nextScene();
}

void Engine::loadScene(const std::string& name) {
    in_->loads.loadAtFrameEnd(name);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(const std::string& name) {
    return in_->loads.loadInBackground(name);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    return in_->loads.loadInBackground(index);
}

bool Engine::loadSceneNow(const std::string& name) {
    return in_->loads.loadNow(name);
}

bool Engine::loadSceneData(const std::string& name, const Data& data, const std::string& source,
                           const SceneOrigins* origins) {
    return in_->loads.loadData(name, data, source, origins);
}

// --- objects ----------------------------------------------------------------------------------

GameObject& Engine::createObject(const std::string& name, Transform* parent) {
    return objects_.create(name, parent);
}

GameObject* Engine::find(const std::string& name) const {
    return objects_.find(name);
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn) const {
    objects_.forEach(fn);
}

GameObject* Engine::sceneTemplate(const std::string& name) const {
    return objects_.findTemplate(name);
}

GameObject& Engine::instantiate(GameObject& original, Transform* parent, bool worldPositionStays) {
    return objects_.instantiate(original, parent, worldPositionStays);
}

// Removal waits for processDestroys() because the frame's lists may still point to the object's
// components.
void Engine::destroy(GameObject& object) {
    objects_.destroy(object);
}

void Engine::destroy(Component& component) {
    objects_.destroy(component);
}

void Engine::destroyAfter(GameObject& object, double scaledSeconds) {
    objects_.destroyAfter(object, scaledSeconds);
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    objects_.dontDestroyOnLoad(object);
}

// --- dumps ------------------------------------------------------------------------------------

Data Engine::dumpScene() const {
    return SceneDump::scene(*this);
}

Data Engine::dumpObject(const GameObject& object) const {
    return SceneDump::object(object);
}

}  // namespace mb
