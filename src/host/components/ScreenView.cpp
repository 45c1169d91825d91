/*
 * Maps between screen pixels and world units through the main camera. The constructor picks the
 * camera and works out one scale and the half screen size, and the conversions use only those
 * values, so a view is a snapshot to be made anew once the camera or screen has changed.
 */
#include "host/components/ScreenView.h"

#include "host/components/Camera.h"
#include "host/components/HitBox.h"
#include "host/core/Engine.h"

namespace mb {

namespace {

// From the shown cameras in tree order, which the object tree keeps between changes: an object
// counts with its first camera only.
Camera* mainCamera(const Engine& engine) {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    const GameObject* previous = nullptr;
    for (Camera* c : engine.objects().shownOf<Camera>()) {
        const GameObject& o = c->gameObject();
        // Skipping by object comes before the enabled test, so a disabled first camera also rules
        // out the later cameras of its object.
        if (&o == previous) continue;
        previous = &o;
        if (!c->enabled()) continue;
        if (!first) first = c;
        if (!tagged && o.compareTag("MainCamera")) tagged = c;
    }
    return tagged ? tagged : first;
}

}  // namespace

ScreenView::ScreenView(const Engine& engine)
    : camera_(mainCamera(engine)),
      halfWidth_(static_cast<float>(engine.screenWidth()) / 2),
      halfHeight_(static_cast<float>(engine.screenHeight()) / 2) {
    if (camera_) centre_ = camera_->transform().position();
    const float size = camera_ ? camera_->orthographicSize : 5.0f;
    // With size 5 and a screen 1000 pixels high this is 0.01, so a point 100 pixels right of the
    // centre lies 1 unit right of the camera.
    unitsPerPixel_ = 2 * size / static_cast<float>(engine.screenHeight());
}

Vec3 ScreenView::toWorld(Vec3 s) const {
    return {centre_.x + (s.x - halfWidth_) * unitsPerPixel_,
            centre_.y + (s.y - halfHeight_) * unitsPerPixel_, centre_.z + s.z};
}

Vec3 ScreenView::toScreen(Vec3 w) const {
    return {(w.x - centre_.x) / unitsPerPixel_ + halfWidth_,
            (w.y - centre_.y) / unitsPerPixel_ + halfHeight_, w.z - centre_.z};
}

Vec2 ScreenView::centreOf(const GameObject& o) const {
    const Transform& t = o.transform();
    // Under a screen-space canvas world coordinates are already pixels, so the camera is left out;
    // without a rectangle the box shrinks to the object's position.
    if (underCanvas(o)) {
        const Box b = worldBox(t, t.hasRect() ? t.size() : Vec2{0, 0}, {});
        return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
    }
    const Vec3 s = toScreen(t.position());
    return {s.x, s.y};
}

}  // namespace mb
