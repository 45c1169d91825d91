#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "host/core/FrameSystem.h"
#include "host/core/Math.h"

namespace mb {

class Engine;

// What hit boxes take part in: a press taps the topmost enabled hit box under the pointer (after
// the UI has had the press), and trigger volumes report hit boxes of other objects that came to
// overlap them (after tweens have moved things). UI hit boxes are measured in screen pixels and
// meet only UI volumes; world ones in world units.
class HitBoxEvents : public FrameSystem {
public:
    explicit HitBoxEvents(Engine& engine) : engine_(engine) {}
    void afterInput() override;
    void afterTweens() override;
    void sceneStarting() override { contacts_.clear(); }

private:
    void tap(Vec2 screen);

    Engine& engine_;
    // The (volume object, hit-box object) pairs that overlapped at the last check.
    std::set<std::pair<std::uint64_t, std::uint64_t>> contacts_;
};

}  // namespace mb
