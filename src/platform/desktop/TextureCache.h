#pragma once

// The painter's textures, kept from frame to frame: pictures composed once per size and texts
// rendered once per look. An LRU cache: each texture is stamped with the frame it was last drawn
// in, and at the end of every frame the least recently used go, those not drawn for a while
// (eviction by age, not by a size limit). It also chooses the size a picture is composed at
// while it is resized from frame to frame or pulses.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/core/Overlay.h"
#include "platform/desktop/Raster.h"

namespace mb {

class GameObject;
struct Picture;

// A texture of the cache, with what the painter's shortcuts need to draw it.
struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;  // the frame it was last drawn in
    bool opaque = false;
    // A picture with clear parts, in pieces of the texture: those copied as they are and
    // those blended; the clear rest is not drawn.
    std::vector<SDL_Rect> opaqueParts, blendedParts;
    // The same row by row as run-length spans, for drawing straight into the window's pixels.
    PictureRuns runs;
};

class TextureCache {
public:
    // A new texture of the picture at that size, or one without a texture when it cannot be
    // made. The cache owns what it returns.
    using MakePicture = std::function<CachedTexture(const Picture& picture, int width, int height)>;
    using MakeText = std::function<CachedTexture()>;

    // A picture's texture for a frame, and how to draw it: at `width` by `height` window pixels
    // scaled by `scale`. Those may differ from what was asked, and from the texture's own size.
    struct Sized {
        CachedTexture* texture = nullptr;  // nullptr: nothing to draw
        int width = 0, height = 0;
        float scale = 1;
    };

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Starts a frame: what is drawn from now on counts as used in it.
    void beginFrame() { ++frame_; }
    // The texture for a picture shown at `width` by `height` window pixels, then scaled by an
    // animation's `scale`; `object` is the one that shows it (nullptr for none). Usually the
    // picture composed at that size, made when the cache has none. A picture resized from frame
    // to frame (a slot of the carousel as it turns) is scaled from the nearest size it has, and
    // composed at its size once that holds still. A small picture that pulses passes the same
    // sizes again and again: from its second time at a size it is composed at that size, as
    // scaled copies are slow to blend; a picture growing once (a tween) is scaled, not composed
    // at every size it passes.
    Sized picture(const Picture& picture, const GameObject* object, int width, int height,
                  float scale, const MakePicture& make);
    // The texture of a text at a size in pixels, wrapped within `wrap` pixels (0: not), in a
    // colour; made when the cache has none.
    CachedTexture* text(const std::string& text, int size, int wrap, Rgba8 colour,
                        const MakeText& make);
    // Ends a frame: the least recently used textures go, texts not drawn for 30 frames and
    // pictures for 120. Texts change often (the frame-rate readout every frame), and a picture
    // that grows in a tween leaves a texture at every size it passed.
    void evictUnused();
    // Lets go of every texture and of what it knows of the sizes asked for.
    void clear();
    std::size_t size() const { return pictures_.size() + texts_.size(); }

private:
    using PictureKey = std::tuple<const Picture*, int, int>;
    static constexpr std::uint64_t kTextFrames = 30, kPictureFrames = 120, kSizeFrames = 120;
    static constexpr int kPulseArea = 256 * 256;

    // The picture composed at that size, made when missing; nullptr for a size it cannot have.
    CachedTexture* composed(const Picture& picture, int width, int height, const MakePicture& make);
    // The picture's texture closest to that size, if it has one.
    CachedTexture* nearest(const Picture* picture, int width, int height);

    std::map<PictureKey, CachedTexture> pictures_;
    std::map<std::string, CachedTexture> texts_;
    // The size each object's picture was last asked for, and in which frame.
    struct Request {
        int width = 0, height = 0;
        std::uint64_t frame = 0;
    };
    std::map<std::pair<const Picture*, const GameObject*>, Request> asked_;
    // Sizes a scaled picture was drawn at lately, and the frame it was first drawn at each.
    std::map<PictureKey, std::uint64_t> sizesSeen_;
    std::uint64_t frame_ = 0;
};

}  // namespace mb
