#include "platform/desktop/EmojiGlyphs.h"

#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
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
    for (unsigned char c : emoji) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        name += hex;
    }
    return cacheDir_ / (name + ".png");
}

SDL_Surface* EmojiGlyphs::render(const std::string& emoji) {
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
    if (!ec && IMG_SavePNG(s, partial.c_str()) == 0)
        std::filesystem::rename(partial, file, ec);
    else
        std::filesystem::remove(partial, ec);
    return s;
}

SDL_Surface* EmojiGlyphs::glyph(const std::string& emoji) {
    if (auto it = glyphs_.find(emoji); it != glyphs_.end()) return it->second;
    SDL_Surface* s = nullptr;
    if (!cacheDir_.empty()) {
        const auto file = cacheFile(emoji);
        if (isWholePng(file)) {
            s = IMG_Load(file.c_str());
            if (s) ++fromCache_;
        }
    }
    if (!s) s = render(emoji);
    glyphs_[emoji] = s;
    return s;
}

}  // namespace mb
