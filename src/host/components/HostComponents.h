#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// Registers the engine's own component classes (animation, sound, particles, UI, camera, hit
// boxes) under the names the scene data uses.
void registerHostComponents(ComponentRegistry& registry);

}  // namespace mb
