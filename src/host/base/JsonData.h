#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/base/Data.h"
#include "host/base/Result.h"

namespace mb {

// Lists and objects nested deeper than this are refused: no scene or settings file comes near
// it, and every walk over a tree stays well within the stack.
constexpr int kMaxJsonDepth = 256;

// Reads a JSON text into a Data tree, or the error: where in the text and what.
Result<Data> parseJson(const std::string& text);
// Reads a regular file only; the error tells what went wrong without the file's name
// ("cannot be read: not a regular file").
Result<Data> readJsonFile(const std::filesystem::path& file);
// Throws std::length_error for a tree nested deeper than kMaxJsonDepth, which only code can build.
std::string toJson(const Data& data, int indent = -1);

}  // namespace mb
