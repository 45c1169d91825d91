#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// Registers the engine's own component classes (animation, sound, particles, UI, camera, hit
// boxes) under the names the scene data uses, and the frame-loop systems that drive them: canvas
// layout, pointer routing, hit-box taps and trigger contacts.
void registerHostComponents(ComponentRegistry& registry);

}  // namespace mb
