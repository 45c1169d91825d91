// The art catalogue's image layers: a stamp file is drawn fitted into its box, and a missing one
// shows the grey placeholder with one diagnostic line however often it is drawn.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "host/base/Log.h"
#include "platform/desktop/Raster.h"
#include "platform/desktop/StampImages.h"
#include "platform/drawing/ArtCatalogue.h"

namespace {

Uint32 pixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

mb::Picture imagePicture(const std::string& file) {
    mb::PictureLayer l;
    l.kind = mb::PictureLayer::Kind::Image;
    l.image = file;
    mb::Picture p;
    p.layers = {l};
    return p;
}

TEST(StampImages, AStampIsDrawnFittedAndAMissingOneIsAPlaceholderSaidOnce) {
    TempFolder root;
    std::filesystem::create_directories(root.path() / "household");
    // A red stamp twice as tall as wide: fitted into a square it fills the middle half.
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 10, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(red);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(red, (root.path() / "household" / "red.png").c_str()), 0);
    SDL_FreeSurface(red);

    mb::Log diagnostics;
    mb::StampImages images(root.path(), diagnostics);
    const mb::GlyphSource noGlyphs = [](const std::string&) { return nullptr; };
    const mb::ImageSource source = [&](const std::string& f) { return images.image(f); };

    SDL_Surface* drawn =
        mb::composePicture(imagePicture("household/red.png"), 40, 40, noGlyphs, {}, source);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(pixelAt(drawn, 20, 20), 0xFFFF0000u);  // the middle: the stamp, solid red
    EXPECT_EQ(pixelAt(drawn, 2, 20) >> 24, 0u);      // beside it: clear
    SDL_FreeSurface(drawn);
    EXPECT_TRUE(diagnostics.lines().empty());

    for (int i = 0; i < 3; ++i) {
        SDL_Surface* missing =
            mb::composePicture(imagePicture("household/gone.png"), 40, 40, noGlyphs, {}, source);
        ASSERT_TRUE(missing);
        const mb::Rgba8 grey = mb::ArtCatalogue::placeholder().layers.at(0).color;
        const Uint32 expected = 0xFF000000u | static_cast<Uint32>(grey.r) << 16 |
                                static_cast<Uint32>(grey.g) << 8 | static_cast<Uint32>(grey.b);
        EXPECT_EQ(pixelAt(missing, 20, 4), expected);
        SDL_FreeSurface(missing);
    }
    ASSERT_EQ(diagnostics.lines().size(), 1u);
    EXPECT_NE(diagnostics.lines()[0].find((root.path() / "household" / "gone.png").string()),
              std::string::npos)
        << diagnostics.lines()[0];
    EXPECT_NE(diagnostics.lines()[0].find("a grey placeholder shows"), std::string::npos);
}

}  // namespace
