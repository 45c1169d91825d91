#pragma once

#include <string>
#include <vector>

namespace mb {

struct Rgba8 {
    int r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleCenter };

struct TextStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 14;
    Rgba8 color;
};

// A rectangle in screen pixels, origin at the top left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct OverlayLabel {
    ScreenRect rect;
    std::string text;
    TextStyle style;
};

// The immediate-mode overlay: components draw labels while it is drawn; the backend shows the
// labels of the last frame.
class Overlay {
public:
    Overlay(int screenWidth, int screenHeight) : width_(screenWidth), height_(screenHeight) {}
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    void label(ScreenRect rect, std::string text, TextStyle style) {
        labels_.push_back({rect, std::move(text), style});
    }
    const std::vector<OverlayLabel>& labels() const { return labels_; }

private:
    int width_, height_;
    std::vector<OverlayLabel> labels_;
};

}  // namespace mb
