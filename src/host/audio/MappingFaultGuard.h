#pragma once

#include <cstddef>

namespace mb {

// SIGBUS recovery for files mapped read-only with mmap. A file cut short by someone else while it
// is mapped would end the app at the first read past its new end: the kernel raises SIGBUS for a
// page with no file behind it. The mappings noted here are known to a process-wide SIGBUS
// handler, installed on the first note, which maps a page of zeros over the missing page
// (MAP_FIXED | MAP_ANONYMOUS) and returns, so that the read is made again and finds silence.
// A fault anywhere else goes to the handler that was there before, or ends the app as it would
// have.

// Notes a mapping of `length` bytes from `base`; false when every place is taken (a fixed table
// of 256, which the handler reads without locks).
bool guardMapping(void* base, std::size_t length);
// Forgets a mapping noted, before it is unmapped.
void unguardMapping(void* base);

}  // namespace mb
