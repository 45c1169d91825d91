/*
 * Composes pictures in memory as 32-bit ARGB surfaces with straight alpha, and sorts finished
 * surfaces into solid and partly clear parts. composePicture() turns each layer's fractional box
 * into pixels and passes it to a shape or bitmap helper; these all end in blend(), which mixes a
 * single pixel. makeStar() fills its own surface through the same blend(). tilesOf() and runsOf()
 * only read a surface, taking alpha from the top byte of each pixel, so they need the format the
 * other two produce. No state is kept here between calls.
 */
#include "platform/desktop/Raster.h"

#include <algorithm>
#include <cmath>

namespace mb {

namespace {

constexpr float kPi = 3.14159265f;

// Addresses pixels of a 32-bit surface. The pitch counts bytes, so the row is stepped on a byte
// pointer before the cast. Nothing is checked here: callers clip x and y to the surface first.
struct Target {
    SDL_Surface* surface;
    Uint32* pixel(int x, int y) const {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                         y * surface->pitch) +
               x;
    }
};

// The alpha is passed apart and c.a is ignored, so blend() can store a computed one. Channels are
// not masked, so each must lie in 0 to 255: {255, 204, 77} with alpha 0xFF gives 0xFFFFCC4D.
Uint32 packed(Rgba8 c, Uint32 alpha) {
    return (alpha << 24) | (static_cast<Uint32>(c.r) << 16) | (static_cast<Uint32>(c.g) << 8) |
           static_cast<Uint32>(c.b);
}

// Lays a colour with that coverage over a pixel: the Porter-Duff "over" operator on straight
// alpha.
void blend(Uint32& dst, Rgba8 c, float coverage) {
    // The clamp lets the shapes pass a raw 0.5 - distance, which is far outside 0 to 1 for most
    // pixels.
    const float a = static_cast<float>(c.a) / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    // Most pixels of a shape are fully inside it, or lie on a clear pixel.
    if (a >= 1) {
        dst = packed(c, 0xFF);
        return;
    }
    // With nothing underneath, the colour keeps its full strength and only the alpha carries the
    // coverage, as straight alpha wants.
    if ((dst >> 24) == 0) {
        dst = packed(c, static_cast<Uint32>(std::lround(a * 255)));
        return;
    }
    // Here a is above 0, so outA is too and the division in mix is sound. White at half coverage
    // over opaque black: a = 0.5, da = 1, outA = 1, each channel 127.5 rounded to 128, giving
    // 0xFF808080.
    const float da = static_cast<float>((dst >> 24) & 0xFF) / 255.0f;
    const float outA = a + da * (1 - a);
    const auto mix = [&](int src, Uint32 shift) {
        const float d = static_cast<float>((dst >> shift) & 0xFF);
        return static_cast<Uint32>(
            std::lround((static_cast<float>(src) * a + d * da * (1 - a)) / outA));
    };
    dst = (static_cast<Uint32>(std::lround(outA * 255)) << 24) | (mix(c.r, 16) << 16) |
          (mix(c.g, 8) << 8) | mix(c.b, 0);
}

// Edges in pixels, kept as fractions so that the shapes can antialias a border that falls inside a
// pixel.
struct PixelBox {
    float x0, y0, x1, y1;
};

PixelBox pixelsOf(const PictureBox& b, int w, int h) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    return {b.x * fw, b.y * fh, (b.x + b.width) * fw, (b.y + b.height) * fh};
}

// A box given in fractions of another box.
PixelBox pixelsOf(const PictureBox& b, const PixelBox& within) {
    // Within a box from 10 to 30, an x of 0.25 and a width of 0.5 give 15 to 25.
    const float w = within.x1 - within.x0, h = within.y1 - within.y0;
    return {within.x0 + b.x * w, within.y0 + b.y * h, within.x0 + (b.x + b.width) * w,
            within.y0 + (b.y + b.height) * h};
}

