// The painter's shortcuts (opaque pictures in the window's format, pictures cut into copied and
// blended pieces, nothing drawn under a backdrop that hides it) against drawing every picture
// whole and blended, as SDL does it, in a real window.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TempFolder.h"
#include "host/base/Log.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/Raster.h"
#include "platform/desktop/WindowCopy.h"

namespace {

mb::PictureLayer layer(mb::PictureLayer::Kind kind, mb::PictureBox box, mb::Rgba8 color) {
    mb::PictureLayer l;
    l.kind = kind;
    l.box = box;
    l.color = color;
    return l;
}

mb::DrawItem pictureAt(const mb::Picture& picture, float x, float y, float w, float h) {
    mb::DrawItem item;
    item.picture = &picture;
    item.centreX = x;
    item.centreY = y;
    item.width = w;
    item.height = h;
    return item;
}

class PainterInAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // As the app draws: SDL's software renderer straight into the window's surface.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        window = SDL_CreateWindow("painter", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, 0);
        ASSERT_TRUE(renderer) << SDL_GetError();
        // No fonts: the pictures here are shapes only.
        painter = std::make_unique<mb::Painter>(
            renderer, mb::PainterFiles{{}, {}, cache.path(), {}}, diagnostics);
    }
    void TearDown() override {
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        TTF_Quit();
        SDL_Quit();
    }

    // What the window shows, as 0xRRGGBB.
    std::vector<Uint32> shown() {
        std::vector<Uint32> pixels(640 * 360);
        EXPECT_EQ(
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), 640 * 4),
            0)
            << SDL_GetError();
        for (Uint32& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }

    // The items drawn the plain way: each picture composed whole and blended over the ones
    // before it on a black screen.
    static std::vector<Uint32> reference(const std::vector<mb::DrawItem>& items, float scale) {
        SDL_Surface* screen =
            SDL_CreateRGBSurfaceWithFormat(0, 640, 360, 32, SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(screen, nullptr, 0);
        for (const mb::DrawItem& item : items) {
            const int w = static_cast<int>(std::lround(item.width * scale));
            const int h = static_cast<int>(std::lround(item.height * scale));
            SDL_Surface* picture = mb::composePicture(*item.picture, w, h, {});
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceAlphaMod(picture, static_cast<Uint8>(std::lround(255 * item.alpha)));
            // An animation's growing scales the picture as it is copied.
            const float dw = static_cast<float>(w) * item.scale;
            const float dh = static_cast<float>(h) * item.scale;
            SDL_Rect at{static_cast<int>(std::round(item.centreX * scale - dw / 2)),
                        static_cast<int>(std::round(item.centreY * scale - dh / 2)),
                        static_cast<int>(dw), static_cast<int>(dh)};
            SDL_BlitScaled(picture, nullptr, screen, &at);
            SDL_FreeSurface(picture);
        }
        std::vector<Uint32> pixels(640 * 360);
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x)
                pixels[static_cast<std::size_t>(y * 640 + x)] =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) +
                                                    y * screen->pitch)[x] &
                    0xFFFFFF;
        SDL_FreeSurface(screen);
        return pixels;
    }

    // The largest difference of one colour channel between two images.
    static int largestDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
        int most = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                               static_cast<int>((b[i] >> shift) & 0xFF)));
        return most;
    }

    TempFolder cache;
    mb::Log diagnostics;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<mb::Painter> painter;
};

