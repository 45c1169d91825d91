/*
 * Builds a scene object and handles its own shown flag, its components and its path, passing what
 * concerns the whole tree on to the engine's ObjectTree.
 */
#include "host/core/GameObject.h"

#include "host/core/Component.h"
#include "host/core/Engine.h"

namespace mb {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine),
      id_(engine.objects().nextObjectId()),
      name_(std::move(name)),
      transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    const bool before = activeInHierarchy();
    active_ = active;
    ObjectTree& tree = engine_->objects();
    tree.hierarchyChanged(*this);
    const bool after = activeInHierarchy();
    // Under a hidden parent both values are false, so only the flag changes and no moments run
    // until the parent is shown.
    if (before != after) tree.activationChanged(*this, after);
}

Component& GameObject::addComponent(std::shared_ptr<Component> component) {
    Component& c = *component;
    components_.push_back(std::move(component));
    engine_->objects().attach(*this, c);
    return c;
}

std::string GameObject::path() const {
    const Transform* p = transform_.parent();
    return p ? p->gameObject().path() + "/" + name_ : name_;
}

}  // namespace mb
