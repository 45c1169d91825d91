#include "host/core/Engine.h"

#include "host/core/ComponentHost.h"
#include "host/core/SceneDump.h"
#include "host/ports/UrlOpener.h"

namespace mb {

Engine::Engine(EngineOptions options, const EngineParts& parts, DeviceServices devices)
    : options_(std::move(options)),
      parts_(parts),
      devices_(devices),
      log_(devices.log ? *devices.log : ownLog_),
      diagnostics_(devices.diagnostics ? *devices.diagnostics : ownDiagnostics_),
      random_(options_.seed),
      overlay_(options_.screenWidth, options_.screenHeight),
      dataFolder_(options_.dataDir) {
    if (auto problem = catalogue_.load(options_.assetsDir)) fail(*problem);
    if (!options_.dataDir.empty()) dataFolder_.removeLeftoverTemporaries();
    settingsFile_.load();
    for (const auto& make : parts_.systems()) systems_.push_back(make(*this));
}

Engine::~Engine() {
    settingsFile_.flush();
    objects_.clear();
}

void Engine::fail(std::string message) {
    if (!fatal_) fatal_ = std::move(message);
}

DateTime Engine::now() const {
    if (clockStart_)
        return clockStart_->addTicks(static_cast<std::int64_t>(time_.realTime * 1e7 + 0.5));
    const auto elapsed = std::chrono::duration<double>(time_.realTime);
    return DateTime::fromSystemLocal(
        systemStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed));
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
    time_.realTime = static_cast<double>(fixedFrames_) * options_.fixedStep + measuredSeconds_;
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.time += time_.deltaTime;

    input_.beginFrame();
    for (const auto& system : systems_) system->afterInput();

    objects_.collectComponents(all_);
    for (Component* c : all_) ComponentHost::startIfDue(*c);
    for (Component* c : all_) ComponentHost::updateIfLive(*c);

    for (Component* c : all_) ComponentHost::runSequences(*c);
    objects_.queueDueDestroys();
    for (Component* c : all_) ComponentHost::reapSequences(*c);

    for (Component* c : all_)
        if (c->isActiveAndEnabled()) c->animate(time_);
    tweens_.update(time_.deltaTime);
    for (const auto& system : systems_) system->afterTweens();

    overlay_ = Overlay(options_.screenWidth, options_.screenHeight);
    for (Component* c : all_)
        if (ComponentHost::started(*c) && c->isActiveAndEnabled()) c->onOverlay(overlay_);

    for (Component* c : all_) ComponentHost::runEndOfFrame(*c);

    for (Component* c : all_) ComponentHost::reapSequences(*c);
    objects_.processDestroys();
    all_.clear();
    settingsFile_.flush();
    loads_.processDue();
    for (const auto& hook : frameHooks_) hook(time_.realTime);
}

void Engine::quit() {
    if (quitting_) return;
    quitting_ = true;
    std::vector<Component*> all;
    objects_.collectComponents(all);
    for (Component* c : all)
        if (c->isActiveAndEnabled()) c->onApplicationQuit();
    settingsFile_.flush();
}

void Engine::addFrameBoundaryHook(std::function<void(double)> hook) {
    frameHooks_.push_back(std::move(hook));
}

void Engine::openUrl(const std::string& url) {
    openedUrls_.push_back(url);
    if (devices_.urlOpener)
        devices_.urlOpener->open(url);
    else
        diagnostics_.write("no URL opener on this device; not opened: " + printable(url));
}

// --- scenes -----------------------------------------------------------------------------------

bool Engine::start(const std::string& sceneName) {
    if (fatal_) return false;
    return loads_.start(sceneName);
}

void Engine::loadScene(const std::string& name) {
    loads_.loadAtFrameEnd(name);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(const std::string& name) {
    return loads_.loadInBackground(name);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    return loads_.loadInBackground(index);
}

bool Engine::loadSceneNow(const std::string& name) {
    return loads_.loadNow(name);
}

bool Engine::loadSceneData(const std::string& name, const Data& data, const std::string& source,
                           const SceneOrigins* origins) {
    return loads_.loadData(name, data, source, origins);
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
