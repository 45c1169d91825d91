#include "platform/desktop/WindowCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mb {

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

namespace {

// The window's surface when a streaming texture of that format can be drawn straight into it.
SDL_Surface* windowFor(SDL_Renderer* renderer, SDL_Texture* texture, Uint32& format) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    int access = 0;
    if (!target || SDL_MUSTLOCK(target) ||
        SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || target->format->BytesPerPixel != 4)
        return nullptr;
    return target;
}

// The part of a picture placed there that lies in the window and the clip; false when none does.
bool shownPart(const SDL_Rect& placed, const SDL_Surface& target, const SDL_Rect& clip,
               SDL_Rect& shown) {
    const SDL_Rect whole{0, 0, target.w, target.h};
    SDL_Rect inWindow{};
    return SDL_IntersectRect(&placed, &whole, &inWindow) &&
           SDL_IntersectRect(&inWindow, &clip, &shown);
}

// A straight-alpha ARGB pixel over an opaque one (the Porter-Duff "over" operator), in the
// arithmetic of SDL's own blending here, so that a picture looks the same whichever draws it.
Uint32 over(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0xFF) return s;
    if (a == 0) return d;
    const Uint32 na = 255 - a;
    // Red and blue side by side in one word, then green (SWAR, SIMD within a register): each
    // product stays within its 16 bits.
    const Uint32 redBlue =
        (((s & 0xFF00FF) * a >> 8) & 0xFF00FF) + (((d & 0xFF00FF) * na >> 8) & 0xFF00FF);
    const Uint32 green = ((((s >> 8) & 0xFF) * a >> 8) + (((d >> 8) & 0xFF) * na >> 8)) << 8;
    return 0xFF000000 | redBlue | green;
}

}  // namespace

bool drawRunsToWindow(SDL_Renderer* renderer, SDL_Texture* texture, const PictureRuns& runs,
                      SDL_Point at, const SDL_Rect& clip) {
    Uint32 format = 0;
    SDL_Surface* target = windowFor(renderer, texture, format);
    if (!target || format != SDL_PIXELFORMAT_ARGB8888 ||
        target->format->format != SDL_PIXELFORMAT_XRGB8888)
        return false;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (runs.rows.size() != static_cast<std::size_t>(h) + 1) return false;
    SDL_Rect shown{};
    if (!shownPart({at.x, at.y, w, h}, *target, clip, shown)) return true;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_RenderFlush(renderer);
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const int row = y - at.y;
        const auto* from =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + row * pitch);
        auto* to =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch) +
            at.x;
        for (std::uint32_t i = runs.rows[static_cast<std::size_t>(row)];
             i < runs.rows[static_cast<std::size_t>(row) + 1]; ++i) {
            const PixelRun& r = runs.runs[i];
            // The span, cut to the shown columns, in the picture's own columns.
            const int x0 = std::max(static_cast<int>(r.x), shown.x - at.x);
            const int x1 = std::min(r.x + r.length, shown.x + shown.w - at.x);
            if (x0 >= x1) continue;
            if (!r.blended) {
                std::memcpy(to + x0, from + x0, static_cast<std::size_t>(x1 - x0) * 4);
                continue;
            }
            for (int x = x0; x < x1; ++x) to[x] = over(from[x], to[x]);
        }
    }
    SDL_UnlockTexture(texture);
    return true;
}

bool copyToWindow(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& src, SDL_Point at,
                  const SDL_Rect& clip) {
    Uint32 format = 0;
    SDL_Surface* target = windowFor(renderer, texture, format);
    if (!target || format != target->format->format) return false;
    const SDL_Rect placed{at.x, at.y, src.w, src.h};
    SDL_Rect shown{};
    if (!shownPart(placed, *target, clip, shown)) return true;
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
