#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/desktop/EmojiGlyphs.h"
#include "platform/desktop/StampImages.h"
#include "platform/desktop/TextPainter.h"
#include "platform/desktop/TextureCache.h"
#include "platform/drawing/FrameDamage.h"
#include "platform/drawing/Letterbox.h"
#include "platform/drawing/SceneDrawing.h"

namespace mb {

class Log;

struct PainterFiles {
    std::filesystem::path textFont;   // a friendly font for texts
    std::filesystem::path emojiFont;  // colour emoji
    std::filesystem::path cacheDir;   // where emoji glyphs are kept between runs
    std::filesystem::path stampsDir;  // what the catalogue's image files are named from
};

// Draws a frame's items into the window: pictures composed once per size into textures, texts
// rendered with SDL2_ttf (TextPainter.h), both kept while they show (TextureCache.h), sparkles
// as tinted stars; the host's screen is letterboxed into the window. With SDL's software
// renderer it takes three shortcuts: a picture with clear parts is drawn in pieces, copied where
// solid and blended only where partly clear, and as run-length spans straight into the window's
// pixels; occlusion culling leaves out what an opaque backdrop hides; and dirty rectangles
// (FrameDamage.h) redraw only what changed since the last frame.
class Painter {
public:
    Painter(SDL_Renderer* renderer, const PainterFiles& files, Log& diagnostics);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void draw(const std::vector<DrawItem>& items, const Letterbox& box);
    // Lets go of every picture and text, before a new scene's first frame.
    void trim();

    const EmojiGlyphs& glyphs() const { return glyphs_; }
    std::size_t texturesHeld() const { return cache_.size(); }

private:
    // One item as the window draws it: a texture copied (tinted, faded, turned, mirrored) to a
    // place; no texture when nothing shows.
    struct Stroke {
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        SDL_FRect dst{};
        SDL_FPoint pivot{};
        float rotation = 0;
        bool flipX = false;
        Uint8 alpha = 255;
        SDL_Color tint{255, 255, 255, 255};
        bool opaque = false;
        const CachedTexture* pieces = nullptr;  // drawn in its copied and blended pieces
        bool copies = false;                    // copied straight into the window's pixels
    };
    static constexpr int kStarSize = 64;

    // A new texture of the picture composed at that size, readied for the shortcuts.
    CachedTexture composedTexture(const Picture& picture, int width, int height);
    Stroke strokeOf(const DrawItem& item, const Letterbox& box);
    Stroke pictureStroke(const DrawItem& item, const Letterbox& box);
    Stroke textStroke(const DrawItem& item, const Letterbox& box);
    Stroke sparkleStroke(const DrawItem& item, const Letterbox& box);
    void paint(const Stroke& stroke);
    static bool untinted(const Stroke& k) {
        return k.tint.r == 255 && k.tint.g == 255 && k.tint.b == 255;
    }
    // For an opaque picture over the view's whole height, the window columns it hides; together
    // they decide the occlusion culling (draw()).
    static std::optional<std::pair<float, float>> coveredSpan(const Stroke& stroke,
                                                              const SDL_Rect& view);
    static bool hidesTheView(std::vector<std::pair<float, float>> spans, const SDL_Rect& view);
    // What the stroke looks like, for the dirty rectangles (FrameDamage.h).
    static std::uint64_t keyOf(const Stroke& stroke);
    // The window pixels the stroke may touch.
    static SDL_Rect boundsOf(const Stroke& stroke);

    SDL_Renderer* renderer_;
    EmojiGlyphs glyphs_;
    StampImages images_;
    TextPainter text_;
    TextureCache cache_;
    SDL_Texture* star_ = nullptr;
    Uint32 windowFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    std::vector<Stroke> strokes_;
    // Only a renderer that keeps the window's pixels between frames may draw just what changed.
    bool keepsPixels_ = false;
    SDL_Rect clip_{};              // what is being drawn again, in window pixels
    std::vector<SDL_Rect> parts_;  // what this frame draws again
    std::vector<PixelRect> changed_;
    FrameDamage damage_;
};

}  // namespace mb
