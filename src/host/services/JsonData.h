#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/services/Data.h"

namespace mb {

// Reads a JSON text into a Data tree; on failure returns nothing and sets error to where and what.
std::optional<Data> parseJson(const std::string& text, std::string& error);
std::optional<Data> readJsonFile(const std::filesystem::path& file, std::string& error);
std::string toJson(const Data& data, int indent = -1);

}  // namespace mb
