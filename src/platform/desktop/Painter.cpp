// The painter turns items into strokes and draws them with three shortcuts (pictures in copied
// and blended pieces or run-length spans, occlusion culling of what a backdrop hides, dirty
// rectangles for what changed since the last frame), which all work on the same strokes and
// textures; apart, each would reach into the others' state. The textures themselves are kept in
// TextureCache.h, the texts rendered in TextPainter.h.

#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/desktop/Raster.h"
#include "platform/desktop/WindowCopy.h"

namespace mb {

namespace {

// Copyable: its pixels can be copied straight into the window's (WindowCopy.h).
SDL_Texture* upload(SDL_Renderer* renderer, SDL_Surface* s, bool copyable = false) {
    if (!s) return nullptr;
    SDL_Texture* t = copyable ? copyableTexture(renderer, s) : nullptr;
    if (!t) t = SDL_CreateTextureFromSurface(renderer, s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return t;
}

// An opaque picture in the window's own pixel format: the software renderer copies it with a
// plain memory copy, where a picture with an alpha channel is converted pixel by pixel.
// Drawn into the window's own pixels, it is copied there straight (WindowCopy.h).
SDL_Texture* uploadOpaque(SDL_Renderer* renderer, SDL_Surface* s, Uint32 windowFormat,
                          bool intoWindowPixels) {
    if (windowFormat == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_ALPHA(windowFormat))
        return upload(renderer, s);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, windowFormat, 0);
    if (!converted) return upload(renderer, s);
    SDL_FreeSurface(s);
    if (intoWindowPixels) {
        if (SDL_Texture* t = copyableTexture(renderer, converted)) {
            SDL_FreeSurface(converted);
            return t;
        }
    }
    return upload(renderer, converted);
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, const PainterFiles& files, Log& diagnostics)
    : renderer_(renderer),
      glyphs_(files.emojiFont, files.cacheDir, diagnostics),
      images_(files.stampsDir, diagnostics),
      text_(files.textFont, diagnostics) {
    star_ = upload(renderer_, makeStar(kStarSize));
    SDL_RendererInfo info{};
    keepsPixels_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
                   std::string_view(info.name) == "software";
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_))
        windowFormat_ = SDL_GetWindowPixelFormat(window);
}

Painter::~Painter() {
    if (star_) SDL_DestroyTexture(star_);
}

void Painter::trim() {
    // Before a new scene's first frame everything goes: kept, the old scene's pictures would
    // stay beside the new scene's while it composes them. The few both scenes show are composed
    // again quickly, and the glyphs come back from the cache folder.
    cache_.clear();
    glyphs_.clear();
    images_.clear();
    // A new texture may take a freed one's address: the next frame is drawn whole.
    damage_.forget();
}

CachedTexture Painter::composedTexture(const Picture& picture, int width, int height) {
    const GlyphSource glyphs = [this](const std::string& e) { return glyphs_.glyph(e); };
    const TextSource texts = [this](const std::string& text, int pixels, Rgba8 colour) {
        return text_.render(text, pixels, 0, colour);
    };
    const ImageSource images = [this](const std::string& f) { return images_.image(f); };
    SDL_Surface* s = composePicture(picture, width, height, glyphs, texts, images);
    if (!s) return {};
    PictureTiles tiles = tilesOf(s);
    // Opaque: every row of tiles is one covered piece from edge to edge.
    const bool opaque =
        tiles.blended.empty() &&
        tiles.opaque.size() == static_cast<std::size_t>((height + kTile - 1) / kTile) &&
        std::all_of(tiles.opaque.begin(), tiles.opaque.end(),
                    [width](const SDL_Rect& r) { return r.w == width; });
    // Runs are read before the upload lets the surface go.
    PictureRuns runs = !opaque && keepsPixels_ ? runsOf(s) : PictureRuns{};
    CachedTexture made;
    made.texture = opaque ? uploadOpaque(renderer_, s, windowFormat_, keepsPixels_)
                          : upload(renderer_, s, keepsPixels_);
    if (!made.texture) return {};
    made.width = width;
    made.height = height;
    made.opaque = opaque;
    if (!opaque) {
        made.opaqueParts = std::move(tiles.opaque);
        made.blendedParts = std::move(tiles.blended);
        made.runs = std::move(runs);
    }
    return made;
}