// Calls fn(x, y, px, py) for every pixel the box touches, with the pixel's centre.
template <class Fn>
void forPixels(const Target& t, const PixelBox& b, Fn fn) {
    // Rounding outwards keeps partly touched pixels: 1.2 to 3.5 visits pixels 1, 2 and 3. The
    // limits also clip to the surface, and a box wholly outside it leaves the loops empty.
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
    const int x1 = std::min(t.surface->w, static_cast<int>(std::ceil(b.x1)));
    const int y1 = std::min(t.surface->h, static_cast<int>(std::ceil(b.y1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            fn(*t.pixel(x, y), static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
}

// The corner radius is a fraction of the shorter side: 0.5 on a 40 by 20 box gives radius 10, so
// the short ends become half circles. hx and hy are the half sides of the inner rectangle left
// when the radius is taken off all round.
void roundRect(const Target& t, const PixelBox& b, float round, Rgba8 c) {
    const float r = std::max(0.0f, round) * std::min(b.x1 - b.x0, b.y1 - b.y0);
    const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    const float hx = (b.x1 - b.x0) / 2 - r, hy = (b.y1 - b.y0) / 2 - r;
    forPixels(t, b, [&](Uint32& px, float x, float y) {
        // The signed distance to the rounded rectangle's edge, negative inside (a signed distance
        // function); half a pixel either side of the edge it becomes the coverage, which is
        // the antialiasing.
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) +
                                        std::max(qy, 0.0f) * std::max(qy, 0.0f));
        // The min term counts only inside the inner rectangle, where outside is 0; taking off r
        // moves the edge out to the rounded one. For a box starting at x = 10, the first pixel's
        // centre is 10.5, so d is -0.5 and the coverage 1: borders on whole pixels stay sharp.
        const float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
        blend(px, c, 0.5f - d);
    });
}

void ellipse(const Target& t, const PixelBox& b, Rgba8 c) {
    const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    const float rx = (b.x1 - b.x0) / 2, ry = (b.y1 - b.y0) / 2;
    // An empty box would divide by zero below.
    if (rx <= 0 || ry <= 0) return;
    forPixels(t, b, [&](Uint32& px, float x, float y) {
        // An approximate signed distance to the edge, as for the rounded rectangle.
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        // Exact for a circle. With radii 20 and 10, a point 2 pixels beyond the long end has nx =
        // 1.1 and gets d = 1, so the edge is softer there than at the short axis.
        const float d = (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
        blend(px, c, 0.5f - d);
    });
}

void gradient(const Target& t, const PixelBox& b, Rgba8 top, Rgba8 bottom) {
    // At least 1, so that a flat box does not divide by zero.
    const float span = std::max(1.0f, b.y1 - b.y0);
    // A linear interpolation from top to bottom: the colour changes from row to row only.
    float rowY = -1;
    Rgba8 c;
    forPixels(t, b, [&](Uint32& px, float, float y) {
        // Relies on forPixels() going row by row. Centres start at 0.5, so the initial -1 matches
        // no row and the first pixel always sets the colour.
        if (y != rowY) {
            rowY = y;
            // The clamp is for rows only partly in the box, whose centre can lie outside it. In a
            // box 4 pixels high from y = 0, k is 0.125, 0.375, 0.625 and 0.875, so a channel going
            // from 0 to 200 takes 25, 75, 125 and 175.
            const float k = std::clamp((y - b.y0) / span, 0.0f, 1.0f);
            const auto lerp = [k](int a, int z) {
                return static_cast<int>(
                    std::lround(static_cast<float>(a) * (1 - k) + static_cast<float>(z) * k));
            };
            c = {lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b),
                 lerp(top.a, bottom.a)};
        }
        blend(px, c, 1);
    });
}

// Scales a bitmap to fit the box with its proportions kept, centred: 100 by 50 in a 40 by 40 box
// gives k = 0.4, so 40 by 20 with 10 pixels free above and below. The bitmap stays the caller's
// and is not changed.
void glyph(const Target& t, const PixelBox& b, SDL_Surface* glyph, float alpha) {
    if (!glyph || glyph->w <= 0 || glyph->h <= 0) return;
    const float bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    const float k = std::min(bw / static_cast<float>(glyph->w), bh / static_cast<float>(glyph->h));
    // A very thin bitmap could round to 0, and a surface needs at least one pixel to stretch into.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(glyph->w) * k)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(glyph->h) * k)));
    // A copy of its own, which the halving below may free and replace. It also gives both surfaces
    // the same 32-bit format, which the stretch requires.
    SDL_Surface* source = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* fitted = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (source && fitted) {
        // Halving first, step by step as a mipmap chain is built (each step bilinear), keeps a
        // large glyph from shimmering when it becomes small.
        while (source->w >= 2 * w * 2 && source->h >= 2 * h * 2) {
            // Halving goes on while both sides are at least four times the target, so the last
            // stretch never enlarges what was halved. From 160 to 20: 160 becomes 80, then 40, and
            // the final stretch makes 20.
            SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, source->w / 2, source->h / 2, 32,
                                                               SDL_PIXELFORMAT_ARGB8888);
            // On failure source is still the last good size, so the final stretch goes on from
            // there.
            if (!half || SDL_SoftStretchLinear(source, nullptr, half, nullptr) != 0) {
                SDL_FreeSurface(half);
                break;
            }
            SDL_FreeSurface(source);
            source = half;
        }
        if (SDL_SoftStretchLinear(source, nullptr, fitted, nullptr) == 0) {
            // Rounded to whole pixels, so the fitted bitmap is laid down pixel for pixel without
            // another resampling.
            const int left = static_cast<int>(std::lround(b.x0 + (bw - static_cast<float>(w)) / 2));
            const int top = static_cast<int>(std::lround(b.y0 + (bh - static_cast<float>(h)) / 2));
            const Target from{fitted};
            for (int y = 0; y < h; ++y) {
                // Target::pixel() does not check its bounds, so parts hanging over the surface are
                // skipped here and in the column loop.
                if (top + y < 0 || top + y >= t.surface->h) continue;
                for (int x = 0; x < w; ++x) {
                    if (left + x < 0 || left + x >= t.surface->w) continue;
                    const Uint32 p = *from.pixel(x, y);
                    const Rgba8 c{static_cast<int>((p >> 16) & 0xFF),
                                  static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
                                  static_cast<int>((p >> 24) & 0xFF)};
                    // The layer's alpha goes in as coverage and so multiplies the bitmap's own
                    // alpha.
                    blend(*t.pixel(left + x, top + y), c, alpha);
                }
            }
        }
    }
    // Frees the converted copy or the last halved one, as the loop freed those before it. SDL
    // accepts null here, for when either could not be made.
    SDL_FreeSurface(source);
    SDL_FreeSurface(fitted);
}

}  // namespace

