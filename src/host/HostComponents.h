#pragma once

#include "host/Reflect.h"

namespace mb {

// Registers the engine's own component classes (animation, sound, particles, UI, camera, hit
// boxes) under the names the scene data uses.
void registerHostComponents(ComponentRegistry& registry);

}  // namespace mb
