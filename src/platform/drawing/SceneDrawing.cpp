/*
 * Flattens the object tree into a list of draw items, rebuilt on each call to build. addShown
 * walks down from the roots, passing along the canvases and animator look found so far, and
 * addObject sends each object's parts to the world, sparkle or UI list. Those lists are sorted
 * where needed and joined, with ads, overlay labels and the hint appended after them. view_ is set
 * only during the walk, so methods that convert world points must be called from there. Class
 * kinds and reported sprite names outlive a frame, while the lists are cleared at its start.
 */
#include "platform/drawing/SceneDrawing.h"

#include <algorithm>
#include <cmath>

#include "host/components/Animator.h"
#include "host/components/Camera.h"
#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/components/ParticleEmitter.h"
#include "host/components/ScreenView.h"
#include "host/components/SpriteRenderer.h"
#include "host/components/UiImage.h"
#include "host/components/UiText.h"
#include "host/core/Engine.h"
#include "host/ports/AdService.h"
#include "platform/drawing/ArtCatalogue.h"
#include "platform/drawing/Motion.h"

namespace mb {

namespace {

constexpr float kPi = 3.14159265f;

// Must come after the item's size is set, since the lift is a fraction of it: 0.25 on a 200 pixel
// high picture raises it by 50. y grows downwards, hence the minus.
void apply(const Look& look, DrawItem& item, float screenArea) {
    item.centreY -= look.lift * item.height;
    // A backdrop as large as the screen does not pulse: it would only blur, and scaling it costs
    // a full-screen stretch every frame.
    if (item.width * item.height < 0.5f * screenArea) item.scale *= look.scale;
    item.rotation += look.rotation;
    item.alpha *= look.alpha;
}

// The box of a UI object's rectangle in logical pixels from the top left.
void placeUi(const GameObject& o, float screenHeight, DrawItem& item) {
    const Transform& t = o.transform();
    const Box b = worldBox(t, t.hasRect() ? t.size() : Vec2{0, 0}, {});
    item.centreX = (b.minX + b.maxX) / 2;
    item.centreY = screenHeight - (b.minY + b.maxY) / 2;
    item.width = b.maxX - b.minX;
    item.height = b.maxY - b.minY;
    item.rotation = -t.rotation();
}

float fraction(float v) {
    // Rounds down, not towards zero, so a negative value lands in range too: -0.25 gives 0.75.
    return v - std::floor(v);
}

}  // namespace

// World points to logical screen pixels from the top left, through the main camera.
struct SceneDrawing::View {
    float height;
    ScreenView camera;
    // Declared last because members initialise in declaration order and this one reads both height
    // and camera.
    float pixelsPerUnit;

