#pragma once

namespace mb {

// A part of the frame loop that lives above the core because it works on concrete component
// kinds (canvas layout, pointer routing, hit boxes). The host adds its systems to the engine's
// parts beside its component classes; each engine makes its own set when it is built. The frame
// order on Engine::step() says where each of these moments falls.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    // Input is latched for this frame; the start and frame moments come next.
    virtual void afterInput() {}
    // Tweens have advanced for this frame.
    virtual void afterTweens() {}
    // A new scene is in the tree; its objects get their created moments next.
    virtual void sceneStarting() {}
};

}  // namespace mb
