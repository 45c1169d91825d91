#include "host/base/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// libstdc++ says it has floating-point to_chars and from_chars with __cpp_lib_to_chars; the
// libc++ of the web build has neither.

namespace mb {

namespace {

std::string scientificText(bool negative, const std::string& digits, int exponent) {
    std::string out = negative ? "-" : "";
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + tail;
}

// "d.ddde+xx" with its last digit one step further from zero (`away`) or nearer to it; "" when
// there is no such text of that many digits.
std::string stepLastDigit(const std::string& text, bool away) {
    const bool negative = text.front() == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    int exponent = std::atoi(text.c_str() + e + 1);
    std::size_t i = digits.size();
    if (away) {
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    } else {
        while (i > 0 && digits[i - 1] == '0') digits[--i] = '9';
        if (i == 0) return "";
        --digits[i - 1];
        if (digits.front() == '0') {
            if (digits.size() == 1) return "";
            digits.erase(0, 1);
            --exponent;
        }
    }
    return scientificText(negative, digits, exponent);
}

}  // namespace

std::string shortestScientificByPrintf(double value) {
    char buffer[64];
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
        const double back = std::strtod(buffer, nullptr);
        if (back == value) return buffer;
        // printf gives the nearest text of these digits; next to a power of two the values that
        // read back reach further on one side, where the text one step on may still read back,
        // as the shortest round trip takes it.
        const bool away = (back < value) != (value < 0);
        const std::string next = stepLastDigit(buffer, away);
        if (!next.empty() && std::strtod(next.c_str(), nullptr) == value) return next;
    }
    return buffer;
}

std::from_chars_result readDoubleByStrtod(const char* first, const char* last, double& value) {
    // from_chars takes no leading space or plus sign and no hexadecimal digits in its general
    // form, all of which strtod would; a text "0x1" reads as its leading 0.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == ' ' || (*p >= '\t' && *p <= '\r'))
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    const std::size_t body = static_cast<std::size_t>(p - first);
    if (text.size() > body + 1 && text[body] == '0' &&
        (text[body + 1] == 'x' || text[body + 1] == 'X')) {
        value = first[0] == '-' ? -0.0 : 0.0;
        return {p + 1, std::errc()};
    }
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(read) || read == 0))
        return {stop, std::errc::result_out_of_range};
    value = read;
    return {stop, std::errc()};
}

std::string shortestScientific(double value) {
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return std::string(buffer, result.ptr);
#else
    return shortestScientificByPrintf(value);
#endif
}

std::from_chars_result readDouble(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return readDoubleByStrtod(first, last, value);
#endif
}

std::string decimalText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";

    // The shortest round-trip digits, as d.dddde±x.
    const std::string scientific = shortestScientific(value);
    const bool negative = scientific.front() == '-';
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (scientific[i] != '.') digits += scientific[i];
    const int exponent = std::atoi(scientific.c_str() + e + 1);

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        out += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

}  // namespace mb
