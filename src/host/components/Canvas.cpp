/*
 * Climbs from an object through its parents; the first Canvas met is kept as nearest and the last
 * as root, so a lone canvas is both.
 */
#include "host/components/Canvas.h"

namespace mb {

CanvasChain canvasesOf(const GameObject& o) {
    CanvasChain chain;
    for (const GameObject* at = &o; at;
         at = at->transform().parent() ? &at->transform().parent()->gameObject() : nullptr) {
        if (const Canvas* c = at->getComponent<Canvas>()) {
            if (!chain.nearest) chain.nearest = c;
            chain.root = c;
        }
    }
    return chain;
}

}  // namespace mb
