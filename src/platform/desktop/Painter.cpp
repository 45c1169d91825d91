#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "host/services/Log.h"
#include "platform/desktop/Raster.h"

namespace mb {

namespace {

std::filesystem::path firstExisting(std::initializer_list<const char*> candidates) {
    std::error_code ec;
    for (const char* c : candidates)
        if (std::filesystem::exists(c, ec)) return c;
    return {};
}

SDL_Texture* upload(SDL_Renderer* renderer, SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return t;
}

// An opaque picture in the window's own pixel format: the software renderer copies it with a
// plain memory copy, where a picture with an alpha channel is converted pixel by pixel.
SDL_Texture* uploadOpaque(SDL_Renderer* renderer, SDL_Surface* s, Uint32 windowFormat) {
    if (windowFormat == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_ALPHA(windowFormat))
        return upload(renderer, s);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, windowFormat, 0);
    if (!converted) return upload(renderer, s);
    SDL_FreeSurface(s);
    return upload(renderer, converted);
}

// A picture split into tiles: what is fully covered is copied without blending and what is
// clear is left out, so that only the edges of shapes are blended (the software renderer's
// blending costs several times a plain copy).
constexpr int kTile = 32;

struct Tiles {
    std::vector<SDL_Rect> opaque, blended;
};

Tiles tilesOf(SDL_Surface* s) {
    enum Kind { Clear, Opaque, Blended };
    const auto kindOf = [s](int x0, int y0) {
        bool anyClear = false, anyCovered = false;
        const int x1 = std::min(s->w, x0 + kTile), y1 = std::min(s->h, y0 + kTile);
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                              y * s->pitch);
            for (int x = x0; x < x1; ++x) {
                const Uint32 a = row[x] >> 24;
                if (a != 0xFF) anyClear = true;
                if (a != 0) anyCovered = true;
                if (anyClear && anyCovered) return Blended;
            }
        }
        return anyCovered ? Opaque : Clear;
    };
    Tiles tiles;
    for (int y = 0; y < s->h; y += kTile) {
        const int h = std::min(kTile, s->h - y);
        // Neighbouring tiles of a kind in a row go in one piece.
        for (int x = 0; x < s->w;) {
            const Kind kind = kindOf(x, y);
            int end = x + kTile;
            while (end < s->w && kindOf(end, y) == kind) end += kTile;
            end = std::min(end, s->w);
            if (kind != Clear)
                (kind == Opaque ? tiles.opaque : tiles.blended).push_back({x, y, end - x, h});
            x = end;
        }
    }
    return tiles;
}

}  // namespace

std::filesystem::path findTextFont() {
    return firstExisting({"/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
                          "/usr/share/fonts/truetype/comic-neue/ComicNeue-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
}

std::filesystem::path findEmojiFont() {
    return firstExisting({"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"});
}

Painter::Painter(SDL_Renderer* renderer, const PainterFiles& files, Log& diagnostics)
    : renderer_(renderer),
      diagnostics_(diagnostics),
      glyphs_(files.emojiFont, files.cacheDir, diagnostics) {
    if (!files.textFont.empty()) font_ = TTF_OpenFont(files.textFont.c_str(), 40);
    if (!font_)
        diagnostics_.write(
            "text: no font for texts (install fonts-comic-neue); texts are not shown");
    else
        TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);
    star_ = upload(renderer_, makeStar(64));
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_))
        windowFormat_ = SDL_GetWindowPixelFormat(window);
}

Painter::~Painter() {
    for (auto& [key, held] : pictures_) SDL_DestroyTexture(held.texture);
    for (auto& [key, held] : texts_) SDL_DestroyTexture(held.texture);
    if (star_) SDL_DestroyTexture(star_);
    if (font_) TTF_CloseFont(font_);
}

