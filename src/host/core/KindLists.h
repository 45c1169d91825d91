#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/core/Component.h"
#include "host/core/GameObject.h"

namespace mb {

// Components that the frame-loop systems look for by kind (canvases, hit boxes, trigger volumes),
// so that no system walks the whole tree for them. A component joins the list of its kind when it
// is attached (Component::joinKindLists); destroyed members drop out as the lists are read.
class KindLists {
public:
    template <class T>
    void join(T& component) {
        list(typeid(T)).push_back(component.weak_from_this());
    }

    // Calls fn with every live member of the kind, shown or hidden, in joining order.
    template <class T, class F>
    void forEach(F&& fn) {
        auto& members = list(typeid(T));
        dropDestroyed(members);
        for (std::size_t i = 0; i < members.size(); ++i)
            if (Component* c = members[i].lock().get()) fn(*static_cast<T*>(c));
    }

    // The members that are shown, enabled and not about to be destroyed, in joining order.
    template <class T>
    std::vector<T*> active() {
        auto& members = list(typeid(T));
        dropDestroyed(members);
        std::vector<T*> out;
        for (const auto& weak : members) {
            Component* c = weak.lock().get();
            if (c && c->isActiveAndEnabled() && !c->gameObject().destroyPending())
                out.push_back(static_cast<T*>(c));
        }
        return out;
    }

private:
    using Members = std::vector<std::weak_ptr<Component>>;

    Members& list(std::type_index kind) { return lists_[kind]; }
    static void dropDestroyed(Members& members) {
        std::erase_if(members, [](const std::weak_ptr<Component>& w) { return w.expired(); });
    }

    // Only join<T>() adds to the list of T, so every member of that list is a T.
    std::unordered_map<std::type_index, Members> lists_;
};

}  // namespace mb
