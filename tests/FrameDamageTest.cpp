/*
 * Plays frames of keyed rectangles through a damage tracker and checks its answer for the next
 * frame: draw everything, nothing, or a few rectangles. A first frame gives the tracker something
 * to compare with; the tests then change keys, bounds, layout or item count. The tracker lives in
 * the fixture, so a frame's answer depends on the frames the same test played before it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/drawing/FrameDamage.h"

namespace {

using Redraw = mb::FrameDamage::Redraw;

struct Item {
    std::uint64_t key;
    mb::PixelRect bounds;
};

// One frame of items through the damage; returns what it needs drawn and the parts.
Redraw frame(mb::FrameDamage& damage, const std::vector<Item>& items,
             std::vector<mb::PixelRect>& parts, std::uint64_t layout = 1) {
    damage.begin(layout);
    for (const Item& i : items) damage.mark(i.key, i.bounds);
    return damage.finish(parts);
}

// Joining a part with a rectangle gives the part back unchanged exactly when the rectangle lies
// inside it. One part has to hold it whole; two parts that cover it between them do not count.
bool covers(const std::vector<mb::PixelRect>& parts, const mb::PixelRect& r) {
    for (const mb::PixelRect& p : parts)
        if (mb::PixelRect::unionOf(p, r) == p) return true;
    return false;
}

using Rects = std::vector<std::array<int, 4>>;
Rects asList(const std::vector<mb::PixelRect>& parts) {
    Rects out;
    for (const mb::PixelRect& r : parts) out.push_back({r.x, r.y, r.w, r.h});
    return out;
}

class FrameDamageTest : public ::testing::Test {
protected:
    // A backdrop and two small pictures in opposite corners of a 1280 by 720 window.
    std::vector<Item> items = {
        {1, {0, 0, 1280, 720}}, {2, {10, 10, 50, 50}}, {3, {1200, 640, 50, 50}}};
    mb::FrameDamage damage;
    std::vector<mb::PixelRect> parts;
};

TEST_F(FrameDamageTest, AnUnchangedFrameDrawsNothingAndASmallChangeOnlyItsRectangle) {
    EXPECT_EQ(frame(damage, items, parts), Redraw::All) << "nothing to compare with";
    EXPECT_EQ(frame(damage, items, parts), Redraw::Nothing);
    EXPECT_TRUE(parts.empty());

    // The picture moves by 20 pixels: where it was and where it is, together.
    items[1] = {20, {30, 10, 50, 50}};
    ASSERT_EQ(frame(damage, items, parts), Redraw::Part);
    // The old place spans x 10 to 60 and the new one 30 to 80, so the joined part starts at 10 and
    // is 70 wide. The height stays 50.
    EXPECT_EQ(asList(parts), (Rects{{10, 10, 70, 50}}));
    EXPECT_EQ(frame(damage, items, parts), Redraw::Nothing);
}

TEST_F(FrameDamageTest, ChangesFarApartAreDrawnApartAndOverlappingOnesTogether) {
    frame(damage, items, parts);
    // A new key at unchanged bounds counts as a change, so the item's place is drawn again
    // although nothing moved.
    items[1].key = 20;
    items[2].key = 30;
    ASSERT_EQ(frame(damage, items, parts), Redraw::Part);
    EXPECT_EQ(asList(parts), (Rects{{10, 10, 50, 50}, {1200, 640, 50, 50}}))
        << "not everything between them";

    // Moved next to each other, their rectangles merge into one.
    items[2] = {31, {40, 20, 50, 50}};
    ASSERT_EQ(frame(damage, items, parts), Redraw::Part);
    ASSERT_EQ(parts.size(), 2u) << "the old place far away, the new next to its neighbour";
    items[1].key = 21;
    items[2].key = 32;
    ASSERT_EQ(frame(damage, items, parts), Redraw::Part);
    // Only the keys changed this time. The places overlap, x 10 to 60 with 40 to 90 and y 10 to 60
    // with 20 to 70, which joins them into one part of 80 by 60.
    EXPECT_EQ(asList(parts), (Rects{{10, 10, 80, 60}}));
}

TEST_F(FrameDamageTest, ManyChangesStayWithinAFewRectanglesThatCoverThemAll) {
    std::vector<Item> many;
    // Eight columns and five rows of 20 pixel squares, spaced so that no two touch. They share key
    // 0, so a frame may repeat a key.
    for (int i = 0; i < 40; ++i) many.push_back({0, {(i % 8) * 160, (i / 8) * 140, 20, 20}});
    frame(damage, many, parts);
    for (Item& i : many) ++i.key;
    ASSERT_EQ(frame(damage, many, parts), Redraw::Part);
    EXPECT_LE(parts.size(), mb::FrameDamage::kMostParts);
    for (const Item& i : many) EXPECT_TRUE(covers(parts, i.bounds));
}

TEST_F(FrameDamageTest, ANewLayoutAnotherCountOrAForgottenWindowDrawsEverything) {
    frame(damage, items, parts);
    EXPECT_EQ(frame(damage, items, parts, 2), Redraw::All) << "the window's size changed";
    items.push_back({4, {500, 300, 10, 10}});
    // The layout is the same 2 as in the frame before, which leaves the added item as the one
    // difference.
    EXPECT_EQ(frame(damage, items, parts, 2), Redraw::All) << "another item shows";
    damage.forget();
    EXPECT_EQ(frame(damage, items, parts, 2), Redraw::All) << "the pixels were lost";
    EXPECT_EQ(frame(damage, items, parts, 2), Redraw::Nothing);
}

}  // namespace