// Layers are painted in order, later ones over earlier ones, and the label last. The caller owns
// the returned surface and gets null if it could not be created.
SDL_Surface* composePicture(const Picture& picture, int width, int height,
                            const GlyphSource& glyphs, const TextSource& texts,
                            const ImageSource& images) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, 0);
    const Target t{s};
    for (const PictureLayer& layer : picture.layers) {
        // A copy, because the layer's alpha is folded into its colours: 200 at alpha 0.5 becomes
        // 100. Bitmaps have no such colour, so they are given l.alpha separately.
        PictureLayer l = layer;
        l.color.a = static_cast<int>(std::lround(static_cast<float>(l.color.a) * l.alpha));
        l.color2.a = static_cast<int>(std::lround(static_cast<float>(l.color2.a) * l.alpha));
        const PixelBox b = pixelsOf(l.box, width, height);
        switch (l.kind) {
            case PictureLayer::Kind::Fill:
                // Full coverage for each touched pixel, so a fill has no soft edge: a box ending
                // at 10.2 fills pixel 10 entirely.
                forPixels(t, b, [&](Uint32& px, float, float) { blend(px, l.color, 1); });
                break;
            case PictureLayer::Kind::Gradient:
                gradient(t, b, l.color, l.color2);
                break;
            case PictureLayer::Kind::RoundRect:
                roundRect(t, b, l.round, l.color);
                break;
            case PictureLayer::Kind::Ellipse:
                ellipse(t, b, l.color);
                break;
            case PictureLayer::Kind::Emoji:
                // Surfaces from glyphs and images are borrowed and not freed here, unlike the
                // label's text below.
                if (SDL_Surface* g = glyphs(l.emoji))
                    glyph(t, b, g, l.alpha);
                else
                    ellipse(t, b, {255, 204, 77, 255});  // no emoji font: a plain yellow disc
                break;
            case PictureLayer::Kind::Image:
                if (SDL_Surface* image = images ? images(l.image) : nullptr) {
                    glyph(t, b, image, l.alpha);
                } else {
                    // As for a sprite the catalogue does not know: grey with a question mark.
                    const Picture& missing = ArtCatalogue::placeholder();
                    // Relies on the placeholder having its background as layer 0 and its sign as
                    // layer 1. The sign's box is taken as fractions of this layer's box, so the
                    // whole placeholder shrinks with it.
                    roundRect(t, b, missing.layers[0].round, missing.layers[0].color);
                    if (SDL_Surface* g = glyphs(missing.layers[1].emoji))
                        glyph(t, pixelsOf(missing.layers[1].box, b), g, 1);
                }
                break;
        }
    }
    if (picture.label && texts) {
        const PixelBox b = pixelsOf(picture.label->box, width, height);
        // Rendered near the box's height, then fitted into the box like a glyph.
        const int pixels = std::max(1, static_cast<int>(std::lround(b.y1 - b.y0)));
        // The text surface is handed over to this function, which must free it; on null the
        // picture simply goes without its label.
        if (SDL_Surface* text = texts(picture.label->text, pixels, picture.label->color)) {
            glyph(t, b, text, 1);
            SDL_FreeSurface(text);
        }
    }
    return s;
}