Painter::Stroke Painter::pictureStroke(const DrawItem& item, const Letterbox& box) {
    Stroke k;
    if (!item.picture || item.alpha <= 0 || item.fill <= 0) return k;
    // Composed at the size it shows at, the picture is copied without scaling, which is what
    // the software renderer does fastest; only an animation's growing scales it (and the cache's
    // choice of size while the picture is resized or pulses).
    const TextureCache::Sized sized = cache_.picture(
        *item.picture, item.object, static_cast<int>(std::lround(item.width * box.scale)),
        static_cast<int>(std::lround(item.height * box.scale)), item.scale,
        [this](const Picture& p, int width, int height) {
            return composedTexture(p, width, height);
        });
    CachedTexture* held = sized.texture;
    if (!held) return k;
    const int w = sized.width, h = sized.height;
    const float scale = sized.scale;
    k.texture = held->texture;
    const Vec2 centre = box.toWindow({item.centreX, item.centreY});
    const float fill = std::min(1.0f, item.fill);
    const int shown =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(held->width) * fill)));
    k.src = {0, 0, shown, held->height};
    const float dw = static_cast<float>(w) * scale, dh = static_cast<float>(h) * scale;
    k.dst = {std::round(centre.x - dw / 2), std::round(centre.y - dh / 2),
             dw * static_cast<float>(shown) / static_cast<float>(held->width), dh};
    k.pivot = {dw / 2, dh / 2};
    k.rotation = item.rotation;
    k.flipX = item.flipX;
    k.alpha = static_cast<Uint8>(std::lround(255 * std::clamp(item.alpha, 0.0f, 1.0f)));
    k.opaque = held->opaque;
    const bool plain = k.alpha == 255 && scale == 1 && held->width == w && held->height == h &&
                       std::fabs(item.rotation) < 0.01f && !item.flipX && shown == w;
    if (plain && !held->opaque) k.pieces = held;
    k.copies = plain && held->opaque && keepsPixels_;
    return k;
}

Painter::Stroke Painter::textStroke(const DrawItem& item, const Letterbox& box) {
    Stroke k;
    if (item.alpha <= 0 || item.fontSize <= 0 || !text_.hasFont()) return k;
    const int size =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(item.fontSize) * box.scale)));
    const int wrap = item.wrap ? std::max(1, static_cast<int>(item.width * box.scale)) : 0;
    const CachedTexture* held = cache_.text(item.text, size, wrap, item.color, [&] {
        SDL_Surface* s = text_.render(item.text, size, wrap, item.color);
        CachedTexture made;
        made.width = s ? s->w : 0;
        made.height = s ? s->h : 0;
        made.texture = upload(renderer_, s);
        return made;
    });
    if (!held) return k;
    k.texture = held->texture;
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
    k.src = {0, 0, held->width, held->height};
    k.dst = {std::round(x), std::round(y), tw, th};
    k.pivot = {tw / 2, th / 2};
    k.rotation = item.rotation;
    k.alpha = static_cast<Uint8>(std::lround(255 * std::clamp(item.alpha, 0.0f, 1.0f)));
    return k;
}

Painter::Stroke Painter::sparkleStroke(const DrawItem& item, const Letterbox& box) {
    Stroke k;
    if (!star_ || item.alpha <= 0) return k;
    k.texture = star_;
    const Vec2 centre = box.toWindow({item.centreX, item.centreY});
    const float w = item.width * item.scale * box.scale, h = item.height * item.scale * box.scale;
    k.src = {0, 0, kStarSize, kStarSize};
    k.dst = {centre.x - w / 2, centre.y - h / 2, w, h};
    k.pivot = {w / 2, h / 2};
    k.rotation = item.rotation;
    k.alpha = static_cast<Uint8>(std::lround(255 * std::clamp(item.alpha, 0.0f, 1.0f)));
    k.tint = {static_cast<Uint8>(item.color.r), static_cast<Uint8>(item.color.g),
              static_cast<Uint8>(item.color.b), 255};
    return k;
}

Painter::Stroke Painter::strokeOf(const DrawItem& item, const Letterbox& box) {
    switch (item.kind) {
        case DrawItem::Kind::Picture:
            return pictureStroke(item, box);
        case DrawItem::Kind::Text:
            return textStroke(item, box);
        case DrawItem::Kind::Sparkle:
            return sparkleStroke(item, box);
    }
    return {};
}

