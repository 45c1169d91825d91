/*
 * Checks what the web painter asks the page to draw and, above all, what it leaves out when little
 * has changed since the last frame. The C functions that the page would provide are defined here
 * and write their arguments into global lists. The fixture builds a painter from a small atlas
 * map, and its paint method empties those lists, draws one frame and returns the calls. The
 * painter itself lives on between calls, so consecutive paints in a test act as consecutive
 * frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/base/JsonData.h"
#include "platform/drawing/ArtCatalogue.h"
#include "platform/drawing/FrameDamage.h"
#include "platform/web/SpriteAtlas.h"
#include "platform/web/WebGlue.h"
#include "platform/web/WebPainter.h"

// The page's side, as the web painter calls it: each call written down for the tests to read.
namespace {

// One call to the page, with only the arguments the tests read. For an image, sx and sy are the
// corner of the piece within the atlas, while w and h are the size of the box on the canvas.
// Fields that a kind of call does not use keep their defaults, so an atlas of -1 means that none
// was involved.
struct GlueCall {
    std::string what;  // "atlas", "image", "box", "text", "sparkle"
    std::string name;  // the atlas address, the stand-in's name, the text
    int atlas = -1;
    double sx = 0, sy = 0, w = 0, h = 0;
    int r = 0, g = 0, b = 0;
};

// How a frame began: everything cleared, or only these parts of the canvas.
struct FrameStart {
    bool whole = false;
    std::vector<mb::PixelRect> parts;
    bool covered = false;  // only what lies outside the screen is cleared
};

std::vector<GlueCall> calls;
std::vector<FrameStart> starts;
// Indices of atlases for which mb_draw_image reports failure, as if the browser could not read
// them.
std::vector<int> unreadableAtlases;
// A test raises this to tell the painter that what it drew before no longer holds, even though the
// items are the same.
int pageGeneration = 0;

}  // namespace

extern "C" {
// The functions with empty bodies are here so that the painter's library links; no test looks at
// them.
void mb_canvas_size(int, int, int*, int*, double*) {}
void mb_frame_loop(void (*)(void*), void*) {}
void mb_frame_loop_stop() {}
int mb_tapped() {
    return 1;
}
void mb_frame_begin(double, double, double, int, int, int covered) {
    starts.push_back({true, {}, covered != 0});
}
// The rectangles arrive as one flat array of four integers each, in the order x, y, width, height;
// count is the number of rectangles, not of integers.
void mb_frame_part(double, double, double, int, int, int covered, const int* rects, int count) {
    FrameStart start;
    start.covered = covered != 0;
    for (int i = 0; i < count; ++i)
        start.parts.push_back({rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]});
    starts.push_back(start);
}
int mb_page_generation() {
    return pageGeneration;
}
// Half the font size a letter, one line a paragraph.
void mb_text_extent(const char* text, double fontSize, double, int, double* width, double* height) {
    *width = 0.5 * fontSize * static_cast<double>(std::string(text).size());
    *height = 1.2 * fontSize;
}
void mb_load_atlas(int index, const char* address) {
    calls.push_back({"atlas", address, index});
}
int mb_draw_image(int atlas, double sx, double sy, double, double, double, double, double w,
                  double h, double, double, int, double) {
    // A failed draw returns before it is written down, so the tests see only the box that the
    // painter draws in its place.
    for (int unreadable : unreadableAtlases)
        if (unreadable == atlas) return 0;
    calls.push_back({"image", "", atlas, sx, sy, w, h});
    return 1;
}
void mb_draw_box(const char* name, double, double, double w, double h, double, double, double,
                 int r, int g, int b) {
    calls.push_back({"box", name, -1, 0, 0, w, h, r, g, b});
}
void mb_draw_text(const char* text, double, double, double w, double h, double, int, int, int, int,
                  int, int, double, double) {
    calls.push_back({"text", text, -1, 0, 0, w, h});
}
void mb_draw_sparkle(double, double, double w, double h, double, int, int, int, double) {
    calls.push_back({"sparkle", "", -1, 0, 0, w, h});
}
int mb_open_tab(const char*) {
    return 1;
}
void mb_report(const char*, int) {}
void mb_show_fault(const char*) {}
void mb_show_notice(const char*) {}
}

namespace {

constexpr const char* kMap = R"({
  "atlases": ["atlas-0.png", "atlas-1.png"],
  "sprites": {
    "cow": {"atlas": 0, "x": 2, "y": 4, "w": 220, "h": 200},
    "meadow": {"atlas": 0, "x": 0, "y": 300, "w": 960, "h": 540, "drawn": [1920, 1080],
               "opaque": true},
    "card": {"atlas": 1, "x": 10, "y": 0, "w": 300, "h": 100, "drawn": [300, 100],
             "variants": [{"atlas": 1, "x": 0, "y": 120, "w": 100, "h": 300,
                           "drawn": [100, 300]}]}
  },
  "placeholder": {"atlas": 0, "x": 300, "y": 0, "w": 64, "h": 64}
})";

class WebPainterTest : public ::testing::Test {
protected:
    // The global lists outlive a test, so they are emptied first. This has to come before the
    // painter is made, because making it already calls mb_load_atlas.
    WebPainterTest() {
        calls.clear();
        starts.clear();
        unreadableAtlases.clear();
        pageGeneration = 0;
        const auto data = mb::parseJson(kMap);
        const auto atlas = mb::SpriteAtlas::fromData(*data, "/assets/web");
        // Throws because the fatal assertions of GoogleTest cannot be used in a constructor.
        if (!atlas) throw std::runtime_error(atlas.error());
        painter.emplace(*atlas, "web/");
        mb::PictureLayer fill;
        fill.kind = mb::PictureLayer::Kind::Fill;
        fill.color = {10, 20, 30, 255};
        sky.layers.push_back(fill);
        mb::PictureLayer emoji;
        emoji.kind = mb::PictureLayer::Kind::Emoji;
        drawing.layers.push_back(emoji);
    }

    mb::DrawItem picture(const std::string& sprite, float w, float h,
                         const mb::Picture* of = nullptr) const {
        mb::DrawItem item;
        item.sprite = sprite;
        // The item only points to the picture, which therefore has to outlive it; the fixture's
        // own two do.
        item.picture = of ? of : &drawing;
        item.width = w;
        item.height = h;
        return item;
    }
    std::vector<GlueCall> paint(const std::vector<mb::DrawItem>& items) {
        return paint(items, box);
    }
    std::vector<GlueCall> paint(const std::vector<mb::DrawItem>& items, const mb::Letterbox& in) {
        calls.clear();
        starts.clear();
        // Only the records were emptied above. The painter still remembers the last frame it drew,
        // which the tests of partial drawing rely on.
        painter->draw(items, in);
        return calls;
    }
    static std::vector<std::string> names(const std::vector<GlueCall>& drawn) {
        std::vector<std::string> out;
        for (const GlueCall& c : drawn) out.push_back(c.name.empty() ? c.what : c.name);
        return out;
    }
    // The canvas pixels the part of the frame drawn again holds, as one rectangle.
    static mb::PixelRect drawnAgain() {
        EXPECT_EQ(starts.size(), 1u);
        mb::PixelRect all;
        // A frame that began by clearing everything has no parts and gives an empty rectangle,
        // which then fails the holds checks of the caller.
        if (starts.size() != 1 || starts[0].whole) return all;
        for (const mb::PixelRect& r : starts[0].parts) all = mb::PixelRect::unionOf(all, r);
        return all;
    }
    static bool holds(const mb::PixelRect& outer, const mb::PixelRect& inner) {
        // If the inner rectangle stuck out anywhere, the union would be larger than the outer one.
        return mb::PixelRect::unionOf(outer, inner) == outer;
    }
    static mb::PixelRect around(float cx, float cy, float w, float h) {
        // Turns a centre into a top left corner: a box of 110 by 100 around (200, 200) starts at
        // (145, 150).
        return {static_cast<int>(cx - w / 2), static_cast<int>(cy - h / 2), static_cast<int>(w),
                static_cast<int>(h)};
    }
    // A backdrop of stand-ins (the atlases lack their sprites) with three things on it, far
    // apart: a cow top left, a card bottom right, a label at the top.
    std::vector<mb::DrawItem> scene() const {
        // Listed from back to front, and the tests change items by index: 0 is the backdrop, 1 the
        // cow, 2 the card, 3 the label.
        std::vector<mb::DrawItem> items;
        items.push_back(picture("backdrop", 1920, 1080, &sky));
        items.back().centreX = 960;
        items.back().centreY = 540;
        items.push_back(picture("cow", 110, 100));
        items.back().centreX = 200;
        items.back().centreY = 200;
        items.push_back(picture("card", 300, 100));
        items.back().centreX = 1600;
        items.back().centreY = 900;
        mb::DrawItem label;
        label.kind = mb::DrawItem::Kind::Text;
        label.text = "hello";
        label.fontSize = 40;
        // The text fits this box exactly in width: five letters at half of 40 make 100. Its left
        // edge is at 960 - 50 = 910.
        label.width = 100;
        label.height = 50;
        label.centreX = 960;
        label.centreY = 100;
        label.anchor = mb::TextAnchor::UpperLeft;
        items.push_back(label);
        return items;
    }

    mb::Picture sky, drawing;
    // Canvas and screen have the same size, so there are no bars and the positions in the tests
    // are canvas pixels.
    const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, 1920, 1080);
    std::optional<mb::WebPainter> painter;
};

TEST_F(WebPainterTest, TheAtlasPicturesAreFetchedFromTheAddressByTheirFileNames) {
    calls.clear();
    const auto data = mb::parseJson(kMap);
    // The fixture's painter fetched its atlases before the lists were emptied, so a second one is
    // made to watch the fetches.
    mb::WebPainter another(*mb::SpriteAtlas::fromData(*data, "/assets/web"), "web/");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "web/atlas-0.png");
    EXPECT_EQ(calls[0].atlas, 0);
    EXPECT_EQ(calls[1].name, "web/atlas-1.png");
    EXPECT_EQ(calls[1].atlas, 1);
}

TEST_F(WebPainterTest, ASpriteDrawsItsPieceOfTheAtlasInItsBox) {
    mb::DrawItem cow = picture("cow", 110, 100);
    cow.scale = 2;
    const auto drawn = paint({cow, picture("card", 60, 200)});
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].what, "image");
    EXPECT_EQ(drawn[0].atlas, 0);
    EXPECT_EQ(drawn[0].sx, 2);
    EXPECT_EQ(drawn[0].sy, 4);
    EXPECT_EQ(drawn[0].w, 220) << "the animation's scale comes on top of the size";
    EXPECT_EQ(drawn[0].h, 200);
    // The box of 60 by 200 is closer in shape to the variant of 100 by 300, which starts at y 120,
    // than to the wide piece at y 0.
    EXPECT_EQ(drawn[1].sy, 120) << "a tall box takes the tall piece";
    EXPECT_TRUE(painter->takeStandIns().empty());
}

TEST_F(WebPainterTest, WhatTheAtlasCannotDrawShowsAsANamedBoxOrItsColour) {
    unreadableAtlases = {1};
    const auto drawn = paint({picture("horse", 50, 50),
                              picture("nowhere", 40, 40, &mb::ArtCatalogue::placeholder()),
                              picture("card", 300, 100), picture("backdrop", 1920, 1080, &sky),
                              picture("horse", 50, 50)});
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].what, "box");
    EXPECT_EQ(drawn[0].name, "horse");
    // A sprite the art catalogue lacks shows its placeholder, as on the desktop.
    EXPECT_EQ(drawn[1].what, "image");
    EXPECT_EQ(drawn[1].sx, 300);
    // An atlas the browser could not read: a named box.
    EXPECT_EQ(drawn[2].what, "box");
    EXPECT_EQ(drawn[2].name, "card");
    // One colour all over: a plain box of that colour.
    EXPECT_EQ(drawn[3].what, "box");
    EXPECT_EQ(drawn[3].name, "");
    EXPECT_EQ(drawn[3].r, 10);
    EXPECT_EQ(drawn[3].b, 30);
    // "nowhere" is not among them, since the placeholder piece of the atlas counts as a proper
    // drawing.
    EXPECT_EQ(painter->takeStandIns(), (std::vector<std::string>{"horse", "card", "backdrop"}))
        << "each stand-in told once, in the order met";
    // Taking the list empties it, but the painter still remembers which names it has told, so the
    // horse is not reported a second time.
    paint({picture("horse", 50, 50)});
    EXPECT_TRUE(painter->takeStandIns().empty());
}

TEST_F(WebPainterTest, NothingShowsOfWhatIsHiddenOrEmpty) {
    mb::DrawItem faded = picture("cow", 10, 10);
    faded.alpha = 0;
    mb::DrawItem empty = picture("cow", 10, 10);
    empty.fill = 0;
    mb::DrawItem silent;
    silent.kind = mb::DrawItem::Kind::Text;
    // This text differs from the next only in having no font size set, and that alone keeps it
    // from being drawn.
    silent.text = "hello";
    mb::DrawItem said = silent;
    said.fontSize = 40;
    mb::DrawItem star;
    star.kind = mb::DrawItem::Kind::Sparkle;
    star.width = 20;
    star.height = 40;
    const auto drawn = paint({faded, empty, silent, said, star});
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].what, "text");
    EXPECT_EQ(drawn[0].name, "hello");
    EXPECT_EQ(drawn[1].what, "sparkle");
    EXPECT_EQ(drawn[1].w, 20);
    EXPECT_EQ(drawn[1].h, 40) << "a sparkle fills its box";
}

TEST_F(WebPainterTest, AFrameAsTheLastDrawsNothingAndAChangeOnlyWhatMeetsItsRectangle) {
    std::vector<mb::DrawItem> items = scene();
    EXPECT_EQ(names(paint(items)), (std::vector<std::string>{"box", "image", "image", "hello"}));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].whole) << "nothing drawn before";

    EXPECT_TRUE(paint(items).empty());
    // Not even the start of a frame may reach the page, because starting one would clear pixels
    // that nothing then draws again.
    EXPECT_TRUE(starts.empty()) << "the canvas keeps the last frame";

    // The cow steps right: where it was and where it is are drawn again, from the backdrop
    // up, and the card and the label far away are left alone.
    items[1].centreX = 230;
    EXPECT_EQ(names(paint(items)), (std::vector<std::string>{"box", "image"}));
    const mb::PixelRect part = drawnAgain();
    // The old box spans x 145 to 255 and the new one 175 to 285. Both are needed: without the old
    // one a strip of the cow would stay behind at its left.
    EXPECT_TRUE(holds(part, around(200, 200, 110, 100)));
    EXPECT_TRUE(holds(part, around(230, 200, 110, 100)));
    EXPECT_LT(part.x + part.w, 400);
    EXPECT_LT(part.y + part.h, 300);
    EXPECT_TRUE(paint(items).empty());
}

TEST_F(WebPainterTest, ATextOrATurnedPictureDrawsAgainAllItMayTouch) {
    std::vector<mb::DrawItem> items = scene();
    paint(items);
    // Anchored at the left, the longer text runs past its box to the right.
    items[3].text = "hello there, little one";
    EXPECT_EQ(names(paint(items)), (std::vector<std::string>{"box", "hello there, little one"}));
    // 23 letters at half the font size of 40 make 460 pixels, so the text runs from 910 to 1370,
    // though its box ends at 1010.
    const double runs = 0.5 * 40 * 23;
    EXPECT_TRUE(holds(drawnAgain(), {910, 75, static_cast<int>(runs), 48}));

    // Turned, the card's corners reach beyond its box.
    items[2].rotation = 45;
    EXPECT_EQ(names(paint(items)), (std::vector<std::string>{"box", "image"}));
    // The tight bounds of the turned card are about 283 pixels a side, 300 + 100 divided by the
    // square root of 2. The 290 asked for here is a little more, so the painter's rectangle has to
    // be looser than the exact one.
    EXPECT_TRUE(holds(drawnAgain(), around(1600, 900, 290, 290)));
}

TEST_F(WebPainterTest, ALostCanvasOrAMovedScreenDrawsEverythingAndTheBarsNothing) {
    std::vector<mb::DrawItem> items = scene();
    paint(items);
    ++pageGeneration;  // an atlas decoded, the font loaded, the canvas resized
    EXPECT_EQ(paint(items).size(), 4u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].whole);

    // The canvas is now 120 pixels taller than the screen, which leaves a bar of 60 above and
    // below and shifts each picture down by 60.
    const mb::Letterbox tall = mb::Letterbox::fit(1920, 1080, 1920, 1200);
    EXPECT_EQ(paint(items, tall).size(), 4u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].whole);

    // Something moving in the bar above the screen shows nothing: nothing is drawn.
    items[1].centreY = -100;
    // This frame is left unchecked because it does draw: the cow has just left the screen, and the
    // place where it stood must be filled again. Its box now ends at -50, above the screen's top
    // edge at 0, and the next step stays up there too.
    paint(items, tall);
    items[1].centreY = -120;
    EXPECT_TRUE(paint(items, tall).empty());
    EXPECT_TRUE(starts.empty());
}

TEST_F(WebPainterTest, WhatOpaqueBackdropsHideIsNeitherDrawnNorWatched) {
    std::vector<mb::DrawItem> items = scene();
    // A scrolling meadow, two copies side by side, over the backdrop and the cow.
    mb::DrawItem meadow = picture("meadow", 1920, 1080);
    // The first copy spans -480 to 1440 and the second 1440 to 3360. Neither covers the screen
    // alone, so the painter has to take the two together to find the backdrop and the cow hidden.
    meadow.centreX = 480;
    meadow.centreY = 540;
    items.insert(items.begin() + 2, meadow);
    meadow.centreX = 2400;
    items.insert(items.begin() + 3, meadow);
    EXPECT_EQ(names(paint(items)), (std::vector<std::string>{"image", "image", "image", "hello"}));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].whole);
    EXPECT_TRUE(starts[0].covered) << "nothing to clear under the meadow";

    items[1].centreX = 300;
    EXPECT_TRUE(paint(items).empty()) << "the cow moves where nothing of it shows";

    // Scrolled back, the meadow leaves the screen's left edge open.
    items[2].centreX = 1000;
    items[3].centreX = 2920;
    // The first copy now starts at 40, so a strip of 40 pixels is open at the left and nothing
    // counts as hidden any more. All six items are drawn, even the second copy, which begins at
    // 1960 and lies beyond the screen.
    EXPECT_EQ(paint(items).size(), 6u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].whole);
    EXPECT_FALSE(starts[0].covered);
}

TEST_F(WebPainterTest, AnUnreadableBackdropShowsWhatItWouldHaveHiddenFromTheNextFrame) {
    std::vector<mb::DrawItem> items = scene();
    mb::DrawItem meadow = picture("meadow", 1920, 1080);
    meadow.centreX = 960;
    meadow.centreY = 540;
    items.insert(items.begin() + 2, meadow);
    paint(items);
    unreadableAtlases = {0};
    ++pageGeneration;
    // The painter skips the backdrop and the cow because it still takes the meadow to be opaque,
    // and learns only on drawing it that the atlas fails. The next frame corrects this although
    // neither the items nor the page generation changed. The cow shares the failed atlas, so it
    // appears there as a named box.
    EXPECT_EQ(names(paint(items)), (std::vector<std::string>{"meadow", "image", "hello"}));
    EXPECT_EQ(names(paint(items)),
              (std::vector<std::string>{"box", "cow", "meadow", "image", "hello"}));
    EXPECT_FALSE(starts[0].covered);
    // Once the hidden items have been drawn the picture is settled, and an equal frame costs
    // nothing again.
    EXPECT_TRUE(paint(items).empty());
}

}  // namespace
