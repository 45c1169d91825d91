#pragma once

#include <cstdint>
#include <vector>

#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/core/Component.h"
#include "host/core/FrameSystem.h"
#include "host/core/Ref.h"

namespace mb {

class Engine;
class UiImage;
class UiText;

// Routes the pointer to UI objects once input is latched. The object hit is the topmost raycast
// target (an image or text of an object with a rectangle under a canvas): screen-space canvases
// lie above world-space ones (which take presses where the camera shows them), a higher canvas
// order above a lower one, and later in the hierarchy on top. An event goes to the nearest object
// on the way from the hit up to the root with an enabled component that takes it: enter and leave
// as the hovered chain changes, down on a press, drag while held and moving (to the object that
// took the press's drag), up and then click on release (click only when released over the
// object that took the press). The object that took a press is told to the input for the rest of
// the frame, so that logic can answer a press that no control took.
class UiRouter : public FrameSystem {
public:
    explicit UiRouter(Engine& engine) : engine_(engine) {}
    void afterInput() override;
    void sceneStarting() override;

private:
    // A shown object with an image or a text, and the canvases above it.
    struct Target {
        GameObject* object;
        const UiImage* image;
        const UiText* text;
        CanvasChain canvases;
        KeptWorldBox box;  // of the object's rectangle
    };
    // The targets in tree order, kept while the tree stays the same.
    const std::vector<Target>& targets();
    GameObject* uiHit(Vec2 screen);
    const std::vector<GameObject*>& chainOf(GameObject* hit);
    GameObject* handlerFor(const std::vector<GameObject*>& chain, unsigned kind) const;
    void send(GameObject& object, unsigned kind, const PointerEvent& e);
    void updateHover(const std::vector<GameObject*>& chain, const PointerEvent& e);

    Engine& engine_;
    std::vector<Ref<GameObject>> hovered_;
    std::vector<GameObject*> chain_;  // the object under the pointer and its ancestors
    std::vector<Target> targets_;
    std::uint64_t targetsAt_ = 0;
    Ref<GameObject> pressTarget_;
    Ref<GameObject> dragTarget_;
};

}  // namespace mb
