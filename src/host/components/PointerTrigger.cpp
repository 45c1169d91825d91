#include "host/components/PointerTrigger.h"

namespace mb {

namespace {
unsigned maskOf(PointerEventKind e) {
    switch (e) {
        case PointerEventKind::Down:
            return kPointerDown;
        case PointerEventKind::Up:
            return kPointerUp;
        case PointerEventKind::Enter:
            return kPointerEnter;
        case PointerEventKind::Exit:
            return kPointerExit;
        case PointerEventKind::Drag:
            return kPointerDrag;
        case PointerEventKind::Click:
            return kPointerClick;
    }
    return kPointerNone;
}
}  // namespace

unsigned PointerTrigger::pointerEvents() const {
    unsigned mask = kPointerNone;
    for (const auto& e : entries) mask |= maskOf(e.event);
    return mask;
}

void PointerTrigger::fire(PointerEventKind event) const {
    const std::vector<PointerTriggerEntry> copy = entries;
    for (const auto& e : copy)
        if (e.event == event)
            for (const Binding& b : e.calls) b.invoke();
}

}  // namespace mb
