#pragma once

// The pictures behind sprite names: one catalogue file (assets/art/sprites.json) maps each name
// to a picture made of layers: colour emoji, simple shapes drawn in code, or pictures another
// package installs (PNG or SVG files named below the stamps root, by default Debian's Tux Paint
// stamps). It knows nothing of SDL; the painter turns its pictures into pixels.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Math.h"
#include "host/core/Overlay.h"

namespace mb {

class Data;

// A box within a picture, in fractions of its width and height from the top left.
struct PictureBox {
    float x = 0, y = 0, width = 1, height = 1;
};

struct PictureLayer {
    enum class Kind { Fill, Gradient, RoundRect, Ellipse, Emoji, Image };
    Kind kind = Kind::Fill;
    PictureBox box;
    Rgba8 color;
    Rgba8 color2;       // gradient: the bottom colour
    float round = 0;    // round rectangle: corner radius as a fraction of the shorter side
    float alpha = 1;    // how much of the layer shows
    std::string emoji;  // UTF-8 text of the emoji, drawn fitted and centred in the box
    // image: a PNG or SVG file below the stamps root, drawn fitted and centred in the box
    std::string image;
};

// A line of text over a picture's layers, fitted and centred in its box, in that colour over a
// dark outline: the "Ad" mark of the ad placeholders.
struct PictureLabel {
    std::string text;  // UTF-8
    PictureBox box;
    Rgba8 color{255, 255, 255, 255};
};

struct Picture {
    // Size in world units of a sprite drawn in the world at scale 1.
    Vec2 worldSize{2.5f, 2.5f};
    std::vector<PictureLayer> layers;
    std::optional<PictureLabel> label;  // drawn over every layer
};

class ArtCatalogue {
public:
    // Reads the catalogue file; on a broken file returns nothing and sets the error, naming the
    // file, the sprite and the field.
    static std::optional<ArtCatalogue> load(const std::filesystem::path& file, std::string& error);
    static std::optional<ArtCatalogue> fromData(const Data& data, const std::string& source,
                                                std::string& error);

    // The picture of a sprite name, or nullptr when the catalogue has none.
    const Picture* find(const std::string& sprite) const;
    const std::map<std::string, Picture>& pictures() const { return pictures_; }
    // Every emoji text any picture uses.
    std::vector<std::string> emojiTexts() const;

    // Every image file any picture names, below the stamps root.
    std::vector<std::string> imageFiles() const;

    // The picture drawn for a sprite name the catalogue does not know: grey with a question mark.
    static const Picture& placeholder();

private:
    std::map<std::string, Picture> pictures_;
};

// Hexadecimal code points separated by spaces or '-' ("1F43B", "1F408-200D-2B1B") as UTF-8;
// nothing when the text is not such a list of valid code points.
std::optional<std::string> utf8FromCodePoints(const std::string& text);

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Rgba8> parseColor(const std::string& text);

}  // namespace mb
