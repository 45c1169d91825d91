/*
 * Checks how mb::parseJson and mb::toJson treat deep nesting and numbers at the edges of their
 * range. The depth tests share nested(), which builds text around mb::kMaxJsonDepth: text at the
 * limit must come back unchanged from a parse and a write, and deeper text must fail with a place.
 * A tree built by hand never meets the parser's limit, so its writing and destruction are tested
 * apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "host/base/JsonData.h"

namespace {

// `levels` lists or objects, one inside the other, around `core`.
std::string nested(int levels, const std::string& open = "[", const std::string& close = "]",
                   const std::string& core = "") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += core;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

TEST(JsonDepth, NestingUpToTheLimitReadsAndWritesBack) {
    for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
        SCOPED_TRACE(open);
        // The core "[]" is a level of its own, so kMaxJsonDepth - 1 wrappers around it reach the
        // limit exactly.
        const std::string text = nested(mb::kMaxJsonDepth - 1, open, close, "[]");
        const auto data = mb::parseJson(text);
        ASSERT_TRUE(data) << data.error();
        EXPECT_EQ(mb::toJson(*data), text);
    }
}

TEST(JsonDepth, DeeperNestingIsAnErrorNamingThePlace) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string limit = std::to_string(mb::kMaxJsonDepth);
    const Case cases[] = {
        {nested(mb::kMaxJsonDepth + 1), "nested deeper than " + limit +
                                            " levels at line 1, column " +
                                            std::to_string(mb::kMaxJsonDepth + 1)},
        {nested(mb::kMaxJsonDepth + 1, "{\"k\":", "}"),
         "nested deeper than " + limit + " levels at line 1, column " +
             std::to_string(5 * mb::kMaxJsonDepth + 1)},
        // Far beyond what the stack would take in one frame per level.
        {"{\"objects\": [\n" + nested(1'000'000), "nested deeper than " + limit +
                                                      " levels at line 2, column " +
                                                      std::to_string(mb::kMaxJsonDepth - 1)},
        // Brackets inside texts do not count.
        {"[\"[[[\\\"[\"," + nested(mb::kMaxJsonDepth) + "]",
         "nested deeper than " + limit + " levels at line 1, column " +
             std::to_string(10 + mb::kMaxJsonDepth)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto data = mb::parseJson(c.text);
        EXPECT_FALSE(data);
        EXPECT_EQ(data.error(), c.error);
    }
}

TEST(JsonDepth, AValueBuiltInCodeIsDestroyedWithoutOneStackFramePerLevel) {
    // Well past the depth at which one frame per level overflows the stack; lists and objects
    // in turn.
    mb::Data deep;
    for (int i = 0; i < 500'000; ++i) {
        if (i % 2) {
            mb::Data::Array outer;
            outer.emplace_back(std::move(deep));
            deep = std::move(outer);
        } else {
            mb::Data::Object outer;
            outer.emplace_back("x", std::move(deep));
            deep = std::move(outer);
        }
    }
    // Writing refuses this depth by throwing. The tree is then destroyed as deep leaves scope, so
    // a recursive destructor would crash here.
    EXPECT_THROW(mb::toJson(deep), std::length_error);
}

TEST(JsonNumbers, AnyDoubleIsWrittenWithoutAnOutOfRangeConversion) {
    struct Case {
        double value;
        const char* text;
    };
    // 9.2e18 lies just below 2^63 and 9.3e18 just above, so the pair straddles the range of a
    // 64-bit integer. JSON has no infinity or NaN, hence null.
    const Case cases[] = {
        {3, "3"},
        {-2.5, "-2.5"},
        {9.2e18, "9.2e+18"},
        {9.3e18, "9.3e+18"},
        {-9.3e18, "-9.3e+18"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mb::toJson(mb::Data(c.value)), c.text);
    }
}

}  // namespace
