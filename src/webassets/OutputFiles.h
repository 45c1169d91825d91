#pragma once

#include <filesystem>
#include <string>

#include "host/base/Result.h"

// The files the tool writes, each whole: written aside, then renamed into place, so that a run
// stopped half-way never leaves a file that looks finished.
namespace mb {

Status writeTextFile(const std::filesystem::path& file, const std::string& text);
// Copies a file's bytes; the error names the file that could not be read or written.
Status copyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to);
// A file's bytes, or the error naming it.
Result<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace mb
