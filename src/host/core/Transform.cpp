/*
 * Works out world placement from the stored local values and edits the hierarchy. World maps are
 * built on demand from the parent's map and kept until invalidateWorld() drops them for the whole
 * subtree; setters for world values convert to local ones through the parent. Reparenting and
 * reordering change the shared sibling lists and then notify the object tree.
 */
#include "host/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "host/core/Engine.h"
#include "host/core/GameObject.h"

namespace mb {

Ref<Transform> Transform::ref() const {
    std::shared_ptr<GameObject> owner = owner_->shared_from_this();
    // The pointer shares the game object's count while pointing at the transform, so the reference
    // reads as empty once the object is gone. The owner must already be held by a shared_ptr, or
    // shared_from_this() throws.
    return Ref<Transform>(std::shared_ptr<Transform>(owner, &owner->transform()));
}

Affine Transform::parentToWorld() const {
    return parent_ ? parent_->localToWorld() : Affine{};
}

const Affine& Transform::localToWorld() const {
    if (!worldKept_) {
        // The call upward makes the ancestors keep their maps first, which is the rule
        // invalidateWorld() relies on to stop early.
        world_ = parentToWorld() * Affine::trs(localPosition_, localRotation_, localScale_);
        worldKept_ = true;
    }
    return world_;
}

const Affine& Transform::worldToLocal() const {
    if (!inverseKept_ || !worldKept_) {
        inverse_ = localToWorld().inverse();
        inverseKept_ = true;
    }
    return inverse_;
}

Affine Transform::worldToParent() const {
    return parent_ ? parent_->worldToLocal() : Affine{};
}

void Transform::invalidateWorld() {
    // Nothing below can hold a map either, so the walk ends here. Two moves with no read between
    // them raise worldVersion_ once, not twice.
    if (!worldKept_) return;
    worldKept_ = false;
    inverseKept_ = false;
    rotationKept_ = false;
    lossyScaleKept_ = false;
    ++worldVersion_;
    for (const auto& child : children_) child->transform().invalidateWorld();
}

Vec3 Transform::position() const {
    return parentToWorld().apply(localPosition_);
}

void Transform::setPosition(Vec3 world) {
    setLocalPosition(worldToParent().apply(world));
}

float Transform::rotation() const {
    if (rotationKept_ && worldKept_) return rotation_;
    // The angles are summed without wrapping: 350 under a parent at 20 gives 370.
    float r = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) r += p->localRotation_;
    localToWorld();  // kept with the map, so that a change above forgets it too
    rotation_ = r;
    rotationKept_ = true;
    return r;
}

Vec3 Transform::lossyScale() const {
    if (lossyScaleKept_ && worldKept_) return lossyScale_;
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    // Without a kept map, invalidateWorld() would return early on the next move and leave
    // lossyScaleKept_ set, and the old scale would be read once the map was rebuilt.
    localToWorld();
    lossyScale_ = s;
    lossyScaleKept_ = true;
    return s;
}

void Transform::translateOwnAxes(Vec3 offset) {
    // Standing still must not wear the position down through the world round trip.
    if (offset == Vec3{}) return;
    const Affine turn = Affine::trs({}, rotation(), {1, 1, 1});
    // The parent's scale is divided out so that the world distance is right: an offset of 4 under
    // an unturned parent of scale 2 adds 2 to the local position.
    setLocalPosition(localPosition_ + worldToParent().applyLinear(turn.applyLinear(offset)));
}

WorldPlacement Transform::worldPlacement() const {
    return {position(), rotation(), lossyScale()};
}

void Transform::setWorldPlacement(const WorldPlacement& placement) {
    setPosition(placement.position);
    setLocalRotation(placement.rotation - (parent_ ? parent_->rotation() : 0.0f));
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // A parent scale of 6 wanted under 2 becomes 3; where the parent's scale is 0 no local value
    // could reach it, so the wanted scale is used as it is.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    setLocalScale(
        {div(placement.scale.x, ps.x), div(placement.scale.y, ps.y), div(placement.scale.z, ps.z)});
}

std::vector<std::shared_ptr<GameObject>>& Transform::siblings() const {
    return owner_->engine().objects().siblingsOf(*this);
}

Transform* Transform::child(int index) const {
    // An index out of range gives null, which is also how lastChild() answers for no children, as
    // it asks for -1.
    if (index < 0 || index >= childCount()) return nullptr;
    return &children_[static_cast<std::size_t>(index)]->transform();
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // a transform cannot become its own descendant
    // Both are read before unlinking, since they depend on the old parent.
    const WorldPlacement placement = worldPlacement();
    const bool wasActive = owner_->activeInHierarchy();
    ObjectTree& tree = owner_->engine().objects();
    std::shared_ptr<GameObject> self = owner_->shared_from_this();
    // siblings() chooses its list by parent_, so the removal must precede the change of parent_
    // and the push_back must follow it. Meanwhile self keeps the object alive.
    std::erase(siblings(), self);
    invalidateWorld();
    parent_ = parent;
    siblings().push_back(self);
    tree.hierarchyChanged(*owner_);
    if (worldPositionStays) setWorldPlacement(placement);
    // Only a change in effect is announced, such as an active object moved under an inactive
    // parent.
    if (wasActive != owner_->activeInHierarchy())
        tree.activationChanged(*owner_, owner_->activeInHierarchy());
}

int Transform::siblingIndex() const {
    const auto& list = siblings();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

void Transform::setSiblingIndex(int index) {
    auto& list = siblings();
    const int from = siblingIndex();
    const int last = static_cast<int>(list.size()) - 1;
    // With four siblings, 9 becomes 3 and -2 becomes 0. The inner max keeps the upper bound from
    // falling below the lower one when the list is empty.
    const int to = std::clamp(index, 0, std::max(0, last));
    if (from == to || list.empty()) return;
    std::shared_ptr<GameObject> self = list[static_cast<std::size_t>(from)];
    list.erase(list.begin() + from);
    // The index means the final place, so it needs no shift after the erase: moving A to 2 in A,
    // B, C, D gives B, C, A, D.
    list.insert(list.begin() + to, self);
    owner_->engine().objects().structureChanged();
}

void Transform::setAsLastSibling() {
    setSiblingIndex(static_cast<int>(siblings().size()) - 1);
}

}  // namespace mb
