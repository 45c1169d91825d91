// The runner's lines that play a mini-game as a child would: tapping the oldest item on the
// screen, and dragging the hero onto the nearest one.

#include <algorithm>

#include "host/components/ScreenView.h"
#include "script/ScriptRunner.h"

namespace mb {

using Args = std::vector<std::string>;

Vec2 ScriptRunner::centreOf(const GameObject& o) const {
    return ScreenView(engine_).centreOf(o);
}

bool ScriptRunner::onScreen(Vec2 p) const {
    // The edges count as on the screen, and positions are measured from the lower left corner.
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(engine_.screenWidth()) &&
           p.y <= static_cast<float>(engine_.screenHeight());
}

std::vector<GameObject*> ScriptRunner::taggedOnScreen(const std::string& tag) const {
    std::vector<GameObject*> found;
    engine_.forEachObject([&](GameObject& o) {
        // Objects that are inactive or about to be destroyed are left out, so a line does not aim
        // at an item that is already gone.
        if (o.compareTag(tag) && o.activeInHierarchy() && !o.destroyPending() &&
            onScreen(centreOf(o)))
            found.push_back(&o);
    });
    // Sorting by id puts the oldest first whatever order the engine visits them in. tapTagged()
    // takes the front, and dragOnto() relies on it for ties.
    std::sort(found.begin(), found.end(),
              [](const GameObject* a, const GameObject* b) { return a->id() < b->id(); });
    return found;
}

void ScriptRunner::note(const std::string& text) {
    errors_ << where_ << text << "\n";
}

std::string ScriptRunner::tapTagged(const Args& args) {
    const std::vector<GameObject*> tagged = taggedOnScreen(args[0]);
    if (tagged.empty()) {
        note("tap-tagged: no object tagged \"" + args[0] + "\" on the screen; nothing tapped");
        return "";
    }
    // Taken once, so press and release happen at the same place even if the object moves in
    // between.
    const Vec2 at = centreOf(*tagged.front());
    if (auto e = frameStep(true, at); !e.empty()) return e;
    return frameStep(false, at);
}

std::string ScriptRunner::dragOnto(const Args& args) {
    long long steps = 0;
    if (auto e = framesFor("drag-onto", args[2], steps); !e.empty()) return e;
    const std::vector<GameObject*> tagged = taggedOnScreen(args[1]);
    // Comes before the search for NAME, so if both are missing, the line only leaves a remark and
    // the script goes on.
    if (tagged.empty()) {
        note("drag-onto: no object tagged \"" + args[1] + "\" on the screen; nothing dragged");
        return "";
    }
    Vec2 from;
    if (auto e = centreOf(args[0], from); !e.empty()) return "drag-onto: " + e;
    // The nearest at the moment of the press; the finger follows it while it moves.
    GameObject* nearest = nullptr;
    float best = 0;
    for (GameObject* o : tagged) {
        const Vec2 c = centreOf(*o);
        // The squared distance is enough to compare, so no root is needed. Two objects at the same
        // distance leave the older one chosen, because only a smaller value replaces it.
        const float d = (c.x - from.x) * (c.x - from.x) + (c.y - from.y) * (c.y - from.y);
        if (!nearest || d < best) {
            nearest = o;
            best = d;
        }
    }
    // The frames below may destroy the object, so it is held by a reference that is asked again at
    // each step and not by the bare pointer.
    const Ref<GameObject> target = nearest->ref();
    Vec2 to = centreOf(*nearest);
    if (auto e = frameStep(true, from); !e.empty()) return e;
    steps = std::max(1LL, steps);
    for (long long i = 1; i <= steps; ++i) {
        // Once the target is gone or inactive, the last known centre stays the goal and the drag
        // still finishes.
        if (const GameObject* t = target.get(); t && t->activeInHierarchy()) to = centreOf(*t);
        // The share is applied to the target's current centre. In 2 steps from x 0, with the
        // target at 100 and then at 120, the finger is at 50 and then at 120.
        const float u = static_cast<float>(i) / static_cast<float>(steps);
        if (auto e = frameStep(true, {from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u});
            !e.empty())
            return e;
    }
    // Lifts where the last step left the finger, without looking at the target again.
    return frameStep(false, pointer_);
}

}  // namespace mb