TEST_F(PainterInAWindow, ItsShortcutsShowWhatDrawingEveryPictureWholeShows) {
    using Kind = mb::PictureLayer::Kind;
    mb::Picture hidden, backdrop, shapes, veil;
    hidden.layers = {layer(Kind::Fill, {}, {255, 0, 0, 255})};
    backdrop.layers = {layer(Kind::Gradient, {}, {20, 40, 120, 255})};
    backdrop.layers[0].color2 = {200, 220, 90, 255};
    // Clear corners, a solid middle and soft edges, at a size that does not fall on whole tiles.
    shapes.layers = {layer(Kind::Ellipse, {0, 0, 1, 1}, {250, 180, 40, 255}),
                     layer(Kind::RoundRect, {0.3f, 0.3f, 0.4f, 0.4f}, {30, 160, 60, 255}),
                     layer(Kind::RoundRect, {0.05f, 0.6f, 0.5f, 0.2f}, {90, 90, 250, 128})};
    shapes.layers[1].round = 0.2f;
    veil.layers = {layer(Kind::Fill, {}, {255, 255, 255, 255})};
    veil.layers[0].alpha = 0.4f;
    // Solid on the left half and clear on the right, split along its tiles.
    mb::Picture half;
    half.layers = {layer(Kind::Fill, {0, 0, 0.5f, 1}, {240, 240, 240, 255})};

    const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, 640, 360);
    std::vector<mb::DrawItem> items = {
        pictureAt(hidden, 960, 540, 1920, 1080),    // under the backdrop
        pictureAt(backdrop, 900, 540, 2100, 1100),  // hides the whole screen
        pictureAt(shapes, 700, 500, 1003, 701),
        pictureAt(shapes, 1500, 300, 611, 409),
        pictureAt(veil, 1200, 800, 500, 300),
        pictureAt(half, 300, 300, 192, 192),  // 64 pixels square in the window
    };
    items.push_back(pictureAt(shapes, 400, 850, 700, 400));
    items.back().alpha = 0.6f;

    painter->draw(items, box);
    const std::vector<Uint32> painted = shown();
    const std::vector<Uint32> plain =
        reference({items.begin() + 1, items.end()}, box.scale);  // the backdrop hides the rest
    EXPECT_LE(largestDifference(painted, plain), 2);
    // The backdrop, the veil, the half and the shapes at three sizes; the hidden picture was
    // never composed.
    EXPECT_EQ(painter->texturesHeld(), 6u);
    const Uint32 centre = painted[180 * 640 + 320];
    EXPECT_NE(centre, 0xFF0000u);

    // Without the backdrop, the picture under it shows, and the screen around the rest is its red.
    items.erase(items.begin() + 1);
    painter->draw(items, box);
    const std::vector<Uint32> uncovered = shown();
    EXPECT_LE(largestDifference(uncovered, reference(items, box.scale)), 2);
    EXPECT_EQ(uncovered[5 * 640 + 5], 0xFF0000u);
}

TEST_F(PainterInAWindow, AfterAFrameOnlyWhatChangedIsDrawnAgain) {
    using Kind = mb::PictureLayer::Kind;
    mb::Picture backdrop, shapes;
    backdrop.layers = {layer(Kind::Gradient, {}, {20, 40, 120, 255})};
    backdrop.layers[0].color2 = {200, 220, 90, 255};
    shapes.layers = {layer(Kind::Ellipse, {0, 0, 1, 1}, {250, 180, 40, 255}),
                     layer(Kind::RoundRect, {0.3f, 0.3f, 0.4f, 0.4f}, {30, 160, 60, 255})};
    const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, 640, 360);
    std::vector<mb::DrawItem> items = {
        pictureAt(backdrop, 960, 540, 2100, 1100), pictureAt(shapes, 400, 400, 300, 300),
        pictureAt(shapes, 1000, 700, 400, 250), pictureAt(shapes, 1100, 650, 300, 300)};
    painter->draw(items, box);
    EXPECT_LE(largestDifference(shown(), reference(items, box.scale)), 2);

    // A mark the painter did not make, far from anything that changes, shows whether it drew
    // the whole window again.
    const SDL_Rect mark{600, 10, 10, 10};
    SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
    SDL_RenderFillRect(renderer, &mark);
    const auto outsideTheMark = [&](std::vector<Uint32> pixels) {
        for (int y = mark.y; y < mark.y + mark.h; ++y)
            for (int x = mark.x; x < mark.x + mark.w; ++x) pixels[y * 640 + x] = 0;
        return pixels;
    };
    items[1].centreX += 150;  // moves over its neighbour
    items[2].alpha = 0.5f;    // fades over the backdrop
    items[3].scale = 1.2f;    // grows: scaled at first, composed at that size the next time
    painter->draw(items, box);
    painter->draw(items, box);
    const std::vector<Uint32> moved = shown();
    EXPECT_EQ(moved[15 * 640 + 605], 0xFF00FFu) << "drawn again where nothing changed";
    std::vector<mb::DrawItem> expected = items;
    expected[3].width *= 1.2f;
    expected[3].height *= 1.2f;
    expected[3].scale = 1;
    EXPECT_LE(
        largestDifference(outsideTheMark(moved), outsideTheMark(reference(expected, box.scale))),
        2);
    // Nothing changes: nothing is drawn.
    painter->draw(items, box);
    EXPECT_EQ(shown(), moved);
    // The backdrop moves, under the mark too: it is drawn over.
    items[0].centreX += 30;
    expected[0].centreX += 30;
    painter->draw(items, box);
    EXPECT_LE(largestDifference(shown(), reference(expected, box.scale)), 2);
}

