#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Math.h"
#include "host/core/Ref.h"

namespace mb {

class GameObject;

// Where a transform stands in the world: what a move to another parent can keep.
struct WorldPlacement {
    Vec3 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};
};

// Placement of a scene object: local position, rotation about z (degrees) and scale relative to
// its parent, the children in sibling order, and, on UI objects, a rectangle whose anchored
// position is the local x and y (anchored at the parent's centre) and whose size is in canvas
// units.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Ref<Transform> ref() const;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        if (p == localPosition_) return;
        localPosition_ = p;
        invalidateWorld();
    }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) {
        if (degrees == localRotation_) return;
        localRotation_ = degrees;
        invalidateWorld();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        if (s == localScale_) return;
        localScale_ = s;
        invalidateWorld();
    }

    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;   // about z, in world space
    Vec3 lossyScale() const;  // world scale, ignoring rotation
    // Moves each time the kept world values are forgotten (this transform or an ancestor moved,
    // or it was linked elsewhere), so that what is worked out from them (a hit box's world box)
    // can be kept with the version it was worked out at.
    std::uint64_t worldVersion() const {
        if (!worldKept_) localToWorld();  // a change is seen only while the values are kept
        return worldVersion_;
    }
    const Affine& localToWorld() const;
    Affine parentToWorld() const;
    // World to this transform's parent's space.
    Affine worldToParent() const;
    WorldPlacement worldPlacement() const;
    // Sets the local values so that the transform stands at that placement under its parent.
    void setWorldPlacement(const WorldPlacement& placement);
    // Moves along the object's own axes: the offset is turned by the world rotation; scale does
    // not apply.
    void translateOwnAxes(Vec3 offset);

    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    Transform* firstChild() const { return child(0); }
    Transform* lastChild() const { return child(childCount() - 1); }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();

    bool hasRect() const { return hasRect_; }
    void setHasRect(bool on) { hasRect_ = on; }
    Vec2 anchoredPosition() const { return {localPosition_.x, localPosition_.y}; }
    void setAnchoredPosition(Vec2 p) { setLocalPosition({p.x, p.y, localPosition_.z}); }
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; }

    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }

private:
    friend class ObjectTree;  // links and unlinks objects

    // The list this transform is in: its parent's children, or the engine's roots.
    std::vector<std::shared_ptr<GameObject>>& siblings() const;
    // Forgets the kept local-to-world map of this transform and of everything below it. A kept
    // map implies kept maps all the way up, so an invalid transform has none kept below it. The
    // object tree, which links objects by setting parent_, forgets the map of what it links.
    void invalidateWorld();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    Vec3 localPosition_;
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    bool hasRect_ = false;
    Vec2 size_{100, 100};
    // The local-to-world map, kept between changes: frames read it far more often than they
    // move things.
    mutable Affine world_;
    mutable Affine inverse_;
    // The world rotation and scale, summed and multiplied up the parents as before, kept with the
    // map (kept only while it is, so the same forgetting reaches them).
    mutable float rotation_ = 0;
    mutable Vec3 lossyScale_;
    mutable std::uint64_t worldVersion_ = 1;
    mutable bool worldKept_ = false;
    mutable bool inverseKept_ = false;
    mutable bool rotationKept_ = false;
    mutable bool lossyScaleKept_ = false;
    const Affine& worldToLocal() const;
};

}  // namespace mb
