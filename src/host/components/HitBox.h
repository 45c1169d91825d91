#pragma once

#include <cstdint>
#include <cstring>

#include "host/core/KindLists.h"
#include "host/scene/Reflect.h"

namespace mb {

struct Box {
    float minX, minY, maxX, maxY;
    bool contains(float x, float y) const {
        return x >= minX && x <= maxX && y >= minY && y <= maxY;
    }
    bool overlaps(const Box& o) const {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

// A box of the given size (at scale 1) around the object's position plus offset, in world units
// (screen pixels for UI objects). Rotation is ignored.
Box worldBox(const Transform& t, Vec2 size, Vec2 offset);
// Whether the object lies under a screen-space canvas (its world coordinates are screen pixels).
bool underCanvas(const GameObject& o);

// A world box kept between frames: worked out again only when the transform's world values were
// forgotten (it or an ancestor moved) or the size or offset changed.
class KeptWorldBox {
public:
    Box get(const Transform& t, Vec2 size, Vec2 offset) const {
        const std::uint64_t version = t.worldVersion();
        // Equal bits are equal values; any other difference works the box out again.
        if (transform_ == &t && version_ == version && bitsOf(size) == bitsOf(size_) &&
            bitsOf(offset) == bitsOf(offset_))
            return box_;
        return refresh(t, size, offset, version);
    }

private:
    // memcpy rather than std::bit_cast, which the web build's standard library lacks.
    static std::uint64_t bitsOf(Vec2 v) {
        static_assert(sizeof(Vec2) == sizeof(std::uint64_t));
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    Box refresh(const Transform& t, Vec2 size, Vec2 offset, std::uint64_t version) const;

    mutable Box box_{};
    mutable Vec2 size_, offset_;
    mutable std::uint64_t version_ = 0;  // no transform's version is 0
    mutable const Transform* transform_ = nullptr;
};

// A hit box: taps on it reach the components of its object; trigger volumes detect it.
class HitBox : public Component {
public:
    static void describe(ClassBuilder<HitBox>& c) {
        c.field("size", &HitBox::size).field("offset", &HitBox::offset);
    }
    void joinKindLists(KindLists& kinds) override { kinds.join(*this); }
    Vec2 size{1, 1};
    Vec2 offset;
    Box box() const { return kept_.get(transform(), size, offset); }

private:
    KeptWorldBox kept_;
};

}  // namespace mb
