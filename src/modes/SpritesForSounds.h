#pragma once

#include <vector>

#include "host/scene/Reflect.h"

namespace mb {

// The sound-button pictures of one mode; entry j belongs to sound button j.
struct SpritesForSounds {
    std::vector<Sprite> sprites;
    static void describe(RecordBuilder<SpritesForSounds>& r) {
        r.field("sprites", &SpritesForSounds::sprites);
    }
};

}  // namespace mb
