#pragma once

#include "host/core/FrameSystem.h"

namespace mb {

class Engine;

// Places every top-level screen-space canvas over the screen (see Canvas), before each frame's
// moments and as a scene starts. Hidden canvases too, so that they are in place when they are
// shown.
class CanvasLayout : public FrameSystem {
public:
    explicit CanvasLayout(Engine& engine) : engine_(engine) {}
    void afterInput() override { layOut(); }
    void sceneStarting() override { layOut(); }

private:
    void layOut();

    Engine& engine_;
};

}  // namespace mb
