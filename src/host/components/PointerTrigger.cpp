/*
 * Folds the entries into an event mask and runs the bindings of those matching a fired event.
 */
#include "host/components/PointerTrigger.h"

namespace mb {

unsigned PointerTrigger::pointerEvents() const {
    unsigned mask = kPointerNone;
    for (const auto& e : entries) mask |= static_cast<unsigned>(e.event);
    return mask;
}

void PointerTrigger::fire(PointerEventKind event) const {
    // A binding that altered entries would invalidate the loops, so they walk a copy.
    const std::vector<PointerTriggerEntry> copy = entries;
    for (const auto& e : copy)
        if (e.event == event)
            for (const Binding& b : e.calls) b.invoke();
}

}  // namespace mb
