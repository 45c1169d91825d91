#include "host/components/PointerTrigger.h"

namespace mb {

namespace {
unsigned maskOf(const std::string& e) {
    if (e == "down") return kPointerDown;
    if (e == "up") return kPointerUp;
    if (e == "enter") return kPointerEnter;
    if (e == "exit") return kPointerExit;
    if (e == "drag") return kPointerDrag;
    if (e == "click") return kPointerClick;
    return kPointerNone;
}
}  // namespace

unsigned PointerTrigger::pointerEvents() const {
    unsigned mask = kPointerNone;
    for (const auto& e : entries) mask |= maskOf(e.event);
    return mask;
}

void PointerTrigger::fire(const std::string& event) const {
    const std::vector<PointerTriggerEntry> copy = entries;
    for (const auto& e : copy)
        if (e.event == event)
            for (const Binding& b : e.calls) b.invoke();
}

std::string PointerTrigger::validate() const {
    for (const auto& e : entries)
        if (maskOf(e.event) == kPointerNone)
            return "entries: unknown event \"" + e.event +
                   "\" (down, up, enter, exit, drag or click)";
    return {};
}

}  // namespace mb
