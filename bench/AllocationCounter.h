#pragma once

#include <cstdint>

namespace bench {

// Heap allocations made through operator new in this program so far. The benchmark binary
// replaces the global operator new to count them, so a benchmark can report allocations per
// iteration.
std::uint64_t allocationCount();
// Allocations not released yet.
std::int64_t liveAllocations();

}  // namespace bench
