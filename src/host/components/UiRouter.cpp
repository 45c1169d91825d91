/*
 * Turns the pointer's state into enter, exit, down, up, drag and click calls on UI components. On
 * a press, a move while held or a release, afterInput finds the topmost UI object under the
 * pointer and takes it with its parents as a chain. Hover follows the whole chain, while a press
 * or drag goes to the nearest object in it that handles the event. Those two targets are chosen at
 * the press and kept until the release, wherever the pointer goes meanwhile.
 */
#include "host/components/UiRouter.h"

#include <algorithm>
#include <optional>

#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/components/ScreenView.h"
#include "host/components/UiImage.h"
#include "host/components/UiText.h"
#include "host/core/Engine.h"

namespace mb {

const std::vector<UiRouter::Target>& UiRouter::targets() {
    ObjectTree& tree = engine_.objects();
    // The entries hold plain pointers and the canvases found at build time, so the list is good
    // only while the structure version stands still. Enabled flags, raycast flags and sorting
    // orders are read at each hit test instead.
    if (targetsAt_ == tree.structureVersion()) return targets_;
    // The shown components in tree order, each object's together: an object counts with its
    // first image and its first text, under the canvases above it.
    targets_.clear();
    KindLists& kinds = tree.kinds();
    for (Component* c : tree.shownComponents()) {
        const bool image = kinds.isOf<UiImage>(*c), text = kinds.isOf<UiText>(*c);
        if (!image && !text) continue;
        GameObject& o = c->gameObject();
        // Comparing with the last entry alone is enough because the components of one object come
        // one after another.
        if (targets_.empty() || targets_.back().object != &o)
            targets_.push_back({&o, nullptr, nullptr, canvasesOf(o), {}});
        Target& t = targets_.back();
        if (image && !t.image) t.image = static_cast<const UiImage*>(c);
        if (text && !t.text) t.text = static_cast<const UiText*>(c);
    }
    targetsAt_ = tree.structureVersion();
    return targets_;
}

GameObject* UiRouter::uiHit(Vec2 screen) {
    struct Hit {
        GameObject* object = nullptr;
        bool screenSpace = false;
        int order = 0;
    } best;
    // Converted once, and only when a world-space canvas has a target.
    std::optional<Vec2> world;
    for (const Target& target : targets()) {
        GameObject& o = *target.object;
        if (!o.transform().hasRect()) continue;
        const bool hit = (target.image && target.image->enabled() && target.image->raycastTarget) ||
                         (target.text && target.text->enabled() && target.text->raycastTarget);
        if (!hit) continue;
        const Canvas* canvas = target.canvases.nearest;
        // A target with no canvas above it takes no presses; past this point the root canvas is
        // set as well, so it can be read without a check.
        if (!canvas) continue;
        // A world-space canvas takes presses where the camera shows it.
        const bool screenSpace = !target.canvases.root->worldSpace;
        if (!screenSpace && !world) {
            const Vec3 w = ScreenView(engine_).toWorld({screen.x, screen.y, 0});
            world = Vec2{w.x, w.y};
        }
        const Vec2 at = screenSpace ? screen : *world;
        const Transform& t = o.transform();
        if (!target.box.get(t, t.size(), {}).contains(at.x, at.y)) continue;
        // Screen-space canvases draw above the world; within a space a higher canvas order draws
        // above a lower one, and later in the hierarchy draws on top.
        const bool better = !best.object || (screenSpace && !best.screenSpace) ||
                            (screenSpace == best.screenSpace && canvas->sortingOrder >= best.order);
        // Equal orders replace the best so far, so the later in the tree wins: of two hits with
        // order 3 the second is returned. A screen-space hit with order 0 still beats a
        // world-space one with order 9.
        if (better) best = {&o, screenSpace, canvas->sortingOrder};
    }
    return best.object;
}

const std::vector<GameObject*>& UiRouter::chainOf(GameObject* hit) {
    // One buffer for the whole run: the pointer moves in most frames of a drag.
    chain_.clear();
    // The chain runs from the hit object up to its root, and handlerFor relies on that order to
    // find the nearest handler. A null hit gives an empty chain.
    for (GameObject* o = hit; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        chain_.push_back(o);
    return chain_;
}

GameObject* UiRouter::handlerFor(const std::vector<GameObject*>& chain, unsigned kind) const {
    // The mask may hold several kinds, and one enabled component that takes any of them is enough.
    for (GameObject* o : chain)
        for (const auto& c : o->components())
            if (c->enabled() && (c->pointerEvents() & kind)) return o;
    return nullptr;
}

void UiRouter::send(GameObject& object, unsigned kind, const PointerEvent& e) {
    // Tested once, before the loop: a handler that hides the object does not keep its remaining
    // components from getting this event.
    if (!object.activeInHierarchy()) return;
    // By position, holding each component while it runs: a handler may add components, and a
    // copy of the list would cost an allocation at every hover change of a drag.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        // The shared pointer keeps the component alive through its own handler, even if that
        // handler takes it off the object.
        const std::shared_ptr<Component> c = object.components()[i];
        if (!c->enabled() || !(c->pointerEvents() & kind)) continue;
        switch (kind) {
            case kPointerDown:
                c->onPointerDown(e);
                break;
            case kPointerUp:
                c->onPointerUp(e);
                break;
            case kPointerEnter:
                c->onPointerEnter(e);
                break;
            case kPointerExit:
                c->onPointerExit(e);
                break;
            case kPointerDrag:
                c->onPointerDrag(e);
                break;
            case kPointerClick:
                c->onPointerClick(e);
                break;
            default:
                break;
        }
    }
}

void UiRouter::updateHover(const std::vector<GameObject*>& chain, const PointerEvent& e) {
    // Exits go out before enters. Moving from one child to its sibling sends exit to the first and
    // enter to the second, and nothing to their parent, which is in both chains. An object that no
    // longer exists is passed over.
    for (const auto& h : hovered_) {
        GameObject* o = h.get();
        if (o && std::find(chain.begin(), chain.end(), o) == chain.end()) send(*o, kPointerExit, e);
    }
    for (GameObject* o : chain) {
        const bool was = std::any_of(hovered_.begin(), hovered_.end(),
                                     [o](const Ref<GameObject>& h) { return h.get() == o; });
        if (!was) send(*o, kPointerEnter, e);
    }
    hovered_.clear();
    // References rather than pointers, since an object may be gone by the next pointer move.
    for (GameObject* o : chain) hovered_.push_back(o->ref());
}

void UiRouter::afterInput() {
    const Input& input = engine_.input();
    const Vec2 pos = input.pointerPosition();
    PointerEvent e{pos, {}};
    if (input.pointerPressed()) {
        const std::vector<GameObject*>& chain = chainOf(uiHit(pos));
        updateHover(chain, e);
        // Either kind will do, so a component that only takes clicks can still become the press
        // target that the release is compared with.
        GameObject* press = handlerFor(chain, kPointerDown | kPointerClick);
        pressTarget_ = press ? press->ref() : Ref<GameObject>();
        engine_.input().setPressTarget(pressTarget_);
        GameObject* drag = handlerFor(chain, kPointerDrag);
        dragTarget_ = drag ? drag->ref() : Ref<GameObject>();
        if (press) send(*press, kPointerDown, e);
    } else if (input.pointerHeld()) {
        const Vec2 d = input.pointerDelta();
        // A pointer held still skips the hit test, so hover does not follow objects that move
        // beneath it until it moves or is released.
        if (d.x != 0 || d.y != 0) {
            updateHover(chainOf(uiHit(pos)), e);
            if (GameObject* drag = dragTarget_.get()) {
                e.delta = d;
                send(*drag, kPointerDrag, e);
            }
        }
    }
    // Not an else branch: a press and release that arrive in the same frame still give down, up
    // and click.
    if (input.pointerReleased()) {
        const std::vector<GameObject*>& chain = chainOf(uiHit(pos));
        if (GameObject* press = pressTarget_.get()) {
            send(*press, kPointerUp, e);
            // Up goes to the press target even when the pointer has left it, but a click needs the
            // release to lead to the same handler. Pressing a button's label and releasing on its
            // image counts, as both chains reach the button.
            if (handlerFor(chain, kPointerClick) == press) send(*press, kPointerClick, e);
        }
        // Emptying the buffer also empties the chain above, which refers to it, so this must
        // follow the click test. The empty chain makes every hovered object exit.
        chain_.clear();
        updateHover(chain_, e);
        pressTarget_ = {};
        dragTarget_ = {};
    }
}

// Drops hover and targets without sending exit or up, so a press begun before the scene started
// cannot click in it.
void UiRouter::sceneStarting() {
    hovered_.clear();
    pressTarget_ = {};
    dragTarget_ = {};
}

}  // namespace mb
