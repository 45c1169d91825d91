#pragma once

// Reading the words and numbers of a script line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb::script {

using Args = std::vector<std::string>;

std::vector<std::string> splitWords(const std::string& line);

enum class NumberText { NotANumber, Finite, NotFinite };

// Reads a whole word as a number; nan, infinities and numbers beyond a double's range read as
// numbers that are not finite.
NumberText readNumber(const std::string& text, double& out);
bool parseNumber(const std::string& text, double& out);
bool parseCount(const std::string& text, long long& out);
std::string join(Args::const_iterator from, Args::const_iterator to);
// A whole number written in decimal digits alone.
std::optional<long long> readWholeNumber(std::string_view text);

}  // namespace mb::script
