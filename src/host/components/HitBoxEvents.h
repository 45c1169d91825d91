#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "host/components/HitBox.h"
#include "host/core/FrameSystem.h"
#include "host/core/Math.h"

namespace mb {

class Canvas;
class Engine;
class GameObject;

// What hit boxes take part in: a press taps the topmost enabled hit box under the pointer (after
// the UI has had the press), and trigger volumes report hit boxes of other objects that came to
// overlap them (after tweens have moved things). Hit boxes under a screen-space canvas are measured
// in screen pixels and meet only volumes of that space; the others in world units.
class HitBoxEvents : public FrameSystem {
public:
    explicit HitBoxEvents(Engine& engine) : engine_(engine) {}
    void afterInput() override;
    void afterTweens() override;
    void sceneStarting() override { contacts_.clear(); }

private:
    void tap(Vec2 screen);

    Engine& engine_;
    // The objects that hold canvases, with their first canvas; kept between frames for the buffer.
    std::vector<std::pair<const GameObject*, const Canvas*>> canvases_;
    // Whether a box lies on a canvas is asked only of boxes that overlap a trigger, once.
    struct Placed {
        HitBox* box;
        Box world;
        int ui = -1;  // unknown yet
    };
    std::vector<Placed> placed_;  // kept between frames for the buffer
    // The (volume object, hit-box object) pairs that overlapped at the last check.
    std::set<std::pair<std::uint64_t, std::uint64_t>> contacts_;
};

}  // namespace mb
