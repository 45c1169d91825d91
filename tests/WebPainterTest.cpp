#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/base/JsonData.h"
#include "platform/drawing/ArtCatalogue.h"
#include "platform/web/SpriteAtlas.h"
#include "platform/web/WebGlue.h"
#include "platform/web/WebPainter.h"

// The page's side, as the web painter calls it: each call written down for the tests to read.
namespace {

struct GlueCall {
    std::string what;  // "atlas", "image", "box", "text", "sparkle"
    std::string name;  // the atlas address, the stand-in's name, the text
    int atlas = -1;
    double sx = 0, sy = 0, w = 0, h = 0;
    int r = 0, g = 0, b = 0;
};

std::vector<GlueCall> calls;
std::vector<int> unreadableAtlases;

}  // namespace

extern "C" {
void mb_canvas_size(int*, int*, double*) {}
void mb_frame_loop(void (*)(void*), void*) {}
void mb_frame_loop_stop() {}
int mb_tapped() {
    return 1;
}
void mb_frame_begin(double, double, double, int, int) {}
void mb_load_atlas(int index, const char* address) {
    calls.push_back({"atlas", address, index});
}
int mb_draw_image(int atlas, double sx, double sy, double, double, double, double, double w,
                  double h, double, double, int, double) {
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
    "card": {"atlas": 1, "x": 10, "y": 0, "w": 300, "h": 100, "drawn": [300, 100],
             "variants": [{"atlas": 1, "x": 0, "y": 120, "w": 100, "h": 300,
                           "drawn": [100, 300]}]}
  },
  "placeholder": {"atlas": 0, "x": 300, "y": 0, "w": 64, "h": 64}
})";

class WebPainterTest : public ::testing::Test {
protected:
    WebPainterTest() {
        calls.clear();
        unreadableAtlases.clear();
        const auto data = mb::parseJson(kMap);
        const auto atlas = mb::SpriteAtlas::fromData(*data, "/assets/web");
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
        item.picture = of ? of : &drawing;
        item.width = w;
        item.height = h;
        return item;
    }
    std::vector<GlueCall> paint(const std::vector<mb::DrawItem>& items) {
        calls.clear();
        painter->draw(items, box);
        return calls;
    }

    mb::Picture sky, drawing;
    const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, 1920, 1080);
    std::optional<mb::WebPainter> painter;
};

TEST_F(WebPainterTest, TheAtlasPicturesAreFetchedFromTheAddressByTheirFileNames) {
    calls.clear();
    const auto data = mb::parseJson(kMap);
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
    EXPECT_EQ(painter->takeStandIns(), (std::vector<std::string>{"horse", "card", "backdrop"}))
        << "each stand-in told once, in the order met";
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

}  // namespace