TEST_F(PainterInAWindow, TwoSmallChangesFarApartDrawOnlyTheirOwnRectangles) {
    using Kind = mb::PictureLayer::Kind;
    mb::Picture backdrop, shapes;
    backdrop.layers = {layer(Kind::Gradient, {}, {20, 40, 120, 255})};
    backdrop.layers[0].color2 = {200, 220, 90, 255};
    shapes.layers = {layer(Kind::Ellipse, {0, 0, 1, 1}, {250, 180, 40, 255})};
    const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, 640, 360);
    std::vector<mb::DrawItem> items = {pictureAt(backdrop, 960, 540, 1920, 1080),
                                       pictureAt(shapes, 150, 150, 120, 120),
                                       pictureAt(shapes, 1770, 930, 120, 120)};
    painter->draw(items, box);

    // A mark in the middle, between the two changes, shows whether what lies between them was
    // drawn again.
    const SDL_Rect mark{315, 175, 10, 10};
    SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
    SDL_RenderFillRect(renderer, &mark);
    items[1].alpha = 0.5f;
    items[2].centreX -= 60;
    painter->draw(items, box);
    std::vector<Uint32> drawn = shown();
    EXPECT_EQ(drawn[180 * 640 + 320], 0xFF00FFu) << "drawn again between the changes";
    std::vector<Uint32> expected = reference(items, box.scale);
    for (int y = mark.y; y < mark.y + mark.h; ++y)
        for (int x = mark.x; x < mark.x + mark.w; ++x) drawn[y * 640 + x] = expected[y * 640 + x];
    EXPECT_LE(largestDifference(drawn, expected), 2);
}

TEST_F(PainterInAWindow, TheBarsAroundABackdropAreBlack) {
    // 4:3: the screen sits between bars at the top and the bottom.
    SDL_SetWindowSize(window, 640, 480);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(surface);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    mb::Picture backdrop;
    backdrop.layers = {layer(mb::PictureLayer::Kind::Fill, {}, {0, 200, 0, 255})};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    ASSERT_EQ(h, 480);
    const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, w, h);
    painter->draw({pictureAt(backdrop, 960, 540, 2000, 1200)}, box);
    std::vector<Uint32> pixels(static_cast<std::size_t>(w * h));
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4),
              0);
    EXPECT_EQ(pixels[static_cast<std::size_t>(5 * w + 5)] & 0xFFFFFF, 0u) << "the top bar";
    EXPECT_EQ(pixels[static_cast<std::size_t>((h - 5) * w + 5)] & 0xFFFFFF, 0u) << "the bottom bar";
    EXPECT_EQ(pixels[static_cast<std::size_t>(h / 2 * w + w / 2)] & 0xFFFFFF, 0x00C800u);
}

}  // namespace

// An opaque picture copied straight into the window's pixels lands where the renderer would put
// it, cut to the window and to the part being redrawn; a texture whose pixels the renderer does
// not hand out is left to the renderer.
TEST_F(PainterInAWindow, AnOpaquePictureIsCopiedIntoTheWindowWithinTheClip) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(surface);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 100, 80, 32, surface->format->format);
    ASSERT_TRUE(picture);
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) +
                                      y * picture->pitch)[x] =
                SDL_MapRGB(picture->format, static_cast<Uint8>(x), static_cast<Uint8>(y), 7);
    SDL_Texture* copyable = mb::copyableTexture(renderer, picture);
    SDL_Texture* plain = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    ASSERT_TRUE(copyable && plain);

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Hanging over the window's left edge; the clip cuts its bottom rows.
    const SDL_Rect clip{0, 0, 640, 50};
    EXPECT_TRUE(mb::copyToWindow(renderer, copyable, {0, 0, 100, 80}, {-30, 20}, clip));
    const std::vector<Uint32> pixels = shown();
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 640 + x)]; };
    EXPECT_EQ(at(0, 20), 0x1E0007u) << "the picture's column 30, row 0";
    EXPECT_EQ(at(69, 49), 0x631D07u) << "its last column, row 29, the clip's last row";
    EXPECT_EQ(at(70, 20), 0u) << "right of the picture";
    EXPECT_EQ(at(10, 50), 0u) << "below the clip";
    EXPECT_EQ(at(10, 19), 0u) << "above the picture";

    EXPECT_FALSE(mb::copyToWindow(renderer, plain, {0, 0, 100, 80}, {0, 0}, clip));
    SDL_DestroyTexture(copyable);
    SDL_DestroyTexture(plain);
}

