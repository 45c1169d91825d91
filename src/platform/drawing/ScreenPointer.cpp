/*
 * Collects mouse and finger events between frames and has feed reduce them to one pointer. Events
 * only update the stored state; feed chooses a finger over the mouse, passes the result through
 * the interstitial's cover and clears the record of a new press.
 */
#include "platform/drawing/ScreenPointer.h"

#include "host/core/Engine.h"

namespace mb {

void ScreenPointer::mouseDown(Vec2 at) {
    mouseDown_ = true;
    mouse_ = at;
    quickTap_ = at;
    cover_.pressBegan(at);
}

void ScreenPointer::mouseUp(Vec2 at) {
    mouseDown_ = false;
    mouse_ = at;
}

void ScreenPointer::fingerDown(std::int64_t id, Vec2 at) {
    if (fingers_.empty()) primaryFinger_ = id;
    fingers_[id] = at;
    if (id == primaryFinger_) quickTap_ = at;
    cover_.pressBegan(at);
}

void ScreenPointer::fingerMoved(std::int64_t id, Vec2 at) {
    if (const auto it = fingers_.find(id); it != fingers_.end()) it->second = at;
}

void ScreenPointer::fingerUp(std::int64_t id, Vec2 at) {
    if (fingers_.erase(id) == 0) return;
    if (fingers_.empty()) mouse_ = at;
    // The smallest remaining id takes over, so primaryFinger_ names a finger in the map whenever
    // one is down; feed's lookup with at() depends on that.
    if (id == primaryFinger_ && !fingers_.empty()) primaryFinger_ = fingers_.begin()->first;
}

void ScreenPointer::fingersCancelled() {
    fingers_.clear();
}

void ScreenPointer::feed(Engine& engine, const Letterbox& box) {
    bool down = mouseDown_;
    Vec2 at = mouse_;
    int extra = 0;
    if (!fingers_.empty()) {
        down = true;
        at = fingers_.at(primaryFinger_);
        extra = static_cast<int>(fingers_.size()) - 1;
    }
    const bool pointerPressBegan = quickTap_.has_value();
    // A press that already ended is shown down for this one frame, where it began.
    if (!down && quickTap_) {
        down = true;
        at = *quickTap_;
    }
    quickTap_.reset();
    down = cover_.filter(engine.ads(), engine.screenWidth(), box, down, pointerPressBegan);
    engine.input().setPointer(down, box.toPointer(at));
    engine.input().setExtraTouches(down ? extra : 0);
}

}  // namespace mb
