/*
 * Lets scene data bind operations to pointer events. Each entry pairs one event kind with a list
 * of calls. pointerEvents() tells UiRouter which kinds the entries cover, so a component with only
 * a drag entry does not make its object a click handler; the on... overrides then hand their own
 * kind to fire().
 */
#pragma once

#include <span>
#include <vector>

#include "host/scene/EnumField.h"

namespace mb {

// Each kind is the bit of the pointer events it takes.
enum class PointerEventKind : unsigned {
    // The values are the kPointer bits themselves, so pointerEvents() can combine them with a
    // plain cast and OR.
    Down = kPointerDown,
    Up = kPointerUp,
    Enter = kPointerEnter,
    Exit = kPointerExit,
    Drag = kPointerDrag,
    Click = kPointerClick,
};
inline std::span<const EnumName<PointerEventKind>> enumNames(PointerEventKind) {
    // Static storage keeps the returned span valid after the function returns.
    static constexpr EnumName<PointerEventKind> names[] = {
        {PointerEventKind::Down, "down"},   {PointerEventKind::Up, "up"},
        {PointerEventKind::Enter, "enter"}, {PointerEventKind::Exit, "exit"},
        {PointerEventKind::Drag, "drag"},   {PointerEventKind::Click, "click"}};
    return names;
}

struct PointerTriggerEntry {
    PointerEventKind event = PointerEventKind::Click;
    std::vector<Binding> calls;
    static void describe(RecordBuilder<PointerTriggerEntry>& r) {
        r.required("event", &PointerTriggerEntry::event)
            .field("calls", &PointerTriggerEntry::calls);
    }
};

// Forwards pointer events on its UI object to operations bound in the scene data.
class PointerTrigger : public Component {
public:
    static void describe(ClassBuilder<PointerTrigger>& c) {
        c.field("entries", &PointerTrigger::entries);
    }
    std::vector<PointerTriggerEntry> entries;

    // Computed from entries at each call, so a changed list counts from the router's next query.
    unsigned pointerEvents() const override;
    void onPointerDown(const PointerEvent&) override { fire(PointerEventKind::Down); }
    void onPointerUp(const PointerEvent&) override { fire(PointerEventKind::Up); }
    void onPointerEnter(const PointerEvent&) override { fire(PointerEventKind::Enter); }
    void onPointerExit(const PointerEvent&) override { fire(PointerEventKind::Exit); }
    void onPointerDrag(const PointerEvent&) override { fire(PointerEventKind::Drag); }
    void onPointerClick(const PointerEvent&) override { fire(PointerEventKind::Click); }

private:
    void fire(PointerEventKind event) const;
};

}  // namespace mb