void Painter::trim() {
    // Pictures the new scene drew in its first frames stay; the rest go, and so do the glyphs,
    // which the cache folder gives back quickly when a picture is composed again.
    std::erase_if(pictures_, [this](auto& entry) {
        if (entry.second.lastUsed + 2 >= frame_) return false;
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
    glyphs_.clear();
}

Painter::Held* Painter::pictureTexture(const Picture& picture, int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
    const auto key = std::make_tuple(&picture, width, height);
    if (auto it = pictures_.find(key); it != pictures_.end()) return &it->second;
    const GlyphSource glyphs = [this](const std::string& e) { return glyphs_.glyph(e); };
    SDL_Surface* s = composePicture(picture, width, height, glyphs);
    if (!s) return nullptr;
    Tiles tiles = tilesOf(s);
    const bool opaque =
        tiles.blended.empty() && tiles.opaque.size() * kTile >= static_cast<std::size_t>(height);
    SDL_Texture* t = opaque ? uploadOpaque(renderer_, s, windowFormat_) : upload(renderer_, s);
    if (!t) return nullptr;
    Held& held = pictures_[key];
    held.texture = t;
    held.width = width;
    held.height = height;
    held.lastUsed = frame_;
    held.opaque = opaque;
    if (!opaque) {
        held.opaqueParts = std::move(tiles.opaque);
        held.blendedParts = std::move(tiles.blended);
    }
    return &held;
}

Painter::Held* Painter::textTexture(const DrawItem& item, float scale) {
    if (!font_) return nullptr;
    const int size =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(item.fontSize) * scale)));
    const int wrap = item.wrap ? std::max(1, static_cast<int>(item.width * scale)) : 0;
    const Rgba8 c = item.color;
    std::string key = item.text;
    key += '\x1f' + std::to_string(size) + ',' + std::to_string(wrap) + ',' + std::to_string(c.r) +
           ',' + std::to_string(c.g) + ',' + std::to_string(c.b);
    if (auto it = texts_.find(key); it != texts_.end()) return &it->second;

    TTF_SetFontSize(font_, size);
    const SDL_Color fill{static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b),
                         255};
    const auto render = [&](SDL_Color colour) {
        return wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font_, item.text.c_str(), colour,
                                                         static_cast<Uint32>(wrap))
                        : TTF_RenderUTF8_Blended(font_, item.text.c_str(), colour);
    };
    // A dark outline keeps light text readable on any picture.
    const int outline = std::max(1, size / 14);
    TTF_SetFontOutline(font_, outline);
    SDL_Surface* back = render({40, 24, 64, 255});
    TTF_SetFontOutline(font_, 0);
    SDL_Surface* front = render(fill);
    if (back && front) {
        SDL_SetSurfaceBlendMode(front, SDL_BLENDMODE_BLEND);
        SDL_Rect at{outline, outline, front->w, front->h};
        SDL_BlitSurface(front, nullptr, back, &at);
    }
    SDL_FreeSurface(front);
    const int w = back ? back->w : 0, h = back ? back->h : 0;
    SDL_Texture* t = upload(renderer_, back);
    if (!t) return nullptr;
    Held& held = texts_[key];
    held.texture = t;
    held.width = w;
    held.height = h;
    held.lastUsed = frame_;
    return &held;
}

void Painter::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, float rotation,
                   const SDL_FPoint* pivot, bool flipX) {
    // Turning and mirroring cost the software renderer a copy of the picture; most need neither.
    if (std::fabs(rotation) < 0.01f && !flipX) {
        SDL_RenderCopyF(renderer_, texture, src, &dst);
        return;
    }
    SDL_RenderCopyExF(renderer_, texture, src, &dst, rotation, pivot,
                      flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

Painter::Placement Painter::place(const DrawItem& item, const Letterbox& box) {
    Placement p;
    if (!item.picture || item.alpha <= 0 || item.fill <= 0) return p;
    // Composed at the size it shows at, the picture is copied without scaling, which is what
    // the software renderer does fastest; only an animation's growing scales it.
    const int w = static_cast<int>(std::lround(item.width * box.scale));
    const int h = static_cast<int>(std::lround(item.height * box.scale));
    p.held = pictureTexture(*item.picture, w, h);
    if (!p.held) return p;
    const Vec2 centre = box.toWindow({item.centreX, item.centreY});
    const float fill = std::min(1.0f, item.fill);
    const int shown = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * fill)));
    p.src = {0, 0, shown, h};
    const float dw = static_cast<float>(w) * item.scale, dh = static_cast<float>(h) * item.scale;
    p.dst = {std::round(centre.x - dw / 2), std::round(centre.y - dh / 2),
             static_cast<float>(shown) * item.scale, dh};
    p.pivot = {dw / 2, dh / 2};
    p.alpha = static_cast<Uint8>(std::lround(255 * std::clamp(item.alpha, 0.0f, 1.0f)));
    return p;
}

bool Painter::covers(const DrawItem& item, const Letterbox& box, const SDL_Rect& view) {
    if (item.kind != DrawItem::Kind::Picture || std::fabs(item.rotation) >= 0.01f) return false;
    const Placement p = place(item, box);
    if (!p.held || !p.held->opaque || p.alpha != 255) return false;
    return p.dst.x <= static_cast<float>(view.x) && p.dst.y <= static_cast<float>(view.y) &&
           p.dst.x + p.dst.w >= static_cast<float>(view.x + view.w) &&
           p.dst.y + p.dst.h >= static_cast<float>(view.y + view.h);
}

