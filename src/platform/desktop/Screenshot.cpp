/*
 * Reads the renderer's current output back into a 24-bit surface and saves that as a PNG, handing
 * an SDL or SDL_image failure back as text.
 */
#include "platform/desktop/Screenshot.h"

#include <SDL_image.h>

namespace mb {

std::string Screenshot::write(SDL_Renderer* renderer, const std::filesystem::path& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    std::string error;
    if (!shot || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                      shot->pitch) != 0)
        error = SDL_GetError();
    else if (IMG_SavePNG(shot, file.c_str()) != 0)
        error = IMG_GetError();
    // Reached on every path: SDL_FreeSurface accepts the null of a failed creation.
    SDL_FreeSurface(shot);
    return error.empty() ? "" : "cannot write the screenshot \"" + file.string() + "\": " + error;
}

}  // namespace mb
