#pragma once

#include "host/base/Data.h"

namespace mb {

class Engine;
class GameObject;

// The recorded state of a scene, for the runner's dumps and the tests: the stored settings, what
// the ad service shows, and every object with its placement, components, configured fields and
// engine state.
class SceneDump {
public:
    static Data scene(const Engine& engine);
    static Data object(const GameObject& object);
};

}  // namespace mb
