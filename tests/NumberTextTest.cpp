/*
 * Checks number formatting and parsing at the exact character and bit level. Display text is
 * compared with fixed expected strings, while the printf and strtod fallbacks are compared with
 * the main functions on the same input, so those two tests hold no expected values of their own.
 * Writing is tried over fixed edge values, powers of two and seeded random bit patterns. Reading
 * compares the stopping point, the error code and the resulting value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/base/NumberText.h"

namespace {

TEST(NumberText, ADoubleReadsAsTheShortestTextThatGivesItBack) {
    struct Case {
        double value;
        const char* text;
    };
    // The pairs around each limit fix where the notation changes: 0.0001 stays plain and 0.00001
    // becomes 1E-05, while a 15-digit whole number stays plain and 1e15 becomes 1E+15.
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
    // Comparing texts rather than doubles lets NaN sit in the same table, since NaN never equals
    // itself.
    for (const Case& c : cases) EXPECT_EQ(mb::decimalText(c.value), c.text) << c.text;
}

// The web build's standard library has no floating-point to_chars or from_chars; what it uses
// instead must write and read exactly as the library does here.
TEST(NumberText, TheFallbackWritesTheShortestDigitsAsTheLibraryDoes) {
    std::vector<double> values = {
        1,
        0.1,
        0.3,
        0.1 + 0.2,
        1.0 / 3,
        2.0 / 3,
        123456789012345.0,
        9007199254740993.0,
        5e-324,
        2.2250738585072014e-308,
        2.2250738585072009e-308,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::epsilon(),
        9.999999999999999e22,
        1e23,
        8.41e21,
        5.0e-310,
        7.120236347223045e-307,
        -7.291122019556398e-304,
        0.000123,
        99.99999999999999,
    };
    // Beside a power of two the values that read back reach further above than below: the
    // nearest text of the shortest length may not read back where the next one up does.
    for (int e = -1074; e < 1024; ++e) values.push_back(std::ldexp(1.0, e));
    // The fixed seed repeats the same bit patterns on every run, so a mismatch can be reproduced.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t b = bits();
        double v = 0;
        // Copying raw bits spreads the values over the whole exponent range, subnormals included;
        // a uniform real distribution would hardly ever give tiny ones.
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v) && v != 0) values.push_back(v);
    }
    for (const double v : values)
        ASSERT_EQ(mb::shortestScientificByPrintf(v), mb::shortestScientific(v)) << v;
}

TEST(NumberText, TheFallbackReadsAsTheLibraryDoes) {
    // 2.5e-324 and 2e-324 lie on either side of half the smallest subnormal (about 2.47e-324), so
    // one rounds up to it and the other down to zero.
    const char* texts[] = {"1.5",
                           "-0",
                           "0.1e-2.3",
                           ".5",
                           "5.",
                           "00012",
                           "1_000",
                           "1e",
                           "1e+",
                           "1e+5x",
                           "1.5abc",
                           "2.2250738585072011e-308",
                           "1e-320",
                           "4.9e-324",
                           "2.5e-324",
                           "2e-324",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "-1e-400",
                           "1.7976931348623157e308",
                           "1.7976931348623159e308",
                           "inf",
                           "-inf",
                           "INF",
                           "infinity",
                           "nan",
                           "NaN(12)",
                           " 1",
                           "+1",
                           "-+1",
                           "0x10",
                           "-0x1p3",
                           "-",
                           "",
                           "abc"};
    for (const char* t : texts) {
        const char* end = t + std::strlen(t);
        // Both start from the same odd value, so a reader that writes its result on failure where
        // the other leaves it alone shows up as a difference.
        double library = -7, fallback = -7;
        const auto a = mb::readDouble(t, end, library);
        const auto b = mb::readDoubleByStrtod(t, end, fallback);
        EXPECT_EQ(b.ptr - t, a.ptr - t) << '"' << t << '"';
        EXPECT_EQ(b.ec, a.ec) << '"' << t << '"';
        // NaN may carry different bits, so it is only tested for being NaN. Everything else is
        // compared by bytes, which tells -0 from 0 where == would not.
        if (std::isnan(library))
            EXPECT_TRUE(std::isnan(fallback)) << t;
        else
            EXPECT_EQ(std::memcmp(&library, &fallback, sizeof library), 0)
                << '"' << t << "\" reads " << library << " and " << fallback;
    }
}

}  // namespace
