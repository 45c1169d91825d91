#pragma once

#include <string>
#include <vector>

#include "host/scene/Reflect.h"

namespace mb {

struct PointerTriggerEntry {
    std::string event;  // "down", "up", "enter", "exit", "drag" or "click"
    std::vector<Binding> calls;
    static void describe(RecordBuilder<PointerTriggerEntry>& r) {
        r.field("event", &PointerTriggerEntry::event).field("calls", &PointerTriggerEntry::calls);
    }
};

// Forwards pointer events on its UI object to operations bound in the scene data.
class PointerTrigger : public Component {
public:
    static void describe(ClassBuilder<PointerTrigger>& c) {
        c.field("entries", &PointerTrigger::entries);
    }
    std::vector<PointerTriggerEntry> entries;

    unsigned pointerEvents() const override;
    void onPointerDown(const PointerEvent&) override { fire("down"); }
    void onPointerUp(const PointerEvent&) override { fire("up"); }
    void onPointerEnter(const PointerEvent&) override { fire("enter"); }
    void onPointerExit(const PointerEvent&) override { fire("exit"); }
    void onPointerDrag(const PointerEvent&) override { fire("drag"); }
    void onPointerClick(const PointerEvent&) override { fire("click"); }
    std::string validate() const override;

private:
    void fire(const std::string& event) const;
};

}  // namespace mb
