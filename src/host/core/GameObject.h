#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Ref.h"
#include "host/core/Transform.h"

namespace mb {

class Component;
class Engine;

// A scene object: a name, a tag, its own shown flag, a transform and its components. Objects are
// owned by the engine (roots) or by their parent; everything else holds a Ref.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    std::uint64_t id() const { return id_; }
    Ref<GameObject> ref() { return Ref<GameObject>(weak_from_this()); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    // Shown itself and every ancestor shown; kept up to date by the object tree as objects are
    // shown, hidden and moved, since every frame asks it of every component.
    bool activeInHierarchy() const { return shownInTree_; }
    // Shows or hides the object. Hiding runs the disable moment of its components (and of its
    // shown descendants) and stops their timed sequences for good.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInParent() const;
    // Adds a component made by the caller; its created moment runs now if the object is shown.
    Component& addComponent(std::shared_ptr<Component> component);
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        addComponent(std::shared_ptr<Component>(std::move(c)));
        return ref;
    }

    bool persistent() const { return persistent_; }
    bool destroyPending() const { return destroyPending_; }
    // The names from the root down, joined by "/".
    std::string path() const;

private:
    friend class ObjectTree;  // links objects, queues their destruction, marks survivors

    Engine* engine_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool persistent_ = false;
    bool destroyPending_ = false;
    bool shownInTree_ = true;
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o;
         o = o->transform_.parent() ? &o->transform_.parent()->gameObject() : nullptr)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace mb
