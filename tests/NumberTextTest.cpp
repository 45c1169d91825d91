#include <gtest/gtest.h>

#include <limits>

#include "host/base/NumberText.h"

namespace {

TEST(NumberText, ADoubleReadsAsTheShortestTextThatGivesItBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {48, "48"},
        {24.5, "24.5"},
        {-3.25, "-3.25"},
        {1.0 / 3600, "0.0002777777777777778"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.00001, "1E-05"},
        {0.0000123, "1.23E-05"},
        {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e300, "1.5E+300"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(mb::decimalText(c.value), c.text) << c.text;
}

}  // namespace
