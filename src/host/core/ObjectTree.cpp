/*
 * Keeps the engine's object hierarchy and runs the host moments that follow from changes to it.
 * New objects and copies enter through place(), which links them and settles their shown state;
 * awakeTree() then runs the moments of a finished copy. Destroy requests only mark and queue, and
 * processDestroys() later does the removal. Each structural change moves a version number, which
 * tells the kept component lists to rebuild.
 */
#include "host/core/ObjectTree.h"

#include <algorithm>

#include "host/core/ClassInfo.h"
#include "host/core/ComponentHost.h"
#include "host/core/Engine.h"
#include "host/core/EngineParts.h"

namespace mb {

GameObject& ObjectTree::create(const std::string& name, Transform* parent) {
    auto o = std::make_shared<GameObject>(engine_, name);
    GameObject& ref = *o;
    place(std::move(o), parent);
    return ref;
}

void ObjectTree::place(std::shared_ptr<GameObject> object, Transform* parent) {
    object->transform_.parent_ = parent;
    object->transform_.invalidateWorld();
    // Reads the parent's shown state, so parent_ must already be set.
    refreshShown(*object);
    structureChanged();
    if (parent)
        parent->children_.push_back(std::move(object));
    else
        roots_.push_back(std::move(object));
}

void ObjectTree::refreshShown(GameObject& object) {
    const Transform* p = object.transform_.parent_;
    const bool shown = object.active_ && (!p || p->gameObject().shownInTree_);
    // A child's state depends only on its own flag and its parent's state, so the walk can stop
    // here.
    if (shown == object.shownInTree_) return;  // then nothing below it changes either
    object.shownInTree_ = shown;
    for (const auto& child : object.transform_.children_) refreshShown(*child);
}

void ObjectTree::appendChild(Transform& parent, std::shared_ptr<GameObject> child) {
    place(std::move(child), &parent);
}

std::vector<std::shared_ptr<GameObject>>& ObjectTree::siblingsOf(const Transform& t) {
    return t.parent_ ? t.parent_->children_ : roots_;
}

GameObject* ObjectTree::find(const std::string& name) const {
    GameObject* found = nullptr;
    forEachShown([&](GameObject& o) {
        // The walk has no early exit; the test on found keeps the first match.
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

GameObject* ObjectTree::findTemplate(const std::string& name) const {
    for (const auto& t : templates_)
        if (t->name() == name) return t.get();
    return nullptr;
}

const std::vector<Component*>& ObjectTree::shownComponents() const {
    // shownAt_ starts at 0 and structure_ at 1, so the first call builds the list.
    if (shownAt_ == structure_) return shown_;
    shown_.clear();
    forEachShown([&](GameObject& o) {
        for (const auto& c : o.components_) shown_.push_back(c.get());
    });
    shownAt_ = structure_;
    return shown_;
}

// --- host moments -----------------------------------------------------------------------------

void ObjectTree::attach(GameObject& object, Component& component) {
    ComponentHost::attach(component, object, engine_.registry().find(typeid(component)));
    component.joinKindLists(kinds_);
    structureChanged();
    // While constructing, or under a hidden object, the component is attached but not yet shown;
    // awakeTree() does that later.
    if (constructing_ || !object.activeInHierarchy()) return;
    ComponentHost::show(component);
}

void ObjectTree::awakeTree(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    // Goes by index because a created moment may add components, which could invalidate iterators;
    // those added are reached too.
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        ComponentHost::show(*object.components_[i]);
    // The copy keeps the children alive and the loop valid if moments change the child list.
    const auto children = object.transform_.children_;
    for (const auto& child : children) awakeTree(*child);
}

void ObjectTree::activationChanged(GameObject& object, bool nowActive) {
    if (nowActive) {
        awakeTree(object);
        return;
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        ComponentHost::hide(*object.components_[i]);
    const auto children = object.transform_.children_;
    // A child whose own flag is off was hidden already, so it gets no second disable moment.
    for (const auto& child : children)
        if (child->activeSelf()) activationChanged(*child, false);
}

// --- copies -----------------------------------------------------------------------------------

std::shared_ptr<GameObject> ObjectTree::cloneTree(
    const GameObject& from, Remap& remap,
    std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto to = std::make_shared<GameObject>(engine_, from.name());
    to->setTag(from.tag());
    // Set while the copy has no components, so no component moments run.
    to->setActive(from.activeSelf());
    Transform& t = to->transform();
    t.setLocalPosition(from.transform().localPosition());
    t.setLocalRotation(from.transform().localRotation());
    t.setLocalScale(from.transform().localScale());
    t.setHasRect(from.transform().hasRect());
    t.setSize(from.transform().size());
    // Records which copy stands for which original, for the field copying in instantiate().
    remap.objects[&from] = to.get();
    for (const auto& c : from.components()) {
        if (!c->classInfo()) continue;  // only declared classes can be copied
        std::shared_ptr<Component> copy = c->classInfo()->create();
        copy->setEnabled(c->enabled());
        pairs.emplace_back(c.get(), copy.get());
        to->addComponent(std::move(copy));
    }
    for (const auto& child : from.transform().children())
        place(cloneTree(*child, remap, pairs), &to->transform_);
    return to;
}

GameObject& ObjectTree::instantiate(GameObject& original, Transform* parent,
                                    bool worldPositionStays) {
    Remap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    const bool wasConstructing = setConstructing(true);
    std::shared_ptr<GameObject> copy = cloneTree(original, remap, pairs);
    // Fields are copied only once the whole tree exists, so the remap already knows every copied
    // object, including ones later in the tree than the field that refers to them.
    for (auto& [from, to] : pairs)
        for (const FieldInfo& f : from->classInfo()->fields) f.copy(*from, *to, remap);
    setConstructing(wasConstructing);

    GameObject& ref = *copy;
    const WorldPlacement placement = original.transform().worldPlacement();
    place(std::move(copy), parent);
    // Needs the new parent in place. Without worldPositionStays the copy keeps its local values,
    // now relative to that parent.
    if (worldPositionStays) ref.transform().setWorldPlacement(placement);
    awakeTree(ref);
    return ref;
}

// --- destroys ---------------------------------------------------------------------------------

void ObjectTree::destroy(GameObject& object) {
    // The mark keeps an object from being queued twice. It stays in the tree until
    // processDestroys(), but livenessChanged() already makes the active kind lists leave it out.
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    livenessChanged();
    destroyObjects_.push_back(object.ref());
}

void ObjectTree::destroy(Component& component) {
    if (ComponentHost::markDestroyed(component))
        destroyComponents_.push_back(component.weak_from_this());
}

void ObjectTree::destroyAfter(GameObject& object, double scaledSeconds) {
    const GameTime& time = engine_.time();
    timedDestroys_.push_back({object.ref(), time.time + scaledSeconds, time.frame});
}

void ObjectTree::queueDueDestroys() {
    const GameTime& time = engine_.time();
    std::erase_if(timedDestroys_, [&](const TimedDestroy& d) {
        // A destroy never falls due in the frame that asked for it, even with delay 0: asked in
        // frame 10, it is due in frame 11 at the earliest. The epsilon absorbs rounding, so a
        // target of 2.5 counts as reached at 2.4999995.
        if (time.frame <= d.frame || time.time + kTimeEpsilon < d.until) return false;
        if (GameObject* o = d.object.get()) destroy(*o);
        return true;
    });
}

void ObjectTree::dontDestroyOnLoad(GameObject& object) {
    // Only roots are tested for persistence in removeScene(), so the mark goes on the topmost
    // ancestor and the whole tree survives with it.
    GameObject* root = &object;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    root->persistent_ = true;
}

void ObjectTree::removeObject(GameObject& object) {
    std::vector<GameObject*> tree;
    auto collect = [&](GameObject& o) { tree.push_back(&o); };
    // Collects the tree before any removal runs, so the walk itself is not disturbed by component
    // moments.
    visit({object.shared_from_this()}, false, collect);
    for (GameObject* o : tree) {
        const bool shown = o->activeInHierarchy();
        for (const auto& c : o->components_) ComponentHost::remove(*c, shown);
    }
    // Holds the object past its erasure from the sibling list, since the lines below still use it.
    // siblingsOf() reads parent_, so that is cleared only afterwards.
    std::shared_ptr<GameObject> keep = object.shared_from_this();
    std::erase(siblingsOf(object.transform_), keep);
    object.transform_.parent_ = nullptr;
    object.transform_.invalidateWorld();
    hierarchyChanged(object);
}

void ObjectTree::processDestroys() {
    // Takes the queue out first, so components queued during removal wait for the next call.
    // Objects queued by component removals still go in this call, as their queue is taken later.
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& weak : components) {
        std::shared_ptr<Component> c = weak.lock();
        // The component may have gone, or been detached, since it was queued.
        if (!c || !ComponentHost::attached(*c)) continue;
        GameObject& o = c->gameObject();
        ComponentHost::remove(*c, o.activeInHierarchy());
        std::erase(o.components_, c);
        structureChanged();
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects)
        if (GameObject* o = ref.get()) removeObject(*o);
}

// --- scene swaps ------------------------------------------------------------------------------

void ObjectTree::removeScene() {
    // removeObject() erases from roots_, so the roots to remove are listed first.
    std::vector<std::shared_ptr<GameObject>> old;
    for (const auto& r : roots_)
        if (!r->persistent()) old.push_back(r);
    for (const auto& r : old) removeObject(*r);
}

void ObjectTree::addScene(std::vector<std::shared_ptr<GameObject>> roots,
                          std::vector<std::shared_ptr<GameObject>> templates) {
    templates_ = std::move(templates);
    structureChanged();
    // Scene roots go in front, so walks and find() reach them before surviving roots. Templates
    // stay outside roots_ and are not walked.
    roots_.insert(roots_.begin(), roots.begin(), roots.end());
}

void ObjectTree::clear() {
    // The objects are released from a local list, so roots_ is already empty while their
    // destructors run.
    std::vector<std::shared_ptr<GameObject>> roots = std::move(roots_);
    roots_.clear();
    roots.clear();
    templates_.clear();
    structureChanged();
}

}  // namespace mb
