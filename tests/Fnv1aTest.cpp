/*
 * Checks that 64-bit FNV-1a gives the same hash however the bytes arrive: as one text, as raw
 * memory, piece by piece, or as plain values through KeyHash. The known hashes are also asserted
 * at compile time, so fnv1a has to stay usable in constant expressions.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/base/Fnv1a.h"
#include "platform/drawing/FrameDamage.h"

namespace {

// The published 64-bit FNV-1a test vectors.
static_assert(mb::fnv1a("") == 0xcbf29ce484222325u);
static_assert(mb::fnv1a("a") == 0xaf63dc4c8601ec8cu);
static_assert(mb::fnv1a("foobar") == 0x85944171f73967e8u);

TEST(Fnv1a, TextsBytesAndValuesHashAlike) {
    struct Case {
        std::string_view text;
        std::uint64_t hash;
    };
    const std::vector<Case> cases = {
        {"", 0xcbf29ce484222325u},
        {"a", 0xaf63dc4c8601ec8cu},
        {"foobar", 0x85944171f73967e8u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mb::fnv1a(c.text), c.hash);
        EXPECT_EQ(mb::Fnv1a().addBytes(c.text.data(), c.text.size()).value(), c.hash);
        mb::Fnv1a running;
        // The running hash carries its state from one call to the next, so piece boundaries must
        // leave no trace.
        for (const char ch : c.text) running.add(std::string_view(&ch, 1));
        EXPECT_EQ(running.value(), c.hash) << "a text hashed in pieces";
    }
}

// The window's marks are keyed by the bytes of plain values as they lie in memory.
TEST(Fnv1a, TheKeysOfTheWindowsMarksAreTheHashOfTheValuesBytes) {
    EXPECT_EQ(mb::KeyHash().value(), 0xcbf29ce484222325u);
    EXPECT_EQ(mb::KeyHash().add('a').value(), 0xaf63dc4c8601ec8cu);
    if constexpr (std::endian::native == std::endian::little) {
        // In little-endian memory these values lie as 66 6f 6f 62 and 61 72, the letters of
        // foobar.
        const std::uint32_t foob = 0x626f6f66;
        const std::uint16_t ar = 0x7261;
        EXPECT_EQ(mb::KeyHash().add(foob).add(ar).value(), 0x85944171f73967e8u);
    }
}

}  // namespace
