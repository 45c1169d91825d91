#pragma once

// The fonts the desktop draws with, found through fontconfig, and the texts rendered with
// SDL2_ttf in the friendly one, outlined.

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/core/Overlay.h"

namespace mb {

class Log;

// The file of the first of these fontconfig patterns ("Family" or "Family:style", as fc-match
// takes them) that an installed font answers; empty when none does. Fontconfig always matches
// some font, its nearest substitute for a family it lacks, so a match counts only when it is of
// the family asked for, and of the weight and slant when the pattern names them.
std::filesystem::path findFont(std::initializer_list<std::string_view> patterns);
// The font for texts: Comic Neue Bold, else DejaVu Sans Bold.
std::filesystem::path findTextFont();
// The colour emoji font: Noto Color Emoji.
std::filesystem::path findEmojiFont();

// Texts rendered in one font, each with a dark outline that keeps light text readable on any
// picture.
class TextPainter {
public:
    // Without a font file, or one that does not open, it says so once and renders nothing.
    TextPainter(const std::filesystem::path& fontFile, Log& diagnostics);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    bool hasFont() const { return font_ != nullptr; }
    // A new surface holding the text at that size in pixels, wrapped within `wrapWidth` pixels
    // and centred (0: one line), in that colour over its outline; nullptr without a font or
    // when SDL2_ttf cannot render it.
    SDL_Surface* render(const std::string& text, int size, int wrapWidth, Rgba8 colour);

private:
    TTF_Font* font_ = nullptr;
};

}  // namespace mb