    // The orthographic size is half the visible height in world units, so a 1080 pixel screen at
    // size 5 has 1080 / 10 = 108 pixels per unit. 5 also stands in when there is no camera.
    explicit View(const Engine& e)
        : height(static_cast<float>(e.screenHeight())),
          camera(e),
          pixelsPerUnit(height /
                        (2 * (camera.camera() ? camera.camera()->orthographicSize : 5.0f))) {}
    Vec2 toScreen(Vec3 world) const {
        const Vec3 s = camera.toScreen(world);
        return {s.x, height - s.y};
    }
};

// An object's nearest canvas and the topmost one above it, and the look of the nearest animator
// (its own, or the nearest one above it), which moves its picture.
struct SceneDrawing::Above {
    CanvasChain canvases;
    Look look;
};

// The first component of each kind on the object, as getComponent finds it.
struct SceneDrawing::Parts {
    const Canvas* canvas = nullptr;
    const Animator* animator = nullptr;
    const SpriteRenderer* sprite = nullptr;
    const UiImage* image = nullptr;
    const UiText* text = nullptr;
    const ParticleEmitter* emitter = nullptr;
};

namespace {

// Bits that combine into one mask, as a class may derive from more than one of these; each value
// must stay a separate power of two.
enum Kind : unsigned {
    kCanvas = 1,
    kAnimator = 2,
    kSprite = 4,
    kImage = 8,
    kText = 16,
    kEmitter = 32,
};

template <class T>
void takeFirst(const T*& slot, const Component& c, unsigned kinds, unsigned kind) {
    if (!slot && (kinds & kind)) slot = dynamic_cast<const T*>(&c);
}

}  // namespace

unsigned SceneDrawing::kindsOf(const Component& c) {
    // Asking each object for each kind would try a cast per component per kind, most of them
    // failing; a class is of the same kinds whatever object it is on.
    const std::type_info* type = &typeid(c);
    // A class of no interest is stored as 0, so it is found here too and its six casts run just
    // once.
    if (const auto found = kinds_.find(type); found != kinds_.end()) return found->second;
    const unsigned kinds = (dynamic_cast<const Canvas*>(&c) ? kCanvas : 0u) |
                           (dynamic_cast<const Animator*>(&c) ? kAnimator : 0u) |
                           (dynamic_cast<const SpriteRenderer*>(&c) ? kSprite : 0u) |
                           (dynamic_cast<const UiImage*>(&c) ? kImage : 0u) |
                           (dynamic_cast<const UiText*>(&c) ? kText : 0u) |
                           (dynamic_cast<const ParticleEmitter*>(&c) ? kEmitter : 0u);
    kinds_.emplace(type, kinds);
    return kinds;
}

SceneDrawing::Parts SceneDrawing::partsOf(const GameObject& o) {
    Parts parts;
    for (const auto& component : o.components()) {
        const Component& c = *component;
        const unsigned kinds = kindsOf(c);
        if (!kinds) continue;
        takeFirst(parts.canvas, c, kinds, kCanvas);
        takeFirst(parts.animator, c, kinds, kAnimator);
        takeFirst(parts.sprite, c, kinds, kSprite);
        takeFirst(parts.image, c, kinds, kImage);
        takeFirst(parts.text, c, kinds, kText);
        takeFirst(parts.emitter, c, kinds, kEmitter);
    }
    return parts;
}

// Shared by addAds, which draws the button, and InterstitialCover::filter, which tests presses on
// it, so the two areas agree. A 1920 wide screen gives x from 1750 to 1890 and y from 30 to 170.
ScreenRect SceneDrawing::interstitialCloseButton(int screenWidth) {
    return {static_cast<float>(screenWidth) - 170, 30, 140, 140};
}

// Falls back to the placeholder, so callers read the picture without a null check. An unknown name
// enters both lists once: unknown_ is emptied by takeUnknownSprites, while reported_ stays and
// stops a repeat on later frames.
const Picture* SceneDrawing::pictureOf(const std::string& sprite) {
    if (const Picture* p = art_.find(sprite)) return p;
    if (std::find(reported_.begin(), reported_.end(), sprite) == reported_.end()) {
        reported_.push_back(sprite);
        unknown_.push_back(sprite);
    }
    return &ArtCatalogue::placeholder();
}

std::vector<std::string> SceneDrawing::takeUnknownSprites() {
    return std::exchange(unknown_, {});
}

void SceneDrawing::addWorldSprite(const GameObject& o, const Parts& parts, const Above& above) {
    const SpriteRenderer* r = parts.sprite;
    if (!r || !r->enabled() || r->sprite.empty()) return;
    const View& view = *view_;
    const Transform& t = o.transform();
    DrawItem item;
    item.sprite = r->sprite.name;
    item.picture = pictureOf(item.sprite);
    const Vec2 at = view.toScreen(t.position());
    const Vec3 scale = t.lossyScale();
    item.centreX = at.x;
    item.centreY = at.y;
    // The sign of the horizontal scale goes into flipX, leaving the size positive: a picture 1.5
    // units wide at scale -2 and 108 pixels per unit is 324 wide and mirrored.
    item.width = item.picture->worldSize.x * std::fabs(scale.x) * view.pixelsPerUnit;
    item.height = item.picture->worldSize.y * std::fabs(scale.y) * view.pixelsPerUnit;
    item.flipX = scale.x < 0;
    item.rotation = -t.rotation();
    item.object = &o;
    apply(above.look, item, screenArea_);
    world_.push_back({r->sortingOrder, t.position().z, world_.size(), std::move(item)});
}

void SceneDrawing::addUi(const GameObject& o, const Parts& parts, int canvasOrder,
                         const Above& above) {
    if (const UiImage* image = parts.image; image && image->enabled() && !image->sprite.empty()) {
        DrawItem item;
        item.sprite = image->sprite.name;
        item.picture = pictureOf(item.sprite);
        item.fill = image->fillAmount();
        item.object = &o;
        placeUi(o, screenHeight_, item);
        apply(above.look, item, screenArea_);
        ui_.push_back({canvasOrder, 0, ui_.size(), std::move(item)});
    }
    // The image goes in before the text, and the stable sort keeps that order, so an object's text
    // lies over its own image.
    if (const UiText* text = parts.text; text && text->enabled() && !text->text.empty()) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.text = text->text;
        item.fontSize = static_cast<int>(
            std::lround(static_cast<float>(text->fontSize) * o.transform().lossyScale().y));
        item.wrap = true;
        item.object = &o;
        placeUi(o, screenHeight_, item);
        apply(above.look, item, screenArea_);
        ui_.push_back({canvasOrder, 0, ui_.size(), std::move(item)});
    }
}

