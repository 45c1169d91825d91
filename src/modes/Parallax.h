#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// A background layer that scrolls left without end: once it has moved the wrap distance since its
// last wrap, its first tile jumps behind its last one.
class Parallax : public Component {
public:
    static void describe(ClassBuilder<Parallax>& c);

    static constexpr float kWrapDistance = 21;

    float speed = 0;  // units per second; positive scrolls left

    void start() override;
    void update() override;
    void dumpState(Data& state) const override;

private:
    Vec3 savedVec;
};

}  // namespace mb