std::optional<std::pair<float, float>> Painter::coveredSpan(const Stroke& k, const SDL_Rect& view) {
    if (!k.texture || !k.opaque || k.alpha != 255 || std::fabs(k.rotation) >= 0.01f || k.flipX ||
        k.dst.y > static_cast<float>(view.y) ||
        k.dst.y + k.dst.h < static_cast<float>(view.y + view.h))
        return std::nullopt;
    return std::make_pair(k.dst.x, k.dst.x + k.dst.w);
}

bool Painter::hidesTheView(std::vector<std::pair<float, float>> spans, const SDL_Rect& view) {
    std::sort(spans.begin(), spans.end());
    float reached = static_cast<float>(view.x);
    for (const auto& [from, to] : spans)
        if (from <= reached) reached = std::max(reached, to);
    return reached >= static_cast<float>(view.x + view.w);
}

std::uint64_t Painter::keyOf(const Stroke& k) {
    return KeyHash()
        .add(k.texture)
        .add(k.src)
        .add(k.dst)
        .add(k.rotation)
        .add(k.flipX)
        .add(k.alpha)
        .add(k.tint)
        .value();
}

SDL_Rect Painter::boundsOf(const Stroke& k) {
    // A turned item stays within the circle around its pivot that holds the whole box.
    float x0 = k.dst.x, y0 = k.dst.y, x1 = k.dst.x + k.dst.w, y1 = k.dst.y + k.dst.h;
    if (std::fabs(k.rotation) >= 0.01f) {
        const float cx = k.dst.x + k.pivot.x, cy = k.dst.y + k.pivot.y;
        const float r = std::sqrt(k.dst.w * k.dst.w + k.dst.h * k.dst.h) +
                        std::sqrt(k.pivot.x * k.pivot.x + k.pivot.y * k.pivot.y);
        x0 = cx - r, y0 = cy - r, x1 = cx + r, y1 = cy + r;
    }
    const int left = static_cast<int>(std::floor(x0)) - 1,
              top = static_cast<int>(std::floor(y0)) - 1;
    return {left, top, static_cast<int>(std::ceil(x1)) + 1 - left,
            static_cast<int>(std::ceil(y1)) + 1 - top};
}

