#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drawing/FrameDamage.h"
#include "platform/drawing/Letterbox.h"
#include "platform/drawing/SceneDrawing.h"
#include "platform/web/SpriteAtlas.h"

namespace mb {

// Paints the shared draw list on the page's canvas with Canvas 2D (web/glue.js): pictures from
// the sprite atlases, a coloured box with its name for a sprite they lack, texts, sparkles.
// The canvas keeps its pixels from one frame to the next, so only what changed is drawn again
// (FrameDamage.h): a frame that looks as the last one draws nothing, and a small change draws
// the items over its rectangles, clipped to them. What lies under opaque pictures that hide the
// screen together (a scene's backdrop over the one behind it) is neither drawn nor watched.
class WebPainter {
public:
    // The atlas pictures are fetched from `address` (relative to the page) by their file names.
    WebPainter(SpriteAtlas atlas, const std::string& address);

    void draw(const std::vector<DrawItem>& items, const Letterbox& box);
    // Sprites drawn as a stand-in, each once, in the order met.
    std::vector<std::string> takeStandIns();

private:
    struct Extent {
        double width = 0, height = 0;
    };

    void paint(const DrawItem& item);
    void picture(const DrawItem& item);
    // The canvas pixels the item may touch; empty when it shows nothing.
    PixelRect boundsOf(const DrawItem& item, const Letterbox& box);
    const Extent& textExtent(const DrawItem& item);
    // For an opaque picture over the screen's whole height, the canvas columns it hides.
    std::optional<std::pair<double, double>> hiddenColumns(const DrawItem& item,
                                                           const Letterbox& box) const;

    SpriteAtlas atlas_;
    std::vector<std::string> standIns_;
    std::vector<std::string> told_;
    std::vector<int> unreadable_;  // atlases the browser could not read
    FrameDamage damage_;
    int generation_ = -1;
    std::vector<PixelRect> bounds_;  // of this frame's items
    std::vector<PixelRect> parts_;   // what this frame draws again
    std::vector<int> rects_;         // the parts as the page reads them
    // The texts' laid-out sizes, asked of the page once for each text as long as its font stays.
    std::unordered_map<std::uint64_t, Extent> extents_;
};

}  // namespace mb