// The star is plain white on clear, so multiplying it by a tint gives exactly that tint. The
// caller owns the surface.
SDL_Surface* makeStar(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, 0);
    float xs[10], ys[10];
    const float c = static_cast<float>(size) / 2;
    for (int i = 0; i < 10; ++i) {
        // Even corners are the tips and odd ones the notches: at size 64 the radii are 32 and
        // 14.08.
        const float r = (i % 2 == 0 ? 0.5f : 0.22f) * static_cast<float>(size);
        // Starts straight up, as y grows downwards, and goes on by 36 degrees; at size 64 the
        // first tip is at (32, 0).
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        xs[i] = c + r * std::cos(a);
        ys[i] = c + r * std::sin(a);
    }
    // Point in polygon by the even-odd (crossing-number) rule.
    const auto inside = [&](float x, float y) {
        bool in = false;
        // Starting j at 9 closes the outline from the last corner to the first. The test on the
        // two ys also rules out level edges, so the division never has a zero below.
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((ys[i] > y) != (ys[j] > y) &&
                x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i])
                in = !in;
        return in;
    };
    const Target t{s};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Four by four samples a pixel (supersampling) give the star its soft edge.
            int hits = 0;
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel each way. With 8 of 16
            // inside, the coverage is 0.5 and the stored alpha 128.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                                   static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4);
            blend(*t.pixel(x, y), {255, 255, 255, 255}, static_cast<float>(hits) / 16);
        }
    return s;
}

