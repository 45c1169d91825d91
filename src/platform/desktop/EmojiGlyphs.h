#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>

namespace mb {

class Log;

// Colour emoji glyphs at the emoji font's native size. A glyph is read from the cache folder
// when an earlier run rasterised it, and otherwise rendered with SDL2_ttf and written there, so
// that later starts need not open the font.
class EmojiGlyphs {
public:
    // The native size of Noto Color Emoji's bitmaps.
    static constexpr int kNativeSize = 109;
    // The largest width or height of a glyph picture read from the cache folder. The font draws
    // 136x128 pixels at its native size; four times that size leaves room for a sequence drawn
    // as several glyphs side by side and for a newer font's larger strike. A cached file that
    // declares more is not one this class wrote, and decoding it could take gigabytes.
    static constexpr int kLargestSide = 4 * kNativeSize;

    EmojiGlyphs(std::filesystem::path fontFile, std::filesystem::path cacheDir, Log& diagnostics);
    ~EmojiGlyphs();
    EmojiGlyphs(const EmojiGlyphs&) = delete;
    EmojiGlyphs& operator=(const EmojiGlyphs&) = delete;

    // The glyph of an emoji text, owned here; nullptr when there is no font for it.
    SDL_Surface* glyph(const std::string& emoji);
    // Lets go of the glyphs in memory (they stay in the cache folder).
    void clear();
    // Glyphs rendered with the font in this run, and those read from the cache folder.
    int rendered() const { return rendered_; }
    int readFromCache() const { return fromCache_; }

private:
    std::filesystem::path cacheFile(const std::string& emoji) const;
    SDL_Surface* render(const std::string& emoji);
    // The cached glyph of an emoji, or nullptr when it is missing, damaged or too large.
    SDL_Surface* readCached(const std::string& emoji);

    std::filesystem::path fontFile_;
    std::filesystem::path cacheDir_;
    Log& diagnostics_;
    TTF_Font* font_ = nullptr;
    bool fontFailed_ = false;
    std::map<std::string, SDL_Surface*> glyphs_;
    int rendered_ = 0;
    int fromCache_ = 0;
};

}  // namespace mb
