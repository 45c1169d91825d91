/*
 * Starts background scene loads and, except for LoadSceneNoWait, follows each with a sequence that
 * ends once the load is done.
 */
#include "flow/SceneLoader.h"

#include "host/core/SceneLoads.h"
#include "vocabulary/Instance.h"

namespace mb {

void SceneLoader::describe(ClassBuilder<SceneLoader>& c) {
    // LoadScene is overloaded, so each cast picks the member to register; a bare address would be
    // ambiguous.
    c.op("LoadScene", static_cast<void (SceneLoader::*)(std::string)>(&SceneLoader::LoadScene))
        .op("LoadScene", static_cast<void (SceneLoader::*)(int)>(&SceneLoader::LoadScene))
        .op("LoadSceneNoWait", &SceneLoader::LoadSceneNoWait);
}

void SceneLoader::awake() {
    if (!registerIfEmpty(instance, this)) engine().destroy(gameObject());
}

void SceneLoader::LoadScene(std::string sceneName) {
    startSequence(LoadSequence(engine().loadSceneAsync(sceneName)));
}

void SceneLoader::LoadScene(int sceneIndex) {
    startSequence(LoadSequence(engine().loadSceneAsync(sceneIndex)));
}

void SceneLoader::LoadSceneNoWait(std::string sceneName) {
    engine().loadSceneAsync(sceneName);
}

// The pointer is taken by value so that the sequence shares ownership of the load across frames.
Sequence SceneLoader::LoadSequence(std::shared_ptr<SceneLoad> load) {
    while (!load->done) co_await NextFrame{};
}

}  // namespace mb
