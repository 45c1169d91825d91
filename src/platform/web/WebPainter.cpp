#include "platform/web/WebPainter.h"

#include <algorithm>
#include <cmath>

#include "host/base/Fnv1a.h"
#include "platform/drawing/ArtCatalogue.h"
#include "platform/web/WebGlue.h"

namespace mb {

namespace {

// A soft colour of its own for each sprite name, so that stand-ins tell apart.
Rgba8 standInColour(const std::string& sprite) {
    const std::uint64_t h = Fnv1a().add(sprite).value();
    const auto part = [h](int shift) { return 110 + static_cast<int>((h >> shift) % 120); };
    return {part(0), part(8), part(16), 255};
}

// Far enough off the canvas for any screen, and safe to turn into an int.
int toPixel(double v, bool up) {
    if (!(v > -1e6)) v = -1e6;
    if (!(v < 1e6)) v = 1e6;
    return static_cast<int>(up ? std::ceil(v) : std::floor(v));
}

// A box `left`..`right` and `top`..`bottom` from the item's centre, in logical pixels, as canvas
// pixels: a turned box stays within the circle around its centre that holds it, and smoothing
// may reach one pixel further.
PixelRect onCanvas(const DrawItem& item, double left, double right, double top, double bottom,
                   const Letterbox& box) {
    if (std::fabs(item.rotation) >= 0.01f) {
        const double r = std::hypot(std::max(-left, right), std::max(-top, bottom));
        left = top = -r;
        right = bottom = r;
    }
    const int x0 = toPixel(box.offsetX + (item.centreX + left) * box.scale, false) - 1;
    const int y0 = toPixel(box.offsetY + (item.centreY + top) * box.scale, false) - 1;
    const int x1 = toPixel(box.offsetX + (item.centreX + right) * box.scale, true) + 1;
    const int y1 = toPixel(box.offsetY + (item.centreY + bottom) * box.scale, true) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

// What an item looks like, to tell whether it changed since the last frame.
std::uint64_t keyOf(const DrawItem& item) {
    return KeyHash()
        .add(item.kind)
        .add(item.centreX)
        .add(item.centreY)
        .add(item.width)
        .add(item.height)
        .add(item.scale)
        .add(item.rotation)
        .add(item.alpha)
        .add(item.flipX)
        .add(fnv1a(item.sprite))
        .add(item.picture)
        .add(item.fill)
        .add(fnv1a(item.text))
        .add(item.fontSize)
        .add(item.color.r)
        .add(item.color.g)
        .add(item.color.b)
        .add(item.color.a)
        .add(item.anchor)
        .add(item.wrap)
        .value();
}

}  // namespace

WebPainter::WebPainter(SpriteAtlas atlas, const std::string& address) : atlas_(std::move(atlas)) {
    int index = 0;
    for (const std::filesystem::path& file : atlas_.atlasFiles())
        mb_load_atlas(index++, (address + file.filename().string()).c_str());
}

std::vector<std::string> WebPainter::takeStandIns() {
    return std::exchange(standIns_, {});
}

void WebPainter::picture(const DrawItem& item) {
    if (item.alpha <= 0 || item.fill <= 0) return;
    const double w = item.width * item.scale, h = item.height * item.scale;
    const double fill = std::min(1.0f, item.fill);
    const SpriteAtlas::Place* p =
        atlas_.find(item.sprite, static_cast<float>(w), static_cast<float>(h));
    // A sprite the art catalogue lacks shows the catalogue's placeholder, as on the desktop.
    if (!p && item.picture == &ArtCatalogue::placeholder()) p = atlas_.placeholder();
    // An atlas the browser could not read draws what it holds as stand-ins.
    if (p && mb_draw_image(p->atlas, p->x, p->y, p->width, p->height, item.centreX, item.centreY, w,
                           h, item.rotation, item.alpha, item.flipX, fill))
        return;
    // What this frame left out under it as hidden must show: the next draws everything.
    if (p && std::find(unreadable_.begin(), unreadable_.end(), p->atlas) == unreadable_.end()) {
        unreadable_.push_back(p->atlas);
        damage_.forget();
    }
    if (std::find(told_.begin(), told_.end(), item.sprite) == told_.end()) {
        told_.push_back(item.sprite);
        standIns_.push_back(item.sprite);
    }
    // A picture that is one colour all over (the fader's black, a backdrop) shows in that
    // colour, without its name.
    const PictureLayer* first =
        item.picture && !item.picture->layers.empty() ? &item.picture->layers.front() : nullptr;
    if (first &&
        (first->kind == PictureLayer::Kind::Fill || first->kind == PictureLayer::Kind::Gradient)) {
        const Rgba8 c = first->color;
        mb_draw_box("", item.centreX, item.centreY, w, h, item.rotation,
                    item.alpha * first->alpha * static_cast<float>(c.a) / 255, fill, c.r, c.g, c.b);
        return;
    }
    const Rgba8 c = standInColour(item.sprite);
    mb_draw_box(item.sprite.c_str(), item.centreX, item.centreY, w, h, item.rotation, item.alpha,
                fill, c.r, c.g, c.b);
}

const WebPainter::Extent& WebPainter::textExtent(const DrawItem& item) {
    const std::uint64_t key =
        KeyHash().add(fnv1a(item.text)).add(item.fontSize).add(item.width).add(item.wrap).value();
    if (const auto found = extents_.find(key); found != extents_.end()) return found->second;
    // Texts that change every frame (a readout) would pile up.
    if (extents_.size() >= 4096) extents_.clear();
    Extent e;
    mb_text_extent(item.text.c_str(), item.fontSize, item.width, item.wrap, &e.width, &e.height);
    return extents_[key] = e;
}

std::optional<std::pair<double, double>> WebPainter::hiddenColumns(const DrawItem& item,
                                                                   const Letterbox& box) const {
    if (item.kind != DrawItem::Kind::Picture || item.alpha < 1 || item.fill < 1 ||
        std::fabs(item.rotation) >= 0.01f)
        return std::nullopt;
    const double w = item.width * item.scale, h = item.height * item.scale;
    const SpriteAtlas::Place* p =
        atlas_.find(item.sprite, static_cast<float>(w), static_cast<float>(h));
    if (!p || !p->opaque ||
        std::find(unreadable_.begin(), unreadable_.end(), p->atlas) != unreadable_.end())
        return std::nullopt;
    const double top = box.offsetY + (item.centreY - std::fabs(h) / 2) * box.scale;
    const double bottom = box.offsetY + (item.centreY + std::fabs(h) / 2) * box.scale;
    if (top > box.offsetY || bottom < box.offsetY + box.logicalHeight * box.scale)
        return std::nullopt;
    return std::make_pair(box.offsetX + (item.centreX - std::fabs(w) / 2) * box.scale,
                          box.offsetX + (item.centreX + std::fabs(w) / 2) * box.scale);
}

PixelRect WebPainter::boundsOf(const DrawItem& item, const Letterbox& box) {
    switch (item.kind) {
        case DrawItem::Kind::Picture: {
            if (item.alpha <= 0 || item.fill <= 0) return {};
            const double w = item.width * item.scale, h = item.height * item.scale;
            // A stand-in's outline lies half outside its box.
            const double m = 0.02 * std::min(std::fabs(w), std::fabs(h));
            return onCanvas(item, -w / 2 - m, w / 2 + m, -h / 2 - m, h / 2 + m, box);
        }
        case DrawItem::Kind::Text: {
            if (item.alpha <= 0 || item.fontSize <= 0) return {};
            const Extent& e = textExtent(item);
            const double w = item.width, h = item.height;
            const double left = item.anchor == TextAnchor::UpperLeft    ? -w / 2
                                : item.anchor == TextAnchor::UpperRight ? w / 2 - e.width
                                                                        : -e.width / 2;
            const double top = item.anchor == TextAnchor::MiddleCenter ? -e.height / 2 : -h / 2;
            // The outline, and glyphs that reach above or below their line.
            const double m = 2 + item.fontSize * 0.3;
            return onCanvas(item, left - m, left + e.width + m, top - m, top + e.height + m, box);
        }
        case DrawItem::Kind::Sparkle: {
            if (item.alpha <= 0) return {};
            const double w = item.width * item.scale, h = item.height * item.scale;
            return onCanvas(item, -w / 2, w / 2, -h / 2, h / 2, box);
        }
    }
    return {};
}

void WebPainter::paint(const DrawItem& item) {
    switch (item.kind) {
        case DrawItem::Kind::Picture:
            picture(item);
            break;
        case DrawItem::Kind::Text:
            if (item.alpha > 0 && item.fontSize > 0)
                mb_draw_text(item.text.c_str(), item.centreX, item.centreY, item.width, item.height,
                             item.fontSize, item.color.r, item.color.g, item.color.b, item.color.a,
                             static_cast<int>(item.anchor), item.wrap, item.rotation, item.alpha);
            break;
        case DrawItem::Kind::Sparkle:
            if (item.alpha > 0)
                mb_draw_sparkle(item.centreX, item.centreY, item.width * item.scale,
                                item.height * item.scale, item.rotation, item.color.r, item.color.g,
                                item.color.b, item.alpha);
            break;
    }
}

void WebPainter::draw(const std::vector<DrawItem>& items, const Letterbox& box) {
    // The same calls would show something else now: everything is drawn again.
    if (const int generation = mb_page_generation(); generation != generation_) {
        generation_ = generation;
        extents_.clear();
        damage_.forget();
    }
    // Occlusion culling, from the top down, as on the desktop: a scrolling backdrop is two
    // copies side by side, which hide the screen together.
    std::size_t first = 0;
    bool covered = false;
    std::vector<std::pair<double, double>> spans;
    for (std::size_t i = items.size(); i-- > 0 && !covered;) {
        const auto span = hiddenColumns(items[i], box);
        if (!span) continue;
        spans.push_back(*span);
        std::sort(spans.begin(), spans.end());
        double reached = box.offsetX;
        for (const auto& [from, to] : spans)
            if (from <= reached) reached = std::max(reached, to);
        covered = reached >= box.offsetX + box.logicalWidth * box.scale;
        if (covered) first = i;
    }
    damage_.begin(KeyHash()
                      .add(box.scale)
                      .add(box.offsetX)
                      .add(box.offsetY)
                      .add(box.logicalWidth)
                      .add(box.logicalHeight)
                      .add(covered)
                      .value());
    // The hidden keep their place in the marks, as nothing that changes.
    bounds_.assign(items.size(), {});
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i >= first) bounds_[i] = boundsOf(items[i], box);
        damage_.mark(i >= first ? keyOf(items[i]) : 0, bounds_[i]);
    }
    const FrameDamage::Redraw redraw = damage_.finish(parts_);
    if (redraw == FrameDamage::Redraw::Nothing) return;
    if (redraw == FrameDamage::Redraw::All) {
        mb_frame_begin(box.scale, box.offsetX, box.offsetY, box.logicalWidth, box.logicalHeight,
                       covered);
        for (std::size_t i = first; i < items.size(); ++i) paint(items[i]);
        return;
    }
    // Only the parts within the screen; the bars around it stay black.
    const int viewX = toPixel(box.offsetX, false), viewY = toPixel(box.offsetY, false);
    const PixelRect view{viewX, viewY,
                         toPixel(box.offsetX + box.logicalWidth * box.scale, true) - viewX,
                         toPixel(box.offsetY + box.logicalHeight * box.scale, true) - viewY};
    rects_.clear();
    std::size_t kept = 0;
    for (const PixelRect& part : parts_)
        if (const PixelRect shown = PixelRect::intersection(part, view); !shown.empty()) {
            parts_[kept++] = shown;
            rects_.insert(rects_.end(), {shown.x, shown.y, shown.w, shown.h});
        }
    parts_.resize(kept);
    if (parts_.empty()) return;
    mb_frame_part(box.scale, box.offsetX, box.offsetY, box.logicalWidth, box.logicalHeight, covered,
                  rects_.data(), static_cast<int>(parts_.size()));
    for (std::size_t i = first; i < items.size(); ++i)
        if (std::any_of(parts_.begin(), parts_.end(), [&](const PixelRect& part) {
                return !PixelRect::intersection(part, bounds_[i]).empty();
            }))
            paint(items[i]);
}

}  // namespace mb