void Painter::drawPicture(const DrawItem& item, const Letterbox& box) {
    const Placement p = place(item, box);
    if (!p.held) return;
    p.held->lastUsed = frame_;
    const bool plain = p.alpha == 255 && item.scale == 1 && std::fabs(item.rotation) < 0.01f &&
                       !item.flipX && p.src.w == p.held->width;
    if (plain && !p.held->opaque) {
        SDL_SetTextureAlphaMod(p.held->texture, 255);
        const auto parts = [&](const std::vector<SDL_Rect>& rects, SDL_BlendMode mode) {
            SDL_SetTextureBlendMode(p.held->texture, mode);
            for (const SDL_Rect& r : rects) {
                const SDL_FRect at{p.dst.x + static_cast<float>(r.x),
                                   p.dst.y + static_cast<float>(r.y), static_cast<float>(r.w),
                                   static_cast<float>(r.h)};
                SDL_RenderCopyF(renderer_, p.held->texture, &r, &at);
            }
        };
        parts(p.held->opaqueParts, SDL_BLENDMODE_NONE);
        parts(p.held->blendedParts, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_SetTextureAlphaMod(p.held->texture, p.alpha);
    SDL_SetTextureBlendMode(p.held->texture, p.held->opaque && p.alpha == 255
                                                 ? SDL_BLENDMODE_NONE
                                                 : SDL_BLENDMODE_BLEND);
    copy(p.held->texture, &p.src, p.dst, item.rotation, &p.pivot, item.flipX);
}

void Painter::drawText(const DrawItem& item, const Letterbox& box) {
    if (item.alpha <= 0 || item.fontSize <= 0) return;
    Held* held = textTexture(item, box.scale);
    if (!held) return;
    held->lastUsed = frame_;
    const Vec2 topLeft =
        box.toWindow({item.centreX - item.width / 2, item.centreY - item.height / 2});
    const float bw = item.width * box.scale, bh = item.height * box.scale;
    const float tw = static_cast<float>(held->width), th = static_cast<float>(held->height);
    float x = topLeft.x + (bw - tw) / 2, y = topLeft.y;
    switch (item.anchor) {
        case TextAnchor::UpperLeft:
            x = topLeft.x;
            break;
        case TextAnchor::UpperCenter:
            break;
        case TextAnchor::UpperRight:
            x = topLeft.x + bw - tw;
            break;
        case TextAnchor::MiddleCenter:
            y = topLeft.y + (bh - th) / 2;
            break;
    }
    const SDL_FRect dst{std::round(x), std::round(y), tw, th};
    SDL_SetTextureAlphaMod(
        held->texture, static_cast<Uint8>(std::lround(255 * std::clamp(item.alpha, 0.0f, 1.0f))));
    copy(held->texture, nullptr, dst, item.rotation, nullptr, false);
}

void Painter::drawSparkle(const DrawItem& item, const Letterbox& box) {
    if (!star_ || item.alpha <= 0) return;
    const Vec2 centre = box.toWindow({item.centreX, item.centreY});
    const float w = item.width * item.scale * box.scale, h = item.height * item.scale * box.scale;
    const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    SDL_SetTextureColorMod(star_, static_cast<Uint8>(item.color.r),
                           static_cast<Uint8>(item.color.g), static_cast<Uint8>(item.color.b));
    SDL_SetTextureAlphaMod(
        star_, static_cast<Uint8>(std::lround(255 * std::clamp(item.alpha, 0.0f, 1.0f))));
    copy(star_, nullptr, dst, item.rotation, nullptr, false);
}

void Painter::draw(const std::vector<DrawItem>& items, const Letterbox& box) {
    ++frame_;
    const SDL_Rect view{static_cast<int>(std::lround(box.offsetX)),
                        static_cast<int>(std::lround(box.offsetY)),
                        static_cast<int>(std::lround(box.logicalWidth * box.scale)),
                        static_cast<int>(std::lround(box.logicalHeight * box.scale))};
    // What lies under an opaque picture covering the whole screen (a scene's backdrop over the
    // one behind it) is not drawn at all.
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = items.size(); i-- > 0 && !covered;) {
        covered = covers(items[i], box, view);
        if (covered) first = i;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (!covered) {
        SDL_RenderClear(renderer_);
    } else {
        // Only the letterbox bars around the screen are cleared.
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer_, &ww, &wh);
        const SDL_Rect bars[] = {{0, 0, ww, view.y},
                                 {0, view.y + view.h, ww, wh - view.y - view.h},
                                 {0, view.y, view.x, view.h},
                                 {view.x + view.w, view.y, ww - view.x - view.w, view.h}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
    SDL_RenderSetClipRect(renderer_, &view);
    for (std::size_t i = first; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        switch (item.kind) {
            case DrawItem::Kind::Picture:
                drawPicture(item, box);
                break;
            case DrawItem::Kind::Text:
                drawText(item, box);
                break;
            case DrawItem::Kind::Sparkle:
                drawSparkle(item, box);
                break;
        }
    }
    // Texts change often (the frame-rate readout every frame), and a picture that grows in a
    // tween leaves a texture at every size it passed: what has not shown for a while goes.
    const auto unused = [this](std::uint64_t frames) {
        return [this, frames](auto& entry) {
            if (entry.second.lastUsed + frames >= frame_) return false;
            SDL_DestroyTexture(entry.second.texture);
            return true;
        };
    };
    std::erase_if(texts_, unused(30));
    std::erase_if(pictures_, unused(120));
}

}  // namespace mb
