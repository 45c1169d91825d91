#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// Removes its own object a fixed time after the object's first frame; the piano keys put one on
// every copy of their effect.
class Destroyer : public Component {
public:
    static void describe(ClassBuilder<Destroyer>&) {}

    static constexpr double kLifeSeconds = 2.0;

    void start() override;
};

}  // namespace mb