void SceneDrawing::addSparkles(const GameObject& o, const Parts& parts, bool ui, int canvasOrder) {
    const ParticleEmitter* e = parts.emitter;
    if (!e || !e->enabled() || !e->isPlaying()) return;
    static const Rgba8 kColours[] = {
        {255, 215, 64, 255}, {255, 128, 171, 255}, {128, 222, 234, 255}, {255, 255, 255, 255}};
    Vec2 at;
    float size = 0;
    if (ui) {
        DrawItem box;
        placeUi(o, screenHeight_, box);
        at = {box.centreX, box.centreY};
        size = 70 * o.transform().lossyScale().y;
    } else {
        at = view_->toScreen(o.transform().position());
        size = 0.7f * view_->pixelsPerUnit;
    }
    // Five stars drift outwards and fade, each at its own point of a short cycle; the object's
    // id keeps neighbouring emitters out of step. Stateless particles: each star is a function
    // of the clock, with nothing simulated from frame to frame.
    const float seed = static_cast<float>(o.id() % 97) * 0.37f;
    for (int i = 0; i < 5; ++i) {
        // life runs from 0 to 1 once every 1 / 1.6 = 0.625 of the clock, with the stars 0.2 of a
        // cycle apart.
        const float life = fraction(static_cast<float>(time_) * 1.6f + seed + 0.2f * i);
        // Five steps of 0.2 spread the starting directions evenly round the circle, 72 degrees
        // apart, and 0.8 * life curls each path as the star moves out.
        const float angle = 2 * kPi * (0.2f * i + 0.07f * seed) + 0.8f * life;
        DrawItem star;
        star.kind = DrawItem::Kind::Sparkle;
        // Halfway through its life a star is 0.3 + 0.45 = 0.75 of size away from the centre, 0.425
        // of size wide and 0.75 opaque.
        star.centreX = at.x + std::cos(angle) * size * (0.3f + 0.9f * life);
        star.centreY = at.y - std::sin(angle) * size * (0.3f + 0.9f * life);
        star.width = star.height = size * (0.55f - 0.25f * life);
        star.rotation = 180 * life + 40 * i;
        star.alpha = 1 - life * life;
        star.color = kColours[(i + static_cast<int>(seed)) % 4];
        star.object = &o;
        if (ui)
            ui_.push_back({canvasOrder, 0, ui_.size(), std::move(star)});
        else
            sparkles_.push_back({0, 0, sparkles_.size(), std::move(star)});
    }
}

void SceneDrawing::addWorldUi(const GameObject& o, const Parts& parts, int order,
                              const Above& above) {
    // A world-space canvas's objects live in world units; they are drawn in the world, where
    // the camera shows them.
    const std::size_t first = ui_.size();
    addUi(o, parts, order, above);
    const View& view = *view_;
    for (std::size_t i = first; i < ui_.size(); ++i) {
        DrawItem& item = ui_[i].item;
        // Undoes placeUi's flip to recover the world point: with a height of 1080, y = 2 was
        // stored as 1078 and comes back as 1080 - 1078 = 2.
        const Vec2 at = view.toScreen({item.centreX, screenHeight_ - item.centreY, 0});
        item.centreX = at.x;
        item.centreY = at.y;
        item.width *= view.pixelsPerUnit;
        item.height *= view.pixelsPerUnit;
        item.fontSize =
            static_cast<int>(std::lround(static_cast<float>(item.fontSize) * view.pixelsPerUnit));
        world_.push_back({order, o.transform().position().z, world_.size(), std::move(item)});
    }
    ui_.resize(first);
}

void SceneDrawing::addObject(const GameObject& o, const Parts& parts, const Above& above) {
    const CanvasChain& canvases = above.canvases;
    // The topmost canvas decides between world and screen, and the nearest one gives the order.
    // addShown fills both together, so a root implies a nearest canvas.
    if (canvases.root && canvases.root->worldSpace) {
        addWorldUi(o, parts, canvases.nearest->sortingOrder, above);
    } else if (canvases.nearest) {
        addUi(o, parts, canvases.nearest->sortingOrder, above);
        addSparkles(o, parts, true, canvases.nearest->sortingOrder);
    } else {
        addWorldSprite(o, parts, above);
        addSparkles(o, parts, false, 0);
    }
}

