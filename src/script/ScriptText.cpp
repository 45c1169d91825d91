/*
 * Splits script lines into words and reads words as numbers, accepting a number only if it fills
 * the whole word, so that 12x is refused and not read as 12.
 */
#include "script/ScriptText.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "host/base/NumberText.h"

namespace mb::script {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

NumberText readNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = readDouble(text.data(), end, out);
    // Leftover characters or an empty word make it no number, whatever was read up to there.
    if (ptr != end || text.empty()) return NumberText::NotANumber;
    return ec == std::errc() && std::isfinite(out) ? NumberText::Finite : NumberText::NotFinite;
}

bool parseNumber(const std::string& text, double& out) {
    return readNumber(text, out) == NumberText::Finite;
}

bool parseCount(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Refuses signs below zero, fractions and values too large for the type; 2.5 stops at the
    // point and fails.
    return ec == std::errc() && ptr == end && out >= 0;
}

std::string join(Args::const_iterator from, Args::const_iterator to) {
    std::string out;
    for (auto it = from; it != to; ++it) out += (it == from ? "" : " ") + *it;
    return out;
}

std::optional<long long> readWholeNumber(std::string_view text) {
    long long n = 0;
    // The digit check refuses a minus sign, which from_chars would accept. Leading zeros are
    // allowed: 007 gives 7.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace mb::script
