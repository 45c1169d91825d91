#pragma once

#include <set>
#include <string>

#include "host/core/Math.h"
#include "host/core/Ref.h"

namespace mb {

class GameObject;

// Input as the logic reads it during a frame. A backend feeds the raw state (pointer down and
// position, extra fingers, keys) before each frame; the frame loop latches it.
class Input {
public:
    // Raw state from the backend, for the next frame.
    void setPointer(bool down, Vec2 screenPosition);
    void setExtraTouches(int fingers) { extraTouches_ = fingers < 0 ? 0 : fingers; }
    void pressKey(const std::string& key) { pendingKeys_.insert(key); }
    // A key pressed that stays down until released (a backend with key-up events, a script).
    void keyDown(const std::string& key) {
        pendingKeys_.insert(key);
        rawHeldKeys_.insert(key);
    }
    void releaseKey(const std::string& key) { rawHeldKeys_.erase(key); }
    // Every held key let go at once: the window lost the keyboard, so no key-up would come.
    void releaseAllKeys() { rawHeldKeys_.clear(); }

    // Called by the frame loop at the start of a frame.
    void beginFrame();

    bool pointerPressed() const { return pressed_; }  // went down this frame
    bool pointerHeld() const { return down_; }
    bool pointerReleased() const { return released_; }  // went up this frame
    Vec2 pointerPosition() const { return position_; }
    Vec2 pointerDelta() const { return delta_; }
    int touchCount() const { return down_ ? 1 + extraTouches_ : 0; }
    bool keyPressed(const std::string& key) const { return keys_.count(key) > 0; }
    const std::set<std::string>& keysPressed() const { return keys_; }  // went down this frame
    const std::set<std::string>& keysHeld() const { return heldKeys_; }

    // Which object the UI routing gave this frame's press to (empty when no control took it, or
    // before the routing has run). Logic that answers presses nothing else takes reads it.
    void setPressTarget(Ref<GameObject> target) { pressTarget_ = std::move(target); }
    GameObject* pressTarget() const { return pressTarget_.get(); }

private:
    bool rawDown_ = false;
    Vec2 rawPosition_;
    int extraTouches_ = 0;
    std::set<std::string> pendingKeys_;
    std::set<std::string> rawHeldKeys_;

    bool down_ = false;
    bool pressed_ = false;
    bool released_ = false;
    Vec2 position_;
    Vec2 delta_;
    std::set<std::string> keys_;
    std::set<std::string> heldKeys_;
    Ref<GameObject> pressTarget_;
};

}  // namespace mb
