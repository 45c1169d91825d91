#pragma once

// What the desktop draws in a frame, read from the host's public state: the shown objects and
// their engine components, the overlay's labels and what the ad service shows. The list comes in
// drawing order and in logical screen pixels (the host's screen, origin at the top left); the
// painter scales it into the window.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "host/core/Overlay.h"

namespace mb {

class ArtCatalogue;
class Component;
class Engine;
class GameObject;
struct Picture;

struct DrawItem {
    enum class Kind { Picture, Text, Sparkle };
    Kind kind = Kind::Picture;
    // The centre and size of the drawn box, and its turn in degrees clockwise; an animation's
    // growing and shrinking comes on top of the size as `scale`.
    float centreX = 0, centreY = 0, width = 0, height = 0;
    float scale = 1;
    float rotation = 0;
    float alpha = 1;
    bool flipX = false;
    // Picture: its sprite name and the part from the left that shows.
    std::string sprite;
    const Picture* picture = nullptr;
    float fill = 1;
    // Text: wrapped within the box and centred, or placed by the anchor without wrapping.
    std::string text;
    int fontSize = 0;
    Rgba8 color;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool wrap = false;
    // The object drawn, for tests; nullptr for what the backend adds itself.
    const GameObject* object = nullptr;
};

class SceneDrawing {
public:
    static constexpr int kHintFontSize = 48;

    // The interstitial's close button, in logical screen pixels from the top left.
    static ScreenRect interstitialCloseButton(int screenWidth);

    explicit SceneDrawing(const ArtCatalogue& art) : art_(art) {}

    // The frame's items in drawing order, back to front (the painter's algorithm): world sprites
    // through the main camera (by sorting order, then the farthest first), their sparkles, the UI
    // canvases by sorting order (in each one, images, texts and sparkles in hierarchy order), the
    // banner and the interstitial, the overlay's labels, and `hint` in large text across the top,
    // over everything, when it is not empty.
    const std::vector<DrawItem>& build(const Engine& engine, const std::string& hint = {});
    const std::vector<DrawItem>& items() const { return items_; }

    // Sprite names drawn that the catalogue does not know, each once, in the order met; the
    // backend writes one diagnostic line for each.
    std::vector<std::string> takeUnknownSprites();

private:
    struct Sorted {
        int order;
        float depth;
        std::size_t sequence;
        DrawItem item;
    };
    // The main camera's view, found once a frame.
    struct View;
    // What the walk down the tree brings to an object from those above it.
    struct Above;
    // The components of one object that drawing reads.
    struct Parts;

    // Adds the shown objects of `list` and everything shown below them, in hierarchy order.
    void addShown(const std::vector<std::shared_ptr<GameObject>>& list, const Above& above);
    void addObject(const GameObject& o, const Parts& parts, const Above& above);
    void addWorldSprite(const GameObject& o, const Parts& parts, const Above& above);
    void addUi(const GameObject& o, const Parts& parts, int canvasOrder, const Above& above);
    void addWorldUi(const GameObject& o, const Parts& parts, int order, const Above& above);
    void addSparkles(const GameObject& o, const Parts& parts, bool ui, int canvasOrder);
    Parts partsOf(const GameObject& o);
    // Which of the kinds drawing reads a component is, kept by its class.
    unsigned kindsOf(const Component& c);
    void addAds(const Engine& engine);
    const Picture* pictureOf(const std::string& sprite);

    const ArtCatalogue& art_;
    std::vector<DrawItem> items_;
    std::vector<Sorted> world_;
    std::vector<Sorted> sparkles_;
    std::vector<Sorted> ui_;
    std::vector<std::string> unknown_;
    std::vector<std::string> reported_;
    std::unordered_map<const std::type_info*, unsigned> kinds_;
    const View* view_ = nullptr;  // while a frame's list is built
    double time_ = 0;
    float screenHeight_ = 0;
    float screenArea_ = 0;
};

}  // namespace mb
