#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// Registers every game component class under the name the scene data uses.
void registerGameComponents(ComponentRegistry& registry);

}  // namespace mb
