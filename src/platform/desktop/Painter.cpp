// long file: the painter turns items into strokes and draws them with three shortcuts (pictures
// in copied and blended pieces, nothing under a backdrop that hides it, only what changed since the
// last frame), which all work on the same strokes and textures; apart, each would reach into the
// others' state.

#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/base/Log.h"
#include "platform/desktop/Raster.h"
#include "platform/desktop/WindowCopy.h"

namespace mb {

namespace {

std::filesystem::path firstExisting(std::initializer_list<const char*> candidates) {
    std::error_code ec;
    for (const char* c : candidates)
        if (std::filesystem::exists(c, ec)) return c;
    return {};
}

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
    star_ = upload(renderer_, makeStar(kStarSize));
    SDL_RendererInfo info{};
    keepsPixels_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
                   std::string_view(info.name) == "software";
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
    // Before a new scene's first frame everything goes: kept, the old scene's pictures would
    // stay beside the new scene's while it composes them. The few both scenes show are composed
    // again quickly, and the glyphs come back from the cache folder.
    for (auto& [key, held] : pictures_) SDL_DestroyTexture(held.texture);
    for (auto& [key, held] : texts_) SDL_DestroyTexture(held.texture);
    pictures_.clear();
    texts_.clear();
    sizesSeen_.clear();
    asked_.clear();
    glyphs_.clear();
    // A new texture may take a freed one's address: the next frame is drawn whole.
    damage_.forget();
}

Painter::Held* Painter::pictureTexture(const Picture& picture, int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
    const auto key = std::make_tuple(&picture, width, height);
    if (auto it = pictures_.find(key); it != pictures_.end()) return &it->second;
    const GlyphSource glyphs = [this](const std::string& e) { return glyphs_.glyph(e); };
    SDL_Surface* s = composePicture(picture, width, height, glyphs);
    if (!s) return nullptr;
    PictureTiles tiles = tilesOf(s);
    // Opaque: every row of tiles is one covered piece from edge to edge.
    const bool opaque =
        tiles.blended.empty() &&
        tiles.opaque.size() == static_cast<std::size_t>((height + kTile - 1) / kTile) &&
        std::all_of(tiles.opaque.begin(), tiles.opaque.end(),
                    [width](const SDL_Rect& r) { return r.w == width; });
    // Runs are read before the upload lets the surface go.
    PictureRuns runs = !opaque && keepsPixels_ ? runsOf(s) : PictureRuns{};
    SDL_Texture* t = opaque ? uploadOpaque(renderer_, s, windowFormat_, keepsPixels_)
                            : upload(renderer_, s, keepsPixels_);
    if (!t) return nullptr;
    Held& held = pictures_[key] = Held{t, width, height, frame_, opaque, {}, {}, {}};
    if (!opaque) {
        held.opaqueParts = std::move(tiles.opaque);
        held.blendedParts = std::move(tiles.blended);
        held.runs = std::move(runs);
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
    return &(texts_[key] = Held{t, w, h, frame_, false, {}, {}, {}});
}

Painter::Stroke Painter::pictureStroke(const DrawItem& item, const Letterbox& box) {
    Stroke k;
    if (!item.picture || item.alpha <= 0 || item.fill <= 0) return k;
    // Composed at the size it shows at, the picture is copied without scaling, which is what
    // the software renderer does fastest; only an animation's growing scales it.
    int w = static_cast<int>(std::lround(item.width * box.scale));
    int h = static_cast<int>(std::lround(item.height * box.scale));
    // A picture resized from frame to frame (a slot of the carousel as it turns) is scaled from
    // the nearest size it has, and composed at its size once that holds still.
    bool resizing = false;
    if (item.object) {
        Request& asked = asked_[{item.picture, item.object}];
        resizing = asked.frame + 1 == frame_ && (asked.width != w || asked.height != h);
        asked = {w, h, frame_};
    }
    float scale = item.scale;
    if (scale != 1 && !resizing) {
        // A small picture that pulses passes the same sizes again and again: from its second
        // time at a size it is composed at that size, as scaled copies are slow to blend. A
        // picture growing once (a tween) is scaled, not composed at every size it passes.
        // Even sizes only: half as many pictures kept, in steps too small to see.
        const int sw = 2 * static_cast<int>(std::lround(static_cast<float>(w) * scale / 2));
        const int sh = 2 * static_cast<int>(std::lround(static_cast<float>(h) * scale / 2));
        const auto key = std::make_tuple(item.picture, sw, sh);
        if (sw * sh <= kPulseArea &&
            (pictures_.count(key) || (sizesSeen_.count(key) && sizesSeen_[key] != frame_))) {
            w = sw;
            h = sh;
            scale = 1;
        } else if (sw * sh <= kPulseArea && !sizesSeen_.count(key)) {
            sizesSeen_[key] = frame_;
        }
    }
    Held* held = nullptr;
    if (resizing && !pictures_.count(std::make_tuple(item.picture, w, h)))
        held = nearestTexture(item.picture, w, h);
    if (!held) held = pictureTexture(*item.picture, w, h);
    if (!held) return k;
    held->lastUsed = frame_;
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

Painter::Held* Painter::nearestTexture(const Picture* picture, int width, int height) {
    Held* nearest = nullptr;
    int best = 0;
    for (auto it = pictures_.lower_bound(std::make_tuple(picture, 0, 0));
         it != pictures_.end() && std::get<0>(it->first) == picture; ++it) {
        const int off = std::abs(it->second.width - width) + std::abs(it->second.height - height);
        if (!nearest || off < best) nearest = &it->second, best = off;
    }
    return nearest;
}

Painter::Stroke Painter::textStroke(const DrawItem& item, const Letterbox& box) {
    Stroke k;
    if (item.alpha <= 0 || item.fontSize <= 0) return k;
    Held* held = textTexture(item, box.scale);
    if (!held) return k;
    held->lastUsed = frame_;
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
        // Unscaled and untinted, it is drawn straight into the window's pixels, row by row.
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
    ++frame_;
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    const SDL_Rect view{static_cast<int>(std::lround(box.offsetX)),
                        static_cast<int>(std::lround(box.offsetY)),
                        static_cast<int>(std::lround(box.logicalWidth * box.scale)),
                        static_cast<int>(std::lround(box.logicalHeight * box.scale))};
    // From the top down: what lies under an opaque picture covering the whole screen (a scene's
    // backdrop over the one behind it) is not composed or drawn at all.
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

    damage_.begin(KeyHash().add(ww).add(wh).add(view).add(covered).value());
    for (std::size_t i = first; i < strokes_.size(); ++i)
        if (strokes_[i].texture) damage_.mark(keyOf(strokes_[i]), boundsOf(strokes_[i]));
    SDL_Rect part{};
    FrameDamage::Redraw redraw = damage_.finish(part);
    if (!keepsPixels_) redraw = FrameDamage::Redraw::All;
    SDL_Rect clip = view;
    if (redraw == FrameDamage::Redraw::Part && !SDL_IntersectRect(&part, &view, &clip))
        redraw = FrameDamage::Redraw::Nothing;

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
    } else if (redraw == FrameDamage::Redraw::Part && !covered) {
        SDL_RenderFillRect(renderer_, &clip);
    }
    if (redraw != FrameDamage::Redraw::Nothing) {
        SDL_RenderSetClipRect(renderer_, &clip);
        clip_ = clip;
        for (std::size_t i = first; i < strokes_.size(); ++i) {
            const SDL_Rect bounds = boundsOf(strokes_[i]);
            if (redraw == FrameDamage::Redraw::All || SDL_HasIntersection(&bounds, &clip))
                paint(strokes_[i]);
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
    std::erase_if(sizesSeen_, [this](const auto& entry) { return entry.second + 120 < frame_; });
    std::erase_if(asked_, [this](const auto& entry) { return entry.second.frame + 120 < frame_; });
}

}  // namespace mb
