#pragma once

#include <charconv>
#include <string>

namespace mb {

// A double in the default decimal text form: the shortest digits that read back to the same
// value, with "." as the decimal separator, written out in full from 1e-4 up to below 1e15 and as
// "1.5E+15" or "2E-06" beyond; "Infinity", "-Infinity" and "NaN" for the values that are not
// numbers.
std::string decimalText(double value);

// The shortest digits of a finite double that read back to it, as "d.ddde+xx" (what
// std::to_chars writes in scientific form).
std::string shortestScientific(double value);
// Reads a double from the front of [first, last) as std::from_chars does in its general form.
std::from_chars_result readDouble(const char* first, const char* last, double& value);

// What the two above use where the standard library has no floating-point to_chars and
// from_chars (the web build's): printf at rising precision checked by strtod, and strtod. Kept
// in every build, so that the tests hold them against the library's own.
std::string shortestScientificByPrintf(double value);
std::from_chars_result readDoubleByStrtod(const char* first, const char* last, double& value);

}  // namespace mb