void Painter::paint(const Stroke& k) {
    if (!k.texture) return;
    SDL_SetTextureColorMod(k.texture, k.tint.r, k.tint.g, k.tint.b);
    SDL_SetTextureAlphaMod(k.texture, k.alpha);
    if (k.pieces) {
        // Scaled (an animation's growing), neighbouring pieces still meet at the same pixel.
        const float sx = k.dst.w / static_cast<float>(k.src.w);
        const float sy = k.dst.h / static_cast<float>(k.src.h);
        const auto edge = [](float origin, int at, float scale) {
            return static_cast<int>(std::lround(origin + static_cast<float>(at) * scale));
        };
        // Unscaled and untinted, it is drawn straight into the window's pixels, row by row in
        // run-length spans (WindowCopy.h).
        if (keepsPixels_ && sx == 1 && sy == 1 && untinted(k) &&
            drawRunsToWindow(renderer_, k.texture, k.pieces->runs,
                             {static_cast<int>(k.dst.x), static_cast<int>(k.dst.y)}, clip_))
            return;
        const auto parts = [&](const std::vector<SDL_Rect>& rects, SDL_BlendMode mode) {
            SDL_SetTextureBlendMode(k.texture, mode);
            for (const SDL_Rect& r : rects) {
                const int x0 = edge(k.dst.x, r.x, sx), x1 = edge(k.dst.x, r.x + r.w, sx);
                const int y0 = edge(k.dst.y, r.y, sy), y1 = edge(k.dst.y, r.y + r.h, sy);
                const SDL_Rect at{x0, y0, x1 - x0, y1 - y0};
                if (at.w > 0 && at.h > 0) SDL_RenderCopy(renderer_, k.texture, &r, &at);
            }
        };
        parts(k.pieces->opaqueParts, SDL_BLENDMODE_NONE);
        parts(k.pieces->blendedParts, SDL_BLENDMODE_BLEND);
        return;
    }
    if (k.copies && untinted(k) &&
        copyToWindow(renderer_, k.texture, k.src,
                     {static_cast<int>(k.dst.x), static_cast<int>(k.dst.y)}, clip_))
        return;
    SDL_SetTextureBlendMode(k.texture,
                            k.opaque && k.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Turning and mirroring cost the software renderer a copy of the picture; most need neither.
    if (std::fabs(k.rotation) < 0.01f && !k.flipX) {
        SDL_RenderCopyF(renderer_, k.texture, &k.src, &k.dst);
        return;
    }
    SDL_RenderCopyExF(renderer_, k.texture, &k.src, &k.dst, k.rotation, &k.pivot,
                      k.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void Painter::draw(const std::vector<DrawItem>& items, const Letterbox& box) {
    cache_.beginFrame();
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    const SDL_Rect view{static_cast<int>(std::lround(box.offsetX)),
                        static_cast<int>(std::lround(box.offsetY)),
                        static_cast<int>(std::lround(box.logicalWidth * box.scale)),
                        static_cast<int>(std::lround(box.logicalHeight * box.scale))};
    // Occlusion culling, from the top down: what lies under an opaque picture covering the whole
    // screen (a scene's backdrop over the one behind it) is not composed or drawn at all.
    // A scrolling backdrop is two copies side by side, which hide the view together.
    strokes_.assign(items.size(), {});
    std::size_t first = 0;
    bool covered = false;
    std::vector<std::pair<float, float>> spans;
    for (std::size_t i = items.size(); i-- > 0 && !covered;) {
        strokes_[i] = strokeOf(items[i], box);
        if (const auto span = coveredSpan(strokes_[i], view)) spans.push_back(*span);
        covered = !spans.empty() && hidesTheView(spans, view);
        if (covered) first = i;
    }

    // Dirty rectangles: with the window's pixels kept, only the parts that changed are redrawn.
    damage_.begin(KeyHash().add(ww).add(wh).add(view).add(covered).value());
    for (std::size_t i = first; i < strokes_.size(); ++i)
        if (strokes_[i].texture) {
            const SDL_Rect b = boundsOf(strokes_[i]);
            damage_.mark(keyOf(strokes_[i]), {b.x, b.y, b.w, b.h});
        }
    FrameDamage::Redraw redraw = damage_.finish(changed_);
    parts_.clear();
    for (const PixelRect& r : changed_) parts_.push_back({r.x, r.y, r.w, r.h});
    if (!keepsPixels_) redraw = FrameDamage::Redraw::All;
    if (redraw == FrameDamage::Redraw::All) {
        parts_.assign(1, view);
    } else {
        std::size_t kept = 0;
        for (const SDL_Rect& part : parts_)
            if (SDL_Rect inView; SDL_IntersectRect(&part, &view, &inView)) parts_[kept++] = inView;
        parts_.resize(kept);
        if (parts_.empty()) redraw = FrameDamage::Redraw::Nothing;
    }

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (redraw == FrameDamage::Redraw::All && !covered) {
        SDL_RenderClear(renderer_);
    } else if (redraw == FrameDamage::Redraw::All) {
        // Only the letterbox bars around the screen are cleared.
        const SDL_Rect bars[] = {{0, 0, ww, view.y},
                                 {0, view.y + view.h, ww, wh - view.y - view.h},
                                 {0, view.y, view.x, view.h},
                                 {view.x + view.w, view.y, ww - view.x - view.w, view.h}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
    if (redraw == FrameDamage::Redraw::Nothing) parts_.clear();
    // Each part is drawn again whole, from the black screen or the backdrop that hides it up, so
    // parts that overlap each other come out the same.
    for (const SDL_Rect& clip : parts_) {
        if (redraw == FrameDamage::Redraw::Part && !covered) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderFillRect(renderer_, &clip);
        }
        SDL_RenderSetClipRect(renderer_, &clip);
        clip_ = clip;
        for (std::size_t i = first; i < strokes_.size(); ++i) {
            const SDL_Rect bounds = boundsOf(strokes_[i]);
            if (redraw == FrameDamage::Redraw::All || SDL_HasIntersection(&bounds, &clip))
                paint(strokes_[i]);
        }
    }
    cache_.evictUnused();
}

}  // namespace mb
