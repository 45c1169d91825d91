#pragma once

#include <set>
#include <string>

#include "host/core/Math.h"

namespace mb {

// Input as the logic reads it during a frame. A backend feeds the raw state (pointer down and
// position, extra fingers, keys) before each frame; the frame loop latches it.
class Input {
public:
    // Raw state from the backend, for the next frame.
    void setPointer(bool down, Vec2 screenPosition);
    void setExtraTouches(int fingers) { extraTouches_ = fingers < 0 ? 0 : fingers; }
    void pressKey(const std::string& key) { pendingKeys_.insert(key); }

    // Called by the frame loop at the start of a frame.
    void beginFrame();

    bool pointerPressed() const { return pressed_; }  // went down this frame
    bool pointerHeld() const { return down_; }
    bool pointerReleased() const { return released_; }  // went up this frame
    Vec2 pointerPosition() const { return position_; }
    Vec2 pointerDelta() const { return delta_; }
    int touchCount() const { return down_ ? 1 + extraTouches_ : 0; }
    bool keyPressed(const std::string& key) const { return keys_.count(key) > 0; }

private:
    bool rawDown_ = false;
    Vec2 rawPosition_;
    int extraTouches_ = 0;
    std::set<std::string> pendingKeys_;

    bool down_ = false;
    bool pressed_ = false;
    bool released_ = false;
    Vec2 position_;
    Vec2 delta_;
    std::set<std::string> keys_;
};

}  // namespace mb
