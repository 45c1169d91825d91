#pragma once

// Opaque pictures copied straight into the window's pixels. SDL's software renderer copies with a
// loop of 8-byte moves, and each line of the window it writes is first fetched from the display
// server's core, which has just read it to show the last frame; the C library's copy writes whole
// lines without fetching them, three times faster for a backdrop that fills the window.

#include <SDL.h>

#include "platform/desktop/Raster.h"

namespace mb {

// A texture of a surface whose pixels the software renderer hands out (a streaming texture), in
// the surface's format: the window's own for an opaque picture, 32-bit ARGB for one drawn in
// runs; nullptr when SDL cannot make one. The surface stays the caller's.
SDL_Texture* copyableTexture(SDL_Renderer* renderer, SDL_Surface* surface);

// Copies the part `src` of such a texture to the window's pixels at `at`, within `clip`, after
// what the renderer has queued; every pixel of the part must be opaque. False when it cannot
// (another renderer, another pixel format): the caller draws it through the renderer instead.
bool copyToWindow(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& src, SDL_Point at,
                  const SDL_Rect& clip);

// Draws a 32-bit ARGB streaming texture at `at`, within `clip`, as the picture's run-length spans
// (span drawing, PictureRuns in Raster.h): solid runs copied, the others blended over what is
// there. A picture's partly clear pixels are a thin rim; drawn in square pieces, SDL blends many
// more. False when it cannot (as copyToWindow).
bool drawRunsToWindow(SDL_Renderer* renderer, SDL_Texture* texture, const PictureRuns& runs,
                      SDL_Point at, const SDL_Rect& clip);

}  // namespace mb
