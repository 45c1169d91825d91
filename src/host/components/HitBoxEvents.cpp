#include "host/components/HitBoxEvents.h"

#include <algorithm>
#include <vector>

#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/components/ScreenView.h"
#include "host/components/TriggerVolume.h"
#include "host/core/Engine.h"

namespace mb {

void HitBoxEvents::afterInput() {
    const Input& input = engine_.input();
    if (input.pointerPressed()) tap(input.pointerPosition());
}

void HitBoxEvents::tap(Vec2 screen) {
    const Vec3 world = ScreenView(engine_).toWorld({screen.x, screen.y, 0});
    GameObject* best = nullptr;
    bool bestUi = false;
    float bestZ = 0;
    // The shown hit boxes in tree order, each object's in the order of its components.
    for (const HitBox* h : engine_.objects().shownOf<HitBox>()) {
        if (!h->enabled()) continue;
        GameObject& o = h->gameObject();
        const bool ui = underCanvas(o);
        const Box b = h->box();
        if (!(ui ? b.contains(screen.x, screen.y) : b.contains(world.x, world.y))) continue;
        const float z = o.transform().position().z;
        // UI hit boxes lie above the world; in the world the one nearest the camera wins.
        const bool better = !best || (ui && !bestUi) || (ui == bestUi && (ui || z <= bestZ));
        if (better) {
            best = &o;
            bestUi = ui;
            bestZ = z;
        }
    }
    if (!best) return;
    const auto components = best->components();
    for (const auto& c : components)
        if (c->enabled() && best->activeInHierarchy()) c->onTap();
}

void HitBoxEvents::afterTweens() {
    KindLists& kinds = engine_.objects().kinds();
    // A copy: the trigger moments below may change what the kept list holds.
    const std::vector<TriggerVolume*> triggers = kinds.active<TriggerVolume>();
    if (triggers.empty() && contacts_.empty()) return;
    const std::vector<HitBox*>& boxes = kinds.active<HitBox>();
    // What underCanvas() answers, from the canvases' own list: every canvas, shown or not, is in
    // it, so a walk up the parents compares pointers instead of looking at every component. An
    // object lies in screen space when its outermost canvas does.
    canvases_.clear();
    kinds.forEach<Canvas>([&](Canvas& c) {
        const GameObject* o = &c.gameObject();
        if (std::none_of(canvases_.begin(), canvases_.end(),
                         [o](const auto& entry) { return entry.first == o; }))
            canvases_.emplace_back(o, &c);  // the first canvas of an object is the one that counts
    });
    auto isUi = [&](const GameObject& o) {
        const Canvas* root = nullptr;
        for (const Transform* t = &o.transform(); t; t = t->parent())
            for (const auto& [object, canvas] : canvases_)
                if (object == &t->gameObject()) root = canvas;
        return root && !root->worldSpace;
    };
    placed_.clear();
    for (HitBox* h : boxes) placed_.push_back({h, h->box()});
    std::vector<Placed>& placed = placed_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> now;
    for (TriggerVolume* t : triggers) {
        const Box tb = t->box();
        const bool tUi = isUi(t->gameObject());
        for (Placed& p : placed) {
            HitBox* h = p.box;
            if (&h->gameObject() == &t->gameObject() || !tb.overlaps(p.world)) continue;
            if (p.ui < 0) p.ui = isUi(h->gameObject()) ? 1 : 0;
            if ((p.ui == 1) != tUi) continue;
            const auto key = std::make_pair(t->gameObject().id(), h->gameObject().id());
            now.insert(key);
            if (contacts_.count(key)) continue;
            const auto components = t->gameObject().components();
            for (const auto& c : components)
                if (c->isActiveAndEnabled() && h->gameObject().activeInHierarchy())
                    c->onTriggerEnter(*h);
        }
    }
    contacts_ = std::move(now);
}

}  // namespace mb
