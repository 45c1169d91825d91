#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace mb {

// Maps a whole regular file into memory with mmap, shared with the file (MAP_SHARED): what is
// written through a writable mapping lands in the file, and the pages come from and go back to
// the system's file cache. The file is opened without following a symbolic link and closed again
// at once; the mapping outlives it. Returns the mapping's start, with its length in `length`
// (munmap it when done), or nullptr with what is wrong in `what`.
void* mapWholeFile(const std::filesystem::path& file, bool writable, std::size_t& length,
                   std::string& what);

}  // namespace mb
