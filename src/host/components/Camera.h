#pragma once

#include "host/core/KindLists.h"
#include "host/scene/Reflect.h"

namespace mb {

// An orthographic camera looking along +z; orthographicSize is half the visible height in world
// units. The main camera is the one on an object tagged "MainCamera", else the first one.
class Camera : public Component {
public:
    static void describe(ClassBuilder<Camera>& c) {
        c.field("orthographicSize", &Camera::orthographicSize);
    }
    void joinKindLists(KindLists& kinds) override { kinds.join(*this); }
    float orthographicSize = 5;
};

}  // namespace mb
