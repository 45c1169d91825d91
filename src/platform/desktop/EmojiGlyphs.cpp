/*
 * Looks for an emoji's surface in three places in turn: the map in memory, a PNG in the cache
 * folder, and the font, whose result is saved as a PNG for later runs. The map owns the surfaces,
 * so a pointer handed out by glyph() is valid only until clear() or the destructor frees it.
 */
#include "platform/desktop/EmojiGlyphs.h"

#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <system_error>

#include "host/base/Log.h"
#include "platform/desktop/WholePng.h"

namespace mb {

EmojiGlyphs::EmojiGlyphs(std::filesystem::path fontFile, std::filesystem::path cacheDir,
                         Log& diagnostics)
    : fontFile_(std::move(fontFile)), diagnostics_(diagnostics) {
    // A new font file (a package update) gets a cache of its own.
    std::error_code ec;
    const auto size = std::filesystem::file_size(fontFile_, ec);
    // An empty folder leaves cacheDir_ empty, which turns off both reading and writing. A font of
    // 1000 bytes gives "emoji-109-1000", one whose size cannot be read "emoji-109-0".
    if (!cacheDir.empty())
        cacheDir_ = cacheDir /
                    ("emoji-" + std::to_string(kNativeSize) + "-" + std::to_string(ec ? 0 : size));
}

EmojiGlyphs::~EmojiGlyphs() {
    clear();
    if (font_) TTF_CloseFont(font_);
}

void EmojiGlyphs::clear() {
    for (auto& [text, surface] : glyphs_) SDL_FreeSurface(surface);
    glyphs_.clear();
}

std::filesystem::path EmojiGlyphs::cacheFile(const std::string& emoji) const {
    std::string name;
    char hex[3];
    // Two hex digits a byte make a valid file name from any text: the bytes e2 ad 90 become
    // "e2ad90.png". As plain signed chars, bytes from 0x80 up would print as "ffffff..", be cut to
    // "ff" and share names.
    for (unsigned char c : emoji) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        name += hex;
    }
    return cacheDir_ / (name + ".png");
}

SDL_Surface* EmojiGlyphs::render(const std::string& emoji) {
    // The failure flag outlasts clear(), so a missing font is tried and reported once, not for
    // every emoji.
    if (!font_ && !fontFailed_) {
        font_ = TTF_OpenFont(fontFile_.c_str(), kNativeSize);
        if (!font_) {
            fontFailed_ = true;
            diagnostics_.write("art: cannot open the emoji font \"" + fontFile_.string() + "\" (" +
                               TTF_GetError() +
                               "); pictures show shapes only (install fonts-noto-color-emoji)");
        }
    }
    if (!font_) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font_, emoji.c_str(), {255, 255, 255, 255});
    if (!s) return nullptr;
    ++rendered_;
    if (cacheDir_.empty()) return s;
    // Written under a name of its own first, so that another start never reads half a file.
    std::error_code ec;
    std::filesystem::create_directories(cacheDir_, ec);
    const auto file = cacheFile(emoji);
    const auto partial = file.string() + "." + std::to_string(getpid()) + ".part";
    // A failed save costs only the cache entry: the partial file goes and the glyph is still
    // returned.
    if (!ec && IMG_SavePNG(s, partial.c_str()) == 0)
        std::filesystem::rename(partial, file, ec);
    else
        std::filesystem::remove(partial, ec);
    return s;
}

SDL_Surface* EmojiGlyphs::readCached(const std::string& emoji) {
    if (cacheDir_.empty()) return nullptr;
    const auto file = cacheFile(emoji);
    const std::optional<PngSize> size = wholePngSize(file);
    if (!size) return nullptr;
    // The header's size is checked before the reader allocates the whole picture.
    if (size->width > kLargestSide || size->height > kLargestSide) {
        diagnostics_.write("art: the cached emoji glyph \"" + file.string() + "\" is " +
                           std::to_string(size->width) + "x" + std::to_string(size->height) +
                           " pixels, larger than a glyph made here (at most " +
                           std::to_string(kLargestSide) + " a side); it is made again");
        return nullptr;
    }
    SDL_Surface* s = IMG_Load(file.c_str());
    if (s) ++fromCache_;
    return s;
}

SDL_Surface* EmojiGlyphs::glyph(const std::string& emoji) {
    if (auto it = glyphs_.find(emoji); it != glyphs_.end()) return it->second;
    SDL_Surface* s = readCached(emoji);
    if (!s) s = render(emoji);
    // A null result is stored too, so an emoji that cannot be drawn is not tried again until
    // clear().
    glyphs_[emoji] = s;
    return s;
}

}  // namespace mb
