#include "host/components/Canvas.h"

namespace mb {

const Canvas* rootCanvasOf(const GameObject& o) {
    const Canvas* root = nullptr;
    for (const GameObject* at = &o; at;
         at = at->transform().parent() ? &at->transform().parent()->gameObject() : nullptr)
        if (const Canvas* c = at->getComponent<Canvas>()) root = c;
    return root;
}

}  // namespace mb
