#pragma once

#include <cstddef>
#include <vector>

namespace mb {

// Per-mode and per-slot arrays of the scene data are indexed by mode index or sound slot; an
// index outside an array reads as a missing entry, which every operation skips.
template <class T>
const T* entryAt(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

}  // namespace mb
