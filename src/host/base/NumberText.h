#pragma once

#include <string>

namespace mb {

// A double in the default decimal text form: the shortest digits that read back to the same
// value, with "." as the decimal separator, written out in full from 1e-4 up to below 1e15 and as
// "1.5E+15" or "2E-06" beyond; "Infinity", "-Infinity" and "NaN" for the values that are not
// numbers.
std::string decimalText(double value);

}  // namespace mb
