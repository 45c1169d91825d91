#pragma once

// Pictures drawn into pixels in code: the shapes of the art catalogue with smooth edges, emoji
// glyphs fitted into their boxes, and the star of the sparkles. Surfaces are 32-bit ARGB with
// straight alpha.

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/desktop/ArtCatalogue.h"

namespace mb {

// The glyph of an emoji text, or nullptr when there is none; the surface stays owned by the
// caller's cache.
using GlyphSource = std::function<SDL_Surface*(const std::string& emoji)>;

// A new surface of that size holding the picture's layers drawn in order; nullptr when SDL cannot
// make one.
SDL_Surface* composePicture(const Picture& picture, int width, int height,
                            const GlyphSource& glyphs);
// A white five-pointed star on a clear square.
SDL_Surface* makeStar(int size);

}  // namespace mb
