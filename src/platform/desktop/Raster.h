#pragma once

// Pictures drawn into pixels in code: the shapes of the art catalogue with smooth edges, emoji
// glyphs and labels fitted into their boxes, and the star of the sparkles. Surfaces are 32-bit ARGB
// with straight alpha.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/drawing/ArtCatalogue.h"

namespace mb {

// The glyph of an emoji text, or nullptr when there is none; the surface stays owned by the
// caller's cache.
using GlyphSource = std::function<SDL_Surface*(const std::string& emoji)>;
// The picture of an image layer's file, or nullptr when it cannot be had (the layer then shows
// the grey placeholder); owned by the caller's cache like the glyphs.
using ImageSource = std::function<SDL_Surface*(const std::string& file)>;

// A new surface holding a text rendered at about that height in pixels, in that colour, which
// the caller frees; nullptr when there is no font.
using TextSource = std::function<SDL_Surface*(const std::string& text, int pixels, Rgba8 colour)>;

// A new surface of that size holding the picture's layers drawn in order, then its label (left
// out without a text source); nullptr when SDL cannot make one.
SDL_Surface* composePicture(const Picture& picture, int width, int height,
                            const GlyphSource& glyphs, const TextSource& texts = {},
                            const ImageSource& images = {});
// A white five-pointed star on a clear square.
SDL_Surface* makeStar(int size);

// A picture cut into tiles of kTile pixels, neighbours of a kind in a row joined (a run-length
// merge along the row): the pieces fully covered, to be copied without blending, and those partly
// clear, to be blended; wholly clear tiles are left out. The software renderer's blending costs
// several times a plain copy, and most of a shape is its solid inside.
constexpr int kTile = 32;
struct PictureTiles {
    std::vector<SDL_Rect> opaque, blended;
};
PictureTiles tilesOf(SDL_Surface* surface);

// A picture row by row as runs of pixels that show, a run-length encoding of its alpha: solid
// runs, copied as they are, and runs with partly clear pixels, blended; the clear rest is left
// out; a short solid run between two blended ones joins them. Drawn span by span (WindowCopy.h).
// Rows are consecutive: row y's runs are runs[rows[y]] up to runs[rows[y + 1]].
struct PixelRun {
    std::uint16_t x = 0, length = 0;
    bool blended = false;
};
struct PictureRuns {
    std::vector<PixelRun> runs;
    std::vector<std::uint32_t> rows;  // height + 1 entries
};
PictureRuns runsOf(SDL_Surface* surface);

}  // namespace mb
