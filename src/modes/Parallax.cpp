/*
 * Scrolls a row of background tiles by moving their parent and recycling the first child. savedVec
 * holds the position of the last wrap, so start must set it before update measures from it.
 */
#include "modes/Parallax.h"

#include "host/core/Engine.h"
#include "vocabulary/Roles.h"
#include "vocabulary/SceneCatalogue.h"

namespace mb {

void Parallax::describe(ClassBuilder<Parallax>& c) {
    c.field("speed", &Parallax::speed);
}

void Parallax::start() {
    savedVec = transform().localPosition();
}

void Parallax::update() {
    // In a mini-game every layer stops for good once the item bar is full.
    if (scenes::isMiniGame(engine().currentSceneName()))
        if (ItemBar* bar = roles::itemBar.get())
            if (bar->CheckFillStatus()) return;
    transform().translateOwnAxes({-speed * static_cast<float>(engine().time().deltaTime), 0, 0});
    if (distance(savedVec, transform().localPosition()) < kWrapDistance) return;
    if (Transform* first = transform().firstChild()) {
        Vec3 p = first->localPosition();
        // With two tiles at 0 and 21, the first goes to 42, behind the second.
        p.x += 2 * kWrapDistance;
        first->setLocalPosition(p);
        // The next tile is now the first child, ready for the next wrap.
        first->setAsLastSibling();
    }
    savedVec = transform().localPosition();
}

void Parallax::dumpState(Data& state) const {
    state.set("savedVec", dumpField(savedVec));
}

}  // namespace mb