// A picture's rows as runs: clear pixels left out, solid runs apart from blended ones, and a short
// solid run between two blended ones blended with them.
// A label is fitted into its box over the layers, rendered near the box's height in its colour;
// without a text source it is left out.
TEST(PictureLabel, IsFittedIntoItsBoxOverTheLayers) {
    mb::Picture picture;
    picture.layers = {layer(mb::PictureLayer::Kind::Fill, {}, {0, 0, 0, 255})};
    picture.label = mb::PictureLabel{"Ad", {0.25f, 0.5f, 0.5f, 0.25f}, {255, 255, 0, 255}};
    std::vector<std::pair<std::string, int>> asked;
    // A "text" as wide as it is high, in the colour asked for.
    const mb::TextSource texts = [&](const std::string& text, int pixels, mb::Rgba8 c) {
        asked.emplace_back(text, pixels);
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, pixels, pixels, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
        return s;
    };
    const auto colourAt = [](SDL_Surface* s, int x, int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                               y * s->pitch)[x] &
               0xFFFFFF;
    };
    SDL_Surface* with = mb::composePicture(picture, 200, 100, {}, texts);
    ASSERT_TRUE(with);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"Ad", 25}}));
    EXPECT_EQ(colourAt(with, 100, 62), 0xFFFF00u) << "the box's centre";
    EXPECT_EQ(colourAt(with, 60, 62), 0u) << "beside the square text, inside the box";
    EXPECT_EQ(colourAt(with, 100, 20), 0u) << "above the box";
    SDL_FreeSurface(with);
    SDL_Surface* without = mb::composePicture(picture, 200, 100, {});
    ASSERT_TRUE(without);
    EXPECT_EQ(colourAt(without, 100, 62), 0u);
    SDL_FreeSurface(without);
}

TEST(PictureRuns, EachRowIsItsSolidAndBlendedRunsWithoutTheClearPixels) {
    struct Case {
        const char* row;  // '.' clear, '#' solid, '+' partly clear
        std::vector<mb::PixelRun> runs;
    };
    const std::vector<Case> cases = {
        {"....", {}},
        {"##########", {{0, 10, false}}},
        {"..++########++..", {{2, 2, true}, {4, 8, false}, {12, 2, true}}},
        {"+###+", {{0, 5, true}}},  // too short a copy: blended across
        {"+###.+", {{0, 1, true}, {1, 3, false}, {5, 1, true}}},  // a gap keeps them apart
        {"#+.+#", {{0, 1, false}, {1, 1, true}, {3, 1, true}, {4, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int w = static_cast<int>(std::strlen(c.row));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, 2, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(s);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w; ++x) {
                const Uint32 alpha = c.row[x] == '#' ? 0xFF : c.row[x] == '+' ? 0x80 : 0;
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    alpha << 24 | 0x336699;
            }
        const mb::PictureRuns runs = mb::runsOf(s);
        SDL_FreeSurface(s);
        ASSERT_EQ(runs.rows.size(), 3u);
        ASSERT_EQ(runs.rows[1], c.runs.size()) << "the first row's runs";
        ASSERT_EQ(runs.rows[2], 2 * c.runs.size()) << "the second row's, the same";
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(runs.runs[i].x, c.runs[i].x) << i;
            EXPECT_EQ(runs.runs[i].length, c.runs[i].length) << i;
            EXPECT_EQ(runs.runs[i].blended, c.runs[i].blended) << i;
        }
    }
}
