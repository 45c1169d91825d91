/*
 * Checks a seeded generator: equal seeds must replay the same mix of float and integer draws,
 * integer ranges leave out their top, and float ranges can return both ends. The seeds are fixed,
 * so a result repeats from run to run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "host/base/Random.h"

TEST(Random, SameSeedGivesTheSameNumbers) {
    mb::Random a(42), b(42), c(43);
    std::vector<float> fromA, fromB, fromC;
    for (int i = 0; i < 50; ++i) {
        fromA.push_back(a.range(0.0f, 1.0f) + static_cast<float>(a.range(0, 1000)));
        fromB.push_back(b.range(0.0f, 1.0f) + static_cast<float>(b.range(0, 1000)));
        fromC.push_back(c.range(0.0f, 1.0f) + static_cast<float>(c.range(0, 1000)));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // Reseeding goes back to the start of the sequence, so the next pair of draws matches b's
    // first, not its 51st.
    a.reseed(42);
    EXPECT_EQ(a.range(0.0f, 1.0f) + static_cast<float>(a.range(0, 1000)), fromB.front());
}

TEST(Random, IntegerRangeCoversEveryValueAndExcludesTheTop) {
    struct Case {
        int min, max;
    };
    // For 3 and 8 the expected set is 3 to 7.
    for (const Case c : {Case{3, 8}, Case{-2, 1}, Case{0, 1}}) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        mb::Random r(7);
        std::set<int> seen;
        for (int i = 0; i < 1000; ++i) seen.insert(r.range(c.min, c.max));
        std::set<int> all;
        for (int v = c.min; v < c.max; ++v) all.insert(v);
        EXPECT_EQ(seen, all);
    }
    mb::Random r(7);
    EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(r.range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        // INT_MAX - INT_MIN does not fit in an int, so the width of this range needs a wider or
        // unsigned type.
        const int v = r.range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(Random, FloatRangeCanGiveBothEnds) {
    // Each end comes up about once in 2^24 draws; with this fixed seed both have come up within
    // five million, so the test is quick and never flaky.
    mb::Random r(30);
    bool low = false, high = false;
    for (long i = 0; i < 10'000'000 && !(low && high); ++i) {
        const float v = r.range(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
        low = low || v == -2.0f;
        high = high || v == 2.0f;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
}
