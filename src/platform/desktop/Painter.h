#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/desktop/EmojiGlyphs.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/SceneDrawing.h"

namespace mb {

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
    // Lets go of what the last scene needed and this one has not used.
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
    };

    // Where a picture item shows in the window and with which texture; no texture when nothing
    // shows.
    struct Placement {
        Held* held = nullptr;
        SDL_Rect src{};
        SDL_FRect dst{};
        SDL_FPoint pivot{};
        Uint8 alpha = 255;
    };

    Held* pictureTexture(const Picture& picture, int width, int height);
    Placement place(const DrawItem& item, const Letterbox& box);
    // Whether the item is an opaque picture hiding the whole view.
    bool covers(const DrawItem& item, const Letterbox& box, const SDL_Rect& view);
    Held* textTexture(const DrawItem& item, float scale);
    void copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, float rotation,
              const SDL_FPoint* pivot, bool flipX);
    void drawPicture(const DrawItem& item, const Letterbox& box);
    void drawText(const DrawItem& item, const Letterbox& box);
    void drawSparkle(const DrawItem& item, const Letterbox& box);

    SDL_Renderer* renderer_;
    Log& diagnostics_;
    EmojiGlyphs glyphs_;
    TTF_Font* font_ = nullptr;
    SDL_Texture* star_ = nullptr;
    Uint32 windowFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    std::map<std::tuple<const Picture*, int, int>, Held> pictures_;
    std::map<std::string, Held> texts_;
    std::uint64_t frame_ = 0;
};

}  // namespace mb
