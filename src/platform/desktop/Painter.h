#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/desktop/EmojiGlyphs.h"
#include "platform/desktop/FrameDamage.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/Raster.h"
#include "platform/desktop/SceneDrawing.h"

namespace mb {

class GameObject;
class Log;

struct PainterFiles {
    std::filesystem::path textFont;   // a friendly font for texts
    std::filesystem::path emojiFont;  // colour emoji
    std::filesystem::path cacheDir;   // where emoji glyphs are kept between runs
};

// The fonts the painter looks for, in order: Comic Neue, then DejaVu Sans.
std::filesystem::path findTextFont();
std::filesystem::path findEmojiFont();

// Draws a frame's items into the window: pictures composed once per size into textures, texts
// rendered with SDL2_ttf and kept while they show, sparkles as tinted stars; the host's screen
// is letterboxed into the window.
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
    std::size_t texturesHeld() const { return pictures_.size() + texts_.size(); }

private:
    struct Held {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
        bool opaque = false;
        // A picture with clear parts, in pieces of the texture: those copied as they are and
        // those blended; the clear rest is not drawn.
        std::vector<SDL_Rect> opaqueParts, blendedParts;
        // The same row by row, for drawing straight into the window's pixels.
        PictureRuns runs;
    };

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
        const Held* pieces = nullptr;  // drawn in its copied and blended pieces
        bool copies = false;           // copied straight into the window's pixels
    };
    static constexpr int kStarSize = 64;

    Held* pictureTexture(const Picture& picture, int width, int height);
    // The picture's texture closest to that size, if it has one.
    Held* nearestTexture(const Picture* picture, int width, int height);
    Held* textTexture(const DrawItem& item, float scale);
    Stroke strokeOf(const DrawItem& item, const Letterbox& box);
    Stroke pictureStroke(const DrawItem& item, const Letterbox& box);
    Stroke textStroke(const DrawItem& item, const Letterbox& box);
    Stroke sparkleStroke(const DrawItem& item, const Letterbox& box);
    void paint(const Stroke& stroke);
    static bool untinted(const Stroke& k) {
        return k.tint.r == 255 && k.tint.g == 255 && k.tint.b == 255;
    }
    // For an opaque picture over the view's whole height, the window columns it hides.
    static std::optional<std::pair<float, float>> coveredSpan(const Stroke& stroke,
                                                              const SDL_Rect& view);
    static bool hidesTheView(std::vector<std::pair<float, float>> spans, const SDL_Rect& view);
    static std::uint64_t keyOf(const Stroke& stroke);
    // The window pixels the stroke may touch.
    static SDL_Rect boundsOf(const Stroke& stroke);

    SDL_Renderer* renderer_;
    Log& diagnostics_;
    EmojiGlyphs glyphs_;
    TTF_Font* font_ = nullptr;
    SDL_Texture* star_ = nullptr;
    Uint32 windowFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    std::map<std::tuple<const Picture*, int, int>, Held> pictures_;
    std::map<std::string, Held> texts_;
    // The size each object's picture was last asked for, and in which frame.
    struct Request {
        int width = 0, height = 0;
        std::uint64_t frame = 0;
    };
    std::map<std::pair<const Picture*, const GameObject*>, Request> asked_;
    // Sizes a scaled picture was drawn at lately, and the frame it was first drawn at each.
    std::map<std::tuple<const Picture*, int, int>, std::uint64_t> sizesSeen_;
    static constexpr int kPulseArea = 256 * 256;
    std::uint64_t frame_ = 0;
    std::vector<Stroke> strokes_;
    // Only a renderer that keeps the window's pixels between frames may draw just what changed.
    bool keepsPixels_ = false;
    SDL_Rect clip_{};  // what this frame redraws, in window pixels
    FrameDamage damage_;
};

}  // namespace mb
