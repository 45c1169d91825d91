/*
 * Works out axis-aligned world boxes, keeps the latest one with the inputs it came from, and tells
 * whether an object's coordinates are screen pixels.
 */
#include "host/components/HitBox.h"

#include <cmath>

#include "host/components/Canvas.h"

namespace mb {

Box worldBox(const Transform& t, Vec2 size, Vec2 offset) {
    const Vec3 s = t.lossyScale();
    const Vec3 c = t.localToWorld().apply({offset.x, offset.y, 0});
    // The absolute value keeps min from passing max under a mirroring scale: width 2 at scale -3
    // gives a half width of 3.
    const float hx = std::fabs(size.x * s.x) * 0.5f, hy = std::fabs(size.y * s.y) * 0.5f;
    return {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
}

Box KeptWorldBox::refresh(const Transform& t, Vec2 size, Vec2 offset, std::uint64_t version) const {
    box_ = worldBox(t, size, offset);
    transform_ = &t;
    version_ = version;
    size_ = size;
    offset_ = offset;
    return box_;
}

bool underCanvas(const GameObject& o) {
    const Canvas* root = canvasesOf(o).root;
    return root && !root->worldSpace;
}

}  // namespace mb
