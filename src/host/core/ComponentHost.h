#pragma once

#include "host/core/Component.h"

namespace mb {

// The engine's side of a component: the state and moments that the object tree and the frame
// loop drive. Game code has no use for it.
class ComponentHost {
public:
    static void attach(Component& c, GameObject& object, const ClassInfo* info) {
        c.object_ = &object;
        c.classInfo_ = info;
    }

    static bool attached(const Component& c) { return c.object_ != nullptr; }
    static bool awakened(const Component& c) { return c.awakened_; }
    // The created moment, once.
    static void awaken(Component& c) {
        if (c.awakened_) return;
        c.awakened_ = true;
        c.awake();
    }
    // The moments of an object that is shown now: created (once), then enabled if it is.
    static void show(Component& c) {
        awaken(c);
        if (c.enabled_ && c.object_->activeInHierarchy()) c.onEnable();
    }
    // The moments of an object that is hidden now: disabled, and its sequences stop for good.
    static void hide(Component& c) {
        if (c.awakened_ && c.enabled_) c.onDisable();
        c.stopAllSequences();
    }
    // The moments of a component that goes away; shown says whether its object was shown.
    static void remove(Component& c, bool shown) {
        if (shown && c.awakened_ && c.enabled_) c.onDisable();
        c.stopAllSequences();
        if (c.awakened_) c.onDestroy();
    }
    // The enable or disable moment after setEnabled(), when the component is live.
    static void enabledChanged(Component& c) {
        if (!c.object_ || !c.object_->activeInHierarchy() || !c.awakened_) return;
        if (c.enabled_)
            c.onEnable();
        else
            c.onDisable();
    }
    // False when the component was already on its way out.
    static bool markDestroyed(Component& c) {
        if (c.destroyPending_) return false;
        c.destroyPending_ = true;
        return true;
    }

    static bool started(const Component& c) { return c.started_; }
    static void startIfDue(Component& c) {
        if (c.started_ || !c.isActiveAndEnabled()) return;
        c.started_ = true;
        c.start();
    }
    static void updateIfLive(Component& c) {
        if (c.started_ && c.isActiveAndEnabled()) c.update();
    }
    // Which moments the frame loop still calls: those the class overrides, as far as it knows.
    static bool mayUpdate(const Component& c) { return !c.noUpdate_; }
    static bool mayAnimate(const Component& c) { return !c.noAnimate_; }
    static bool mayDrawOverlay(const Component& c) { return !c.noOverlay_; }
    // Whether the timed moments below have anything to do for it; the frame loop keeps the
    // components that do in a list of their own, marked timed.
    static bool hasTimedWork(const Component& c) {
        return !c.sequences_.empty() || !c.delayed_.empty() || c.anyOver_;
    }
    static void setTimed(Component& c, bool timed) { c.timed_ = timed; }
    static std::uint32_t frameIndex(const Component& c) { return c.frameIndex_; }
    static void setFrameIndex(Component& c, std::uint32_t index) { c.frameIndex_ = index; }
    // The timed moments do nothing to a component with no sequences, delayed calls or ended
    // sequences; these skip the call.
    static void runSequences(Component& c) {
        if (!c.sequences_.empty()) c.runSequences();
        if (!c.delayed_.empty()) c.runDelayed();
    }
    static void runEndOfFrame(Component& c) {
        if (!c.sequences_.empty()) c.runEndOfFrame();
    }
    static void reapSequences(Component& c) {
        if (c.anyOver_) c.reapSequences();
    }
};

}  // namespace mb
