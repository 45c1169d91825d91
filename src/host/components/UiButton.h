#pragma once

#include <vector>

#include "host/scene/Reflect.h"

namespace mb {

// A UI button: a click (press and release on it) calls its bindings while it is interactable.
// A disabled button takes no pointer events at all.
class UiButton : public Component {
public:
    static void describe(ClassBuilder<UiButton>& c) {
        c.field("interactable", &UiButton::interactable).field("onClick", &UiButton::onClick);
    }
    bool interactable = true;
    std::vector<Binding> onClick;
    int clicks() const { return clicks_; }

    unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void onPointerClick(const PointerEvent&) override {
        if (!interactable) return;
        ++clicks_;
        // A binding may change the list (a scene change destroys nothing before the frame ends,
        // but a binding could clear it); call a copy.
        const std::vector<Binding> bindings = onClick;
        for (const Binding& b : bindings) b.invoke();
    }
    void dumpState(Data& state) const override { state.set("clicks", clicks_); }

private:
    int clicks_ = 0;
};

}  // namespace mb
