#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/GameObject.h"
#include "host/core/KindLists.h"
#include "host/core/Ref.h"

namespace mb {

class Component;
class Engine;
class GameObject;
class Transform;
struct Remap;

// The objects of an engine: the roots (the scene's, then those that survive scene loads), the
// templates the scene data keeps aside, copies, the destroy queue, and the host moments objects and
// components get as they are attached, shown, hidden and destroyed. Objects, transforms and
// components reach it through their engine; game code goes through the Engine.
class ObjectTree {
public:
    explicit ObjectTree(Engine& engine) : engine_(engine) {}
    ObjectTree(const ObjectTree&) = delete;
    ObjectTree& operator=(const ObjectTree&) = delete;

    GameObject& create(const std::string& name, Transform* parent);
    // The first shown object of that name, or nullptr.
    GameObject* find(const std::string& name) const;
    // Every object, depth first in sibling order (scene roots, then surviving roots).
    template <class Fn>
    void forEach(Fn&& fn) const {
        visit(roots_, false, fn);
    }
    // The same walk that skips hidden objects and everything below them.
    template <class Fn>
    void forEachShown(Fn&& fn) const {
        visit(roots_, true, fn);
    }
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* findTemplate(const std::string& name) const;
    // Copies an object (its components, fields and children) under a parent, or as a root.
    GameObject& instantiate(GameObject& original, Transform* parent, bool worldPositionStays);

    void destroy(GameObject& object);
    void destroy(Component& component);
    void destroyAfter(GameObject& object, double scaledSeconds);
    // Objects whose destroy delay is over join the destroy queue.
    void queueDueDestroys();
    // The queued components and objects go away, with their moments.
    void processDestroys();
    void dontDestroyOnLoad(GameObject& object);

    // Scene swaps: the objects that do not survive loads go; then the new scene's roots go in
    // front of the surviving ones and its templates replace the old.
    void removeScene();
    void addScene(std::vector<std::shared_ptr<GameObject>> roots,
                  std::vector<std::shared_ptr<GameObject>> templates);
    // The created and enable moments of a tree that is shown now.
    void awakeTree(GameObject& object);
    // While scene data or a copy is being built, attached components wait for their created
    // moment. Returns the previous state.
    bool setConstructing(bool on) {
        const bool was = constructing_;
        constructing_ = on;
        return was;
    }

    // The components of shown objects, in tree order.
    void collectComponents(std::vector<Component*>& out) const { out = shownComponents(); }
    // The same, kept between changes to the tree: valid until the structure version moves.
    const std::vector<Component*>& shownComponents() const;
    // The shown members of a kind, in tree order, kept between changes (a read: what is kept
    // is the tree's own bookkeeping).
    template <class T>
    const std::vector<T*>& shownOf() const {
        return kinds_.shown<T>(shownComponents());
    }
    KindLists& kinds() { return kinds_; }
    // Drops every object; the engine's end.
    void clear();

    // Used by objects, transforms and components.
    void attach(GameObject& object, Component& component);
    void activationChanged(GameObject& object, bool nowActive);
    std::uint64_t nextObjectId() { return ++lastObjectId_; }
    // Moves whenever objects or components are added, removed, moved in the hierarchy or
    // reordered, or an object is shown or hidden: what is kept of the tree's shape (the shown
    // components, the kind lists' shown members) is kept for one version.
    std::uint64_t structureVersion() const { return structure_; }
    void structureChanged() {
        ++structure_;
        kinds_.changed();
    }
    // An object was shown or hidden, or moved under another parent: the shown state of it and of
    // everything below it follows.
    void hierarchyChanged(GameObject& object) {
        refreshShown(object);
        structureChanged();
    }
    // A component was enabled or disabled, or an object marked for destruction.
    void livenessChanged() { kinds_.changed(); }
    // The frame loop learned that a component has a moment with nothing to run.
    void momentsLearned() { ++learned_; }
    std::uint64_t learnedVersion() const { return learned_; }
    // A component that had no sequences or delayed calls has one now.
    void timedChanged() { ++timed_; }
    std::uint64_t timedVersion() const { return timed_; }
    // The list a transform is in: its parent's children, or the roots.
    std::vector<std::shared_ptr<GameObject>>& siblingsOf(const Transform& t);
    // Makes a parentless object the last child of a parent.
    void appendChild(Transform& parent, std::shared_ptr<GameObject> child);

private:
    struct TimedDestroy {
        Ref<GameObject> object;
        double until;
        std::uint64_t frame;
    };

    // A template rather than a std::function, so that a visit with a few captures allocates
    // nothing.
    template <class Fn>
    static void visit(const std::vector<std::shared_ptr<GameObject>>& list, bool shownOnly,
                      Fn& fn) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            GameObject& o = *list[i];
            if (shownOnly && !o.activeSelf()) continue;
            fn(o);
            visit(o.transform().children(), shownOnly, fn);
        }
    }
    std::shared_ptr<GameObject> cloneTree(
        const GameObject& from, Remap& remap,
        std::vector<std::pair<const Component*, Component*>>& pairs);
    void place(std::shared_ptr<GameObject> object, Transform* parent);
    static void refreshShown(GameObject& object);
    void removeObject(GameObject& object);

    Engine& engine_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    std::vector<std::shared_ptr<GameObject>> templates_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<std::weak_ptr<Component>> destroyComponents_;
    std::vector<TimedDestroy> timedDestroys_;
    mutable KindLists kinds_;
    std::uint64_t lastObjectId_ = 0;
    std::uint64_t structure_ = 1;
    std::uint64_t learned_ = 0;
    std::uint64_t timed_ = 0;
    mutable std::vector<Component*> shown_;
    mutable std::uint64_t shownAt_ = 0;
    bool constructing_ = false;
};

}  // namespace mb
