#include "platform/web/WebPainter.h"

#include <algorithm>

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

void WebPainter::draw(const std::vector<DrawItem>& items, const Letterbox& box) {
    mb_frame_begin(box.scale, box.offsetX, box.offsetY, box.logicalWidth, box.logicalHeight);
    for (const DrawItem& item : items) {
        switch (item.kind) {
            case DrawItem::Kind::Picture:
                picture(item);
                break;
            case DrawItem::Kind::Text:
                if (item.alpha > 0 && item.fontSize > 0)
                    mb_draw_text(item.text.c_str(), item.centreX, item.centreY, item.width,
                                 item.height, item.fontSize, item.color.r, item.color.g,
                                 item.color.b, item.color.a, static_cast<int>(item.anchor),
                                 item.wrap, item.rotation, item.alpha);
                break;
            case DrawItem::Kind::Sparkle:
                if (item.alpha > 0)
                    mb_draw_sparkle(item.centreX, item.centreY, item.width * item.scale,
                                    item.height * item.scale, item.rotation, item.color.r,
                                    item.color.g, item.color.b, item.alpha);
                break;
        }
    }
}

}  // namespace mb
