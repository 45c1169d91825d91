/*
 * Fits each outermost screen-space canvas to the current screen size, so a resize or a changed
 * scale factor takes effect at the next run.
 */
#include "host/components/CanvasLayout.h"

#include "host/components/Canvas.h"
#include "host/core/Engine.h"

namespace mb {

void CanvasLayout::layOut() {
    const float w = static_cast<float>(engine_.screenWidth()),
                h = static_cast<float>(engine_.screenHeight());
    engine_.objects().kinds().forEach<Canvas>([&](Canvas& canvas) {
        GameObject& o = canvas.gameObject();
        if (canvas.worldSpace) return;  // placed by its own transform, in the world
        const Transform* p = o.transform().parent();
        if (p && p->gameObject().getComponentInParent<Canvas>())
            return;  // nested canvases follow their parent
        // A factor of 0 or less counts as 1, keeping the divisions defined. On a 1920 x 1080
        // screen, factor 2 gives a size of 960 x 540 at position (960, 540).
        const float sf = canvas.scaleFactor > 0 ? canvas.scaleFactor : 1.0f;
        Transform& t = o.transform();
        t.setHasRect(true);
        t.setSize({w / sf, h / sf});
        t.setLocalRotation(0);
        t.setLocalScale({sf, sf, 1});
        t.setPosition({w / 2, h / 2, 0});
    });
}

}  // namespace mb
