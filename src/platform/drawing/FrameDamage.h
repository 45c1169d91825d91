#pragma once

#include <cstdint>
#include <vector>

#include "host/base/Fnv1a.h"

namespace mb {

// A rectangle of window pixels: its top left corner and its size.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelRect&) const = default;
    // The smallest rectangle holding both (an empty one holds nothing).
    static PixelRect unionOf(const PixelRect& a, const PixelRect& b);
    // What the two share; empty when they do not meet.
    static PixelRect intersection(const PixelRect& a, const PixelRect& b);
};

// Dirty rectangles: what changed in the window from one frame to the next, for a renderer that
// keeps its pixels between frames (SDL's software renderer draws into the window's own surface,
// a page's canvas keeps what was drawn on it).
// Each frame marks what every drawn item looks like (a key) and the window rectangle it touches;
// when the same number of items shows, only the rectangles of items whose key changed, before and
// after, need drawing again. Rectangles that overlap or touch are merged into their bounding box
// where that draws no more than drawing them apart, so two small changes far apart draw two small
// rectangles rather than everything between them. Anything else (another window size, a new
// scene's items) redraws everything.
class FrameDamage {
public:
    enum class Redraw { Nothing, Part, All };

    // Starts a frame's marks; `layout` stands for everything that moves every item at once
    // (the window's size, the letterbox).
    void begin(std::uint64_t layout);
    void mark(std::uint64_t key, const PixelRect& bounds);
    // At most this many rectangles to draw again: past it, a new one joins the rectangle it
    // grows least.
    static constexpr std::size_t kMostParts = 8;

    // What this frame needs drawn; for Part, the rectangles to draw again.
    Redraw finish(std::vector<PixelRect>& parts);
    // The next frame draws everything (the window's pixels are not what the last frame left).
    void forget() { valid_ = false; }

private:
    struct Mark {
        std::uint64_t key;
        PixelRect bounds;
    };

    static void addPart(std::vector<PixelRect>& parts, PixelRect r);

    std::vector<Mark> last_, now_;
    std::uint64_t lastLayout_ = 0, layout_ = 0;
    bool valid_ = false;
};

// A running FNV-1a hash of plain values, for the keys of the marks.
class KeyHash {
public:
    template <class T>
    KeyHash& add(const T& value) {
        hash_.addBytes(&value, sizeof value);
        return *this;
    }
    std::uint64_t value() const { return hash_.value(); }

private:
    Fnv1a hash_;
};

}  // namespace mb
