#pragma once

#include <filesystem>
#include <string>

namespace mb {

// Levels the samples of a whole WAV file in the mixing format by `gain` and fades its edges, as
// normalisePeak and fadeEdges do in memory, in place and a window at a time, so that only a
// window's pages are resident at once. For a file being made, before it takes its real name.
// Returns an error text naming the file, or "".
std::string levelClipFileInPlace(const std::filesystem::path& file, float gain);

}  // namespace mb
