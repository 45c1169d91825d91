#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/core/Component.h"
#include "host/core/GameObject.h"

namespace mb {

// Components that the frame-loop systems look for by kind (canvases, hit boxes, trigger volumes,
// cameras, UI images and texts), so that no system walks the whole tree for them. A component
// joins the list of its kind when it is attached (Component::joinKindLists); destroyed members
// drop out as the lists are read. What a frame reads of them again and again (the active members,
// the shown ones in tree order) is kept until the object tree says something changed.
class KindLists {
public:
    template <class T>
    void join(T& component) {
        Kind& k = kind(typeid(T));
        k.members.push_back(component.weak_from_this());
        static_cast<Component&>(component).kindBits_ |= k.bit;
        changed();
    }

    // Calls fn with every live member of the kind, shown or hidden, in joining order.
    template <class T, class F>
    void forEach(F&& fn) {
        auto& members = kind(typeid(T)).members;
        dropDestroyed(members);
        for (std::size_t i = 0; i < members.size(); ++i)
            if (Component* c = members[i].lock().get()) fn(*static_cast<T*>(c));
    }

    // The members that are shown, enabled and not about to be destroyed, in joining order. Kept
    // until the next change; a caller that runs logic while it reads them reads a copy.
    template <class T>
    const std::vector<T*>& active() {
        Kind& k = kind(typeid(T));
        Kept<T>& kept = keptOf<T>(k.active);
        if (kept.at == version_) return kept.items;
        dropDestroyed(k.members);
        kept.items.clear();
        for (const auto& weak : k.members) {
            Component* c = weak.lock().get();
            if (c && c->isActiveAndEnabled() && !c->gameObject().destroyPending())
                kept.items.push_back(static_cast<T*>(c));
        }
        kept.at = version_;
        return kept.items;
    }

    // The members among `shown`, the components of shown objects in tree order as the object
    // tree keeps them (ObjectTree::shownComponents), in that order.
    template <class T>
    const std::vector<T*>& shown(const std::vector<Component*>& shown) {
        Kind& k = kind(typeid(T));
        Kept<T>& kept = keptOf<T>(k.shown);
        if (kept.at == version_) return kept.items;
        kept.items.clear();
        if (k.bit) {
            for (Component* c : shown)
                if (c->kindBits_ & k.bit) kept.items.push_back(static_cast<T*>(c));
        } else {
            // Past the 64 kinds that have a bit of their own, by the members' addresses.
            std::unordered_set<const Component*> members;
            for (const auto& weak : k.members)
                if (const auto c = weak.lock()) members.insert(c.get());
            for (Component* c : shown)
                if (members.count(c)) kept.items.push_back(static_cast<T*>(c));
        }
        kept.at = version_;
        return kept.items;
    }

    // Whether the component is a member of the kind T.
    template <class T>
    bool isOf(const Component& c) {
        const std::uint64_t bit = kind(typeid(T)).bit;
        return bit ? (c.kindBits_ & bit) != 0 : dynamic_cast<const T*>(&c) != nullptr;
    }

    // Something that the kept lists depend on changed: the tree, an enabled flag, a destroy mark.
    void changed() { ++version_; }

private:
    using Members = std::vector<std::weak_ptr<Component>>;
    struct KeptBase {
        virtual ~KeptBase() = default;
        std::uint64_t at = 0;
    };
    template <class T>
    struct Kept : KeptBase {
        std::vector<T*> items;
    };
    struct Kind {
        Members members;
        std::uint64_t bit = 0;  // 0 past the 64th kind
        std::unique_ptr<KeptBase> active;
        std::unique_ptr<KeptBase> shown;
    };

    Kind& kind(std::type_index type) {
        auto [it, added] = lists_.try_emplace(type);
        if (added && lists_.size() <= 64) it->second.bit = std::uint64_t{1} << (lists_.size() - 1);
        return it->second;
    }
    // Only the lists of T make a Kept<T> in their slots.
    template <class T>
    static Kept<T>& keptOf(std::unique_ptr<KeptBase>& slot) {
        if (!slot) slot = std::make_unique<Kept<T>>();
        return static_cast<Kept<T>&>(*slot);
    }
    static void dropDestroyed(Members& members) {
        std::erase_if(members, [](const std::weak_ptr<Component>& w) { return w.expired(); });
    }

    // Only join<T>() adds to the list of T, so every member of that list is a T.
    std::unordered_map<std::type_index, Kind> lists_;
    std::uint64_t version_ = 1;
};

}  // namespace mb