// Splits the surface into rectangles to copy and rectangles to blend; clear tiles appear in
// neither list.
PictureTiles tilesOf(SDL_Surface* s) {
    enum Kind { Clear, Opaque, Blended };
    const auto kindOf = [s](int x0, int y0) {
        bool anyClear = false, anyCovered = false;
        const int x1 = std::min(s->w, x0 + kTile), y1 = std::min(s->h, y0 + kTile);
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                              y * s->pitch);
            for (int x = x0; x < x1; ++x) {
                const Uint32 a = row[x] >> 24;
                // A partly clear pixel sets both flags by itself, so one is enough to make the
                // tile blended and end the search. Only a tile with alpha 255 throughout counts as
                // opaque.
                if (a != 0xFF) anyClear = true;
                if (a != 0) anyCovered = true;
                if (anyClear && anyCovered) return Blended;
            }
        }
        return anyCovered ? Opaque : Clear;
    };
    PictureTiles tiles;
    for (int y = 0; y < s->h; y += kTile) {
        const int h = std::min(kTile, s->h - y);
        // Neighbouring tiles of a kind in a row go in one piece.
        for (int x = 0; x < s->w;) {
            const Kind kind = kindOf(x, y);
            int end = x + kTile;
            while (end < s->w && kindOf(end, y) == kind) end += kTile;
            // Steps are whole tiles, so the last one can reach past the right edge and is cut
            // back, as h is at the bottom.
            end = std::min(end, s->w);
            if (kind != Clear)
                (kind == Opaque ? tiles.opaque : tiles.blended).push_back({x, y, end - x, h});
            x = end;
        }
    }
    return tiles;
}

// Lists each row's visible pixels as runs, with clear ones left out. The runs of row y go from
// rows[y] up to, but not including, rows[y + 1]: rows with 2, 0 and 3 runs give 0, 2, 2, 5.
PictureRuns runsOf(SDL_Surface* s) {
    // A solid run shorter than this between blended ones is blended with them: one run fewer
    // costs more than blending a few solid pixels.
    constexpr int kShortestCopy = 8;
    PictureRuns out;
    out.rows.reserve(static_cast<std::size_t>(s->h) + 1);
    for (int y = 0; y < s->h; ++y) {
        out.rows.push_back(static_cast<std::uint32_t>(out.runs.size()));
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        // Joining starts from here, so a run is never joined to one of the row above.
        const std::size_t first = out.runs.size();
        for (int x = 0; x < s->w;) {
            const Uint32 a = row[x] >> 24;
            int end = x + 1;
            if (a == 0) {
                while (end < s->w && (row[end] >> 24) == 0) ++end;
                x = end;
                continue;
            }
            // A run is either all 255 or all between 1 and 254; a change between the two, or a
            // clear pixel, ends it.
            const bool blended = a != 0xFF;
            while (end < s->w && (row[end] >> 24) != 0 && ((row[end] >> 24) != 0xFF) == blended)
                ++end;
            out.runs.push_back(
                {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(end - x), blended});
            x = end;
        }
        // Runs are joined onto a blended run they touch: a blended one (after a join), or a
        // short solid one with a blended run touching it on the other side too.
        std::size_t kept = first;
        // Compacts in place: kept never passes i, so runs[i + 1] is still unjoined when read.
        // Blended 0 to 5, solid 5 to 8 and blended 8 to 12 become one blended run of length 12;
        // with 8 or more solid pixels between them, all three stay.
        for (std::size_t i = first; i < out.runs.size(); ++i) {
            const PixelRun r = out.runs[i];
            PixelRun* before = kept > first ? &out.runs[kept - 1] : nullptr;
            const bool touchesBefore =
                before && before->blended && before->x + before->length == r.x;
            const bool blendedAfter = i + 1 < out.runs.size() && out.runs[i + 1].blended &&
                                      r.x + r.length == out.runs[i + 1].x;
            if (touchesBefore && (r.blended || (r.length < kShortestCopy && blendedAfter))) {
                before->length = static_cast<std::uint16_t>(before->length + r.length);
                continue;
            }
            out.runs[kept++] = r;
        }
        out.runs.resize(kept);
    }
    // The closing entry gives the last row its end, which is why h + 1 places were reserved.
    out.rows.push_back(static_cast<std::uint32_t>(out.runs.size()));
    return out;
}

}  // namespace mb
