#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/drawing/Letterbox.h"
#include "platform/drawing/SceneDrawing.h"
#include "platform/web/SpriteAtlas.h"

namespace mb {

// Paints the shared draw list on the page's canvas with Canvas 2D (web/glue.js): pictures from
// the sprite atlases, a coloured box with its name for a sprite they lack, texts, sparkles.
class WebPainter {
public:
    // The atlas pictures are fetched from `address` (relative to the page) by their file names.
    WebPainter(SpriteAtlas atlas, const std::string& address);

    void draw(const std::vector<DrawItem>& items, const Letterbox& box);
    // Sprites drawn as a stand-in, each once, in the order met.
    std::vector<std::string> takeStandIns();

private:
    void picture(const DrawItem& item);

    SpriteAtlas atlas_;
    std::vector<std::string> standIns_;
    std::vector<std::string> told_;
};

}  // namespace mb
