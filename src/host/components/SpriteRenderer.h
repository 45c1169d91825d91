#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// Draws a sprite at its object's place in the world.
class SpriteRenderer : public Component {
public:
    static void describe(ClassBuilder<SpriteRenderer>& c) {
        c.field("sprite", &SpriteRenderer::sprite)
            .field("sortingOrder", &SpriteRenderer::sortingOrder);
    }
    Sprite sprite;
    int sortingOrder = 0;
};

}  // namespace mb
