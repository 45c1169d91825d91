#pragma once

#include "host/core/Ref.h"

// The static `instance` convention: a class publishes a component in a static slot so that other
// code reaches it without a reference. Slots are weak: a slot whose component was destroyed (or
// unloaded with its scene) reads as empty.
namespace mb {

// Takes the slot when it is empty; returns whether it did.
template <class T>
bool registerIfEmpty(Ref<T>& slot, T* self) {
    if (slot) return slot.get() == self;
    slot = refTo(self);
    return true;
}

// Takes the slot whatever it holds.
template <class T>
void registerAlways(Ref<T>& slot, T* self) {
    slot = refTo(self);
}

}  // namespace mb