void SceneDrawing::addShown(const std::vector<std::shared_ptr<GameObject>>& list,
                            const Above& above) {
    for (const auto& child : list) {
        const GameObject& o = *child;
        // Skipping an inactive object skips its whole subtree as well.
        if (!o.activeSelf()) continue;
        // What each object needs from those above it comes down with the walk, not from a walk
        // up from every object.
        const Parts parts = partsOf(o);
        // A copy for this object and its subtree, so its siblings still start from what the parent
        // passed down.
        Above here = above;
        if (parts.canvas) {
            here.canvases.nearest = parts.canvas;
            if (!here.canvases.root) here.canvases.root = parts.canvas;
        }
        // The nearest animator replaces the look from above instead of adding to it; a disabled
        // one resets it to neutral.
        if (parts.animator) here.look = lookOf(*parts.animator);
        addObject(o, parts, here);
        addShown(o.transform().children(), here);
    }
}

// Writes straight to items_, so the order of the calls is the painting order, and build must join
// the sorted lists first.
void SceneDrawing::addAds(const Engine& engine) {
    const AdService* ads = engine.ads();
    if (!ads) return;
    const AdScreenState& s = ads->screen();
    const float w = static_cast<float>(engine.screenWidth());
    const auto add = [this](const std::string& sprite, float cx, float cy, float width,
                            float height) {
        DrawItem item;
        item.sprite = sprite;
        item.picture = pictureOf(sprite);
        item.centreX = cx;
        item.centreY = cy;
        item.width = width;
        item.height = height;
        items_.push_back(std::move(item));
    };
    // The centre 65 above the bottom and the height of 130 put the banner flush with the bottom
    // edge.
    if (s.bannerCreated && s.bannerVisible && s.bannerLoaded)
        add("ad_banner", w / 2, screenHeight_ - 65, 960, 130);
    if (s.interstitialShowing) {
        add("ad_interstitial", w / 2, screenHeight_ / 2, w, screenHeight_);
        const ScreenRect c = interstitialCloseButton(engine.screenWidth());
        add("ad_close", c.x + c.width / 2, c.y + c.height / 2, c.width, c.height);
    }
}

const std::vector<DrawItem>& SceneDrawing::build(const Engine& engine, const std::string& hint) {
    items_.clear();
    world_.clear();
    sparkles_.clear();
    ui_.clear();
    time_ = engine.time().time;
    screenHeight_ = static_cast<float>(engine.screenHeight());
    screenArea_ = static_cast<float>(engine.screenWidth()) * screenHeight_;
    // One walk over the shown objects, with the camera found once for all of them.
    const View view(engine);
    view_ = &view;
    addShown(engine.roots(), {});
    view_ = nullptr;

    // The painter's algorithm: back to front, a stable sort keeping equals in hierarchy order.
    std::stable_sort(world_.begin(), world_.end(), [](const Sorted& a, const Sorted& b) {
        if (a.order != b.order) return a.order < b.order;
        // The larger z counts as farther away and is painted first.
        return a.depth > b.depth;
    });
    std::stable_sort(ui_.begin(), ui_.end(),
                     [](const Sorted& a, const Sorted& b) { return a.order < b.order; });
    // Moving leaves spent items in the three lists, which the next call clears. sparkles_ needs no
    // sort, as its entries all share order 0.
    for (auto* list : {&world_, &sparkles_, &ui_})
        for (Sorted& s : *list) items_.push_back(std::move(s.item));
    addAds(engine);

    for (const OverlayLabel& l : engine.lastOverlay().labels()) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.text = l.text;
        item.fontSize = l.style.fontSize;
        item.color = l.style.color;
        item.anchor = l.style.alignment;
        item.centreX = l.rect.x + l.rect.width / 2;
        item.centreY = l.rect.y + l.rect.height / 2;
        item.width = l.rect.width;
        item.height = l.rect.height;
        items_.push_back(std::move(item));
    }
    if (!hint.empty()) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.text = hint;
        // Large, across the top where a grown-up looks, and last, so no ad covers it.
        item.fontSize = kHintFontSize;
        item.color = {255, 236, 130, 255};
        item.centreX = static_cast<float>(engine.screenWidth()) / 2;
        // With the font at 48 the box is 96 high and centred at 48, so it starts at the top edge.
        item.centreY = kHintFontSize;
        item.width = static_cast<float>(engine.screenWidth());
        item.height = 2 * kHintFontSize;
        items_.push_back(std::move(item));
    }
    return items_;
}

}  // namespace mb
