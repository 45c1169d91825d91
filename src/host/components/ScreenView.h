#pragma once

#include "host/core/Math.h"

namespace mb {

class Camera;
class Engine;
class GameObject;

// How the main camera shows the world: an orthographic view centred on the camera, the screen's
// height spanning twice its orthographic size. Screen points are pixels from the bottom left with
// depth from the camera. With no camera the view is that of one at (0, 0, -10) with size 5. Both
// directions and the screen centre of objects come from this one mapping.
class ScreenView {
public:
    // The view of the engine's main camera: the one on a shown object tagged "MainCamera", else
    // the first enabled one.
    explicit ScreenView(const Engine& engine);

    Camera* camera() const { return camera_; }
    Vec3 toWorld(Vec3 screen) const;
    Vec3 toScreen(Vec3 world) const;
    // Where an object appears on the screen: the middle of a UI object's rectangle, or a world
    // object's position as the camera sees it.
    Vec2 centreOf(const GameObject& object) const;

private:
    Camera* camera_ = nullptr;
    Vec3 centre_{0, 0, -10};
    float unitsPerPixel_;
    float halfWidth_;
    float halfHeight_;
};

}  // namespace mb
