#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// A screen-space UI canvas. The engine places its object over the screen each frame: the
// object's world position is the screen centre in pixels and its scale is the scale factor, so
// the world coordinates of UI objects are screen pixels, and the canvas rectangle is the screen
// size divided by the scale factor.
class Canvas : public Component {
public:
    static void describe(ClassBuilder<Canvas>& c) {
        c.field("sortingOrder", &Canvas::sortingOrder).field("scaleFactor", &Canvas::scaleFactor);
    }
    int sortingOrder = 0;
    float scaleFactor = 1;
};

}  // namespace mb
