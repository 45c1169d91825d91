#pragma once

#include "host/core/KindLists.h"
#include "host/scene/Reflect.h"

namespace mb {

// A UI canvas. A screen-space canvas (the default) is placed over the screen by CanvasLayout each
// frame: its object's world position is the screen centre in pixels and its scale is the scale
// factor, so the world coordinates of its UI objects are screen pixels, and the canvas rectangle
// is the screen size divided by the scale factor. A world-space canvas stays where its transform
// puts it, so its UI objects live in world units and move, turn and scale with their parents;
// it is drawn in the world, beneath every screen-space canvas, and takes presses where it is
// drawn.
class Canvas : public Component {
public:
    static void describe(ClassBuilder<Canvas>& c) {
        c.field("sortingOrder", &Canvas::sortingOrder)
            .field("scaleFactor", &Canvas::scaleFactor)
            .field("worldSpace", &Canvas::worldSpace);
    }
    void joinKindLists(KindLists& kinds) override { kinds.join(*this); }
    int sortingOrder = 0;
    float scaleFactor = 1;
    bool worldSpace = false;
};

// The canvases on the object and above it: the nearest one (its sorting order counts) and the
// outermost one (its space counts: nested canvases follow it); both nullptr when there is none.
struct CanvasChain {
    const Canvas* nearest = nullptr;
    const Canvas* root = nullptr;
};
CanvasChain canvasesOf(const GameObject& o);

}  // namespace mb
