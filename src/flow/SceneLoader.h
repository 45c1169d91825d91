#pragma once

#include <memory>
#include <string>

#include "host/core/Engine.h"
#include "host/scene/Reflect.h"

namespace mb {

// Loads a scene in the background and waits, frame by frame, until the load is done.
class SceneLoader : public Component {
public:
    static void describe(ClassBuilder<SceneLoader>& c);

    static inline Ref<SceneLoader> instance;

    void LoadScene(std::string sceneName);
    void LoadScene(int sceneIndex);
    void LoadSceneNoWait(std::string sceneName);

    void awake() override;

private:
    Sequence LoadSequence(std::shared_ptr<SceneLoad> load);
};

}  // namespace mb
