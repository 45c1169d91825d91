/*
 * Replaces the current scene, at once or from a queue that processDue() works through by at most
 * one load per call. Each load ends in buildAndSwap(), which collects the new objects apart from
 * the tree and calls swap() only when the build succeeded. A failed load therefore reports through
 * the engine and never reaches the removal of the old scene.
 */
#include "host/core/SceneLoads.h"

#include "host/core/AssetCatalogue.h"
#include "host/core/Engine.h"

namespace mb {

template <class Build>
bool SceneLoads::buildAndSwap(const std::string& name, Build&& build) {
    const SceneReader* read = engine_.registry().sceneReader();
    if (!read) {
        engine_.fail("scene \"" + name + "\": the engine was built without a scene reader");
        return false;
    }
    SceneObjects scene;
    std::string error;
    // The earlier value is put back instead of false, so a build inside another construction does
    // not end the outer one. That happens before the result is checked, so a failed build restores
    // it too, and before swap() awakes the objects.
    const bool wasConstructing = engine_.objects().setConstructing(true);
    const bool ok = build(*read, scene, error);
    engine_.objects().setConstructing(wasConstructing);
    if (!ok) {
        engine_.fail(error);
        return false;
    }
    swap(name, std::move(scene));
    return true;
}

bool SceneLoads::start(const std::string& sceneName) {
    const AssetCatalogue& catalogue = engine_.catalogue();
    const std::string listFile = catalogue.sceneListFile().string();
    if (catalogue.sceneList().empty()) {
        engine_.fail(listFile + ": no scenes listed");
        return false;
    }
    const std::string& first = catalogue.sceneList().front();
    // With the list A, B: "" and "A" load A directly, "B" goes through the services part first,
    // and an unlisted "C" is loaded directly without it.
    if (sceneName.empty() || sceneName == first || !catalogue.listed(sceneName))
        return loadNow(sceneName.empty() ? first : sceneName);
    // The services come up as at launch: while the first scene is the current one.
    if (const std::string& part = catalogue.servicesPart(); !part.empty()) {
        const bool built = buildAndSwap(
            first, [&](const SceneReader& read, SceneObjects& out, std::string& error) {
                return read.buildPart(engine_, catalogue.scenesDir(), part, "services", listFile,
                                      out, error);
            });
        if (!built) return false;
    }
    return loadNow(sceneName);
}

// Due in the current frame, so a processDue() later in this same frame can take it. Nobody
// receives the handle; it exists so that processDue() can set its flag without a null check.
void SceneLoads::loadAtFrameEnd(const std::string& name) {
    pending_.push_back(
        {name, engine_.time().frame, std::make_shared<SceneLoad>(SceneLoad{name, false})});
}

std::shared_ptr<SceneLoad> SceneLoads::loadInBackground(const std::string& name) {
    auto handle = std::make_shared<SceneLoad>(SceneLoad{name, false});
    // Asked for in frame 10, it is due from frame 11 on.
    pending_.push_back({name, engine_.time().frame + 1, handle});
    return handle;
}

std::shared_ptr<SceneLoad> SceneLoads::loadInBackground(int index) {
    const std::vector<std::string>& list = engine_.catalogue().sceneList();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        engine_.fail("scene list position " + std::to_string(index) +
                     " is not in the scene list (" + std::to_string(list.size()) + " scenes)");
        // The caller gets a handle it can read, not null, but its done flag stays false.
        return std::make_shared<SceneLoad>();
    }
    return loadInBackground(list[static_cast<std::size_t>(index)]);
}

void SceneLoads::processDue() {
    // Only the front is tested, so a frame-end load queued behind a background load waits for that
    // one, even if its own frame has come.
    if (pending_.empty() || engine_.time().frame < pending_.front().dueAfterFrame) return;
    // Taken out of the queue before loading, because components awaking in the swap may ask for
    // another load and so change pending_.
    Pending load = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (loadNow(load.name)) load.handle->done = true;
}

bool SceneLoads::loadNow(const std::string& name) {
    std::string error;
    const auto file = engine_.catalogue().sceneFile(name, error);
    if (!file) {
        engine_.fail(error);
        return false;
    }
    return buildAndSwap(name, [&](const SceneReader& read, SceneObjects& out, std::string& e) {
        return read.buildFile(engine_, *file, out, e);
    });
}

bool SceneLoads::loadData(const std::string& name, const Data& data, const std::string& source,
                          const SceneOrigins* origins) {
    return buildAndSwap(name, [&](const SceneReader& read, SceneObjects& out, std::string& e) {
        return read.build(engine_, data, source, origins, out, e);
    });
}

void SceneLoads::swap(const std::string& name, SceneObjects scene) {
    // The old scene goes first, so that the new scene's components find stale slots empty.
    ObjectTree& tree = engine_.objects();
    tree.removeScene();
    engine_.tweens().killAll();
    // Set before anything awakes, so that a component asking for the current scene gets the new
    // name.
    current_ = name;
    // addScene() takes the vector by move, so a copy is kept for the awake loop; it also holds
    // each root alive if an earlier one's awakening removes it.
    const std::vector<std::shared_ptr<GameObject>> roots = scene.roots;
    tree.addScene(std::move(scene.roots), std::move(scene.templates));
    for (const auto& system : systems_) system->sceneStarting();
    for (const auto& r : roots) tree.awakeTree(*r);
}

}  // namespace mb
