#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/Result.h"

namespace mb {

struct AtlasOptions {
    std::filesystem::path catalogue;  // assets/art/sprites.json
    std::filesystem::path scenesDir;  // assets/scenes
    std::filesystem::path stampsDir;  // what the catalogue's image files are named from
    std::filesystem::path emojiFont;
    std::filesystem::path textFont;  // for the labels drawn over pictures
    std::filesystem::path cacheDir;  // the emoji glyphs kept between runs; empty: none
    int pageSize = 4096;
    // A picture drawn larger than this on its longer side (a backdrop) is rasterised down to it,
    // and the browser scales it up: a full-screen picture at its own size would cost a page
    // each. Smooth skies and gradients lose nothing to it.
    int largestSide = 1024;
};

// What the atlas holds, for the summary and the tests.
struct AtlasSummary {
    std::vector<std::filesystem::path> pages;
    std::size_t sprites = 0;
    std::size_t pieces = 0;  // pictures rasterised: a sprite drawn at two shapes has two
};

// Every sprite the scenes can draw, rasterised as the desktop's painter composes it (the art
// catalogue's layers, emoji glyphs, stamp pictures, labels), packed into PNG pages of at most
// pageSize a side, and atlas.json naming where each is:
//
//   {"atlases": ["atlas-0.png", ...],
//    "sprites": {"cow": {"atlas": 0, "x": 2, "y": 2, "w": 220, "h": 220, "drawn": [220, 220],
//                        "variants": [...]}, ...},
//    "placeholder": {...}, "sparkle": {...}}
//
// A sprite is rasterised at the size it is drawn at on the 1920x1080 screen: its UI images' size
// in the scene files (ad pictures: the size the backend draws them at), or else its size in the
// world at scale 1; "drawn" is that size. A sprite drawn at shapes of another aspect too (a card
// both wide and tall) has one more piece for each in "variants", so a stretched draw never
// squashes its emoji: the drawing takes the piece whose "drawn" aspect is nearest its box.
// "placeholder" is the picture of a sprite the catalogue lacks, "sparkle" the star the sparkles
// are drawn with. Every piece has `gap` clear pixels around it, its edge pixels repeated into them.
class PictureAtlas {
public:
    static constexpr int kGap = 2;

    // Writes the pages and atlas.json into `outDir`; an error names what could not be read or
    // written (a stamp picture, the emoji font, a broken catalogue), and then nothing counts.
    static Result<AtlasSummary> write(const AtlasOptions& options,
                                      const std::filesystem::path& outDir);
};

}  // namespace mb
