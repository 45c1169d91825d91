#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "host/core/Math.h"
#include "platform/drawing/InterstitialCover.h"
#include "platform/drawing/Letterbox.h"

namespace mb {

class Engine;

// A window's or a page's mouse and fingers as the host's pointer: every finger a touch, the first
// one down the pointer (another one still down when it lifts), the mouse when no finger is down,
// and a tap that began and ended between two frames still pressing for one frame. Points are the
// drawn surface's pixels from the top left. The pointer rests where the last finger lifted, so
// that a finger's release lands on what it pressed.
class ScreenPointer {
public:
    void mouseDown(Vec2 at);
    void mouseMoved(Vec2 at) { mouse_ = at; }
    void mouseUp(Vec2 at);
    void fingerDown(std::int64_t id, Vec2 at);
    void fingerMoved(std::int64_t id, Vec2 at);
    void fingerUp(std::int64_t id, Vec2 at);
    // Every finger lifted at once (the browser took the touches away).
    void fingersCancelled();

    // Once a frame: hands the pointer to the host through the interstitial's cover.
    void feed(Engine& engine, const Letterbox& box);
    // A scripted run feeds its own pointer: presses seen meanwhile are not the cover's.
    void forgetPresses() { cover_.forgetPresses(); }

private:
    bool mouseDown_ = false;
    Vec2 mouse_;
    std::map<std::int64_t, Vec2> fingers_;
    std::int64_t primaryFinger_ = 0;
    std::optional<Vec2> quickTap_;
    InterstitialCover cover_;
};

}  // namespace mb
