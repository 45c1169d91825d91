/*
 * Looks textures up by picture and size, or by text and look, and calls the given maker on a miss.
 * A frame runs from beginFrame() through the lookups to evictUnused(), and ages are measured
 * against that one frame counter. Returned pointers lead into map entries: they survive later
 * insertions but not eviction or clear(). Picture keys are addresses, so clear() must come before
 * another picture can take an old one's address.
 */
#include "platform/desktop/TextureCache.h"

#include <cmath>
#include <cstdlib>

namespace mb {

TextureCache::~TextureCache() {
    clear();
}

void TextureCache::clear() {
    for (auto& [key, held] : pictures_) SDL_DestroyTexture(held.texture);
    for (auto& [key, held] : texts_) SDL_DestroyTexture(held.texture);
    pictures_.clear();
    texts_.clear();
    sizesSeen_.clear();
    asked_.clear();
}

TextureCache::Sized TextureCache::picture(const Picture& picture, const GameObject* object,
                                          int width, int height, float scale,
                                          const MakePicture& make) {
    Sized out{nullptr, width, height, scale};
    // Resized: asked for at another size than in the frame just before.
    bool resizing = false;
    if (object) {
        Request& asked = asked_[{&picture, object}];
        // Asked for at 100 by 100 in frame 7 and 104 by 104 in frame 8, it is resizing; at 104 by
        // 104 again in frame 9, it is not.
        resizing = asked.frame + 1 == frame_ && (asked.width != width || asked.height != height);
        asked = {width, height, frame_};
    }
    if (scale != 1 && !resizing) {
        // Even sizes only: half as many pictures kept, in steps too small to see.
        const int sw = 2 * static_cast<int>(std::lround(static_cast<float>(width) * scale / 2));
        const int sh = 2 * static_cast<int>(std::lround(static_cast<float>(height) * scale / 2));
        const PictureKey key{&picture, sw, sh};
        const auto seen = sizesSeen_.find(key);
        // The first sight of a size only notes the frame. Drawing it again in that same frame does
        // not count as a return; a later frame does.
        if (sw * sh <= kPulseArea &&
            (pictures_.count(key) || (seen != sizesSeen_.end() && seen->second != frame_))) {
            out.width = sw;
            out.height = sh;
            // The size now includes the scale, which must not be applied twice.
            out.scale = 1;
        } else if (sw * sh <= kPulseArea && seen == sizesSeen_.end()) {
            sizesSeen_[key] = frame_;
        }
    }
    if (resizing && !pictures_.count({&picture, out.width, out.height}))
        out.texture = nearest(&picture, out.width, out.height);
    // Also reached while resizing, when the picture has no texture at any size yet.
    if (!out.texture) out.texture = composed(picture, out.width, out.height, make);
    if (out.texture) out.texture->lastUsed = frame_;
    return out;
}

CachedTexture* TextureCache::composed(const Picture& picture, int width, int height,
                                      const MakePicture& make) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
    const PictureKey key{&picture, width, height};
    if (auto it = pictures_.find(key); it != pictures_.end()) return &it->second;
    CachedTexture made = make(picture, width, height);
    // Failures are not stored, so the next request tries again.
    if (!made.texture) return nullptr;
    made.lastUsed = frame_;
    return &(pictures_[key] = std::move(made));
}

CachedTexture* TextureCache::nearest(const Picture* picture, int width, int height) {
    CachedTexture* found = nullptr;
    int best = 0;
    // The keys sort by picture first: its sizes lie side by side.
    for (auto it = pictures_.lower_bound(PictureKey{picture, 0, 0});
         it != pictures_.end() && std::get<0>(it->first) == picture; ++it) {
        // For 100 by 80, a texture of 96 by 80 is off by 4 and one of 110 by 84 by 14, so the
        // first wins.
        const int off = std::abs(it->second.width - width) + std::abs(it->second.height - height);
        if (!found || off < best) found = &it->second, best = off;
    }
    return found;
}

CachedTexture* TextureCache::text(const std::string& text, int size, int wrap, Rgba8 colour,
                                  const MakeText& make) {
    std::string key = text;
    // The separator keeps text digits apart from the size: "1" at 20 and "12" at 0 would otherwise
    // share a key.
    key += '\x1f' + std::to_string(size) + ',' + std::to_string(wrap) + ',' +
           std::to_string(colour.r) + ',' + std::to_string(colour.g) + ',' +
           std::to_string(colour.b);
    CachedTexture* held = nullptr;
    if (auto it = texts_.find(key); it != texts_.end()) {
        held = &it->second;
    } else {
        CachedTexture made = make();
        if (!made.texture) return nullptr;
        held = &(texts_[key] = std::move(made));
    }
    held->lastUsed = frame_;
    return held;
}

void TextureCache::evictUnused() {
    const auto unused = [this](std::uint64_t frames) {
        return [this, frames](auto& entry) {
            // A text last drawn in frame 10 stays through frame 40 and goes at the end of frame
            // 41.
            if (entry.second.lastUsed + frames >= frame_) return false;
            SDL_DestroyTexture(entry.second.texture);
            return true;
        };
    };
    std::erase_if(texts_, unused(kTextFrames));
    std::erase_if(pictures_, unused(kPictureFrames));
    // This counts from the first sight, which is not renewed.
    std::erase_if(sizesSeen_,
                  [this](const auto& entry) { return entry.second + kSizeFrames < frame_; });
    std::erase_if(asked_,
                  [this](const auto& entry) { return entry.second.frame + kSizeFrames < frame_; });
}

}  // namespace mb
