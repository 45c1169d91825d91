#include "platform/desktop/WindowCopy.h"

#include <cstring>

namespace mb {

namespace {

// Opaque pixels with an alpha channel are the window's own where it has none in their place.
bool sameLayout(Uint32 picture, Uint32 window) {
    return picture == SDL_PIXELFORMAT_ARGB8888 && window == SDL_PIXELFORMAT_XRGB8888;
}

}  // namespace

SDL_Texture* copyableTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTexture(renderer, surface->format->format,
                                       SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

bool copyToWindow(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& src, SDL_Point at,
                  const SDL_Rect& clip) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    Uint32 format = 0;
    int access = 0;
    if (!target || SDL_MUSTLOCK(target) ||
        SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || target->format->BytesPerPixel != 4 ||
        (format != target->format->format && !sameLayout(format, target->format->format)))
        return false;
    const SDL_Rect placed{at.x, at.y, src.w, src.h};
    const SDL_Rect window_{0, 0, target->w, target->h};
    SDL_Rect inWindow{};
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&placed, &window_, &inWindow)) return true;
    if (!SDL_IntersectRect(&inWindow, &clip, &shown)) return true;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &src, &pixels, &pitch) != 0) return false;
    // What the renderer has queued lies under this picture.
    SDL_RenderFlush(renderer);
    const auto* from =
        static_cast<const Uint8*>(pixels) + (shown.y - placed.y) * pitch + (shown.x - placed.x) * 4;
    auto* to = static_cast<Uint8*>(target->pixels) + shown.y * target->pitch + shown.x * 4;
    for (int y = 0; y < shown.h; ++y)
        std::memcpy(to + y * target->pitch, from + y * pitch,
                    static_cast<std::size_t>(shown.w) * 4);
    SDL_UnlockTexture(texture);
    return true;
}

}  // namespace mb
