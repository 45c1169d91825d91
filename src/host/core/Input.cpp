/*
 * Latches raw pointer and key state once per frame, so logic reads steady values throughout it.
 */
#include "host/core/Input.h"

namespace mb {

void Input::setPointer(bool down, Vec2 screenPosition) {
    rawDown_ = down;
    rawPosition_ = screenPosition;
}

void Input::beginFrame() {
    // Both edges compare against last frame's down_, so they come before it is overwritten.
    pressed_ = rawDown_ && !down_;
    released_ = !rawDown_ && down_;
    delta_ = {rawPosition_.x - position_.x, rawPosition_.y - position_.y};
    if (pressed_) delta_ = {};
    down_ = rawDown_;
    position_ = rawPosition_;
    keys_ = std::move(pendingKeys_);
    pendingKeys_.clear();
    heldKeys_ = rawHeldKeys_;
    pressTarget_ = {};
}

}  // namespace mb
