/*
 * Turns a one-finger drag into movement of this object's transform. A press records the depth, the
 * grab offset and the starting positions; each held frame then eases the layer towards the finger
 * within limits fixed at the press. UiManager supplies the canAction gate and the buttons, and its
 * carousel parent follows the x of its own drag layer.
 */
#include "menu/CategoryManager.h"

#include <algorithm>
#include <cmath>

#include "host/components/ScreenView.h"
#include "host/core/Engine.h"
#include "menu/UiManager.h"

namespace mb {

namespace {

constexpr float kDragReach = 10;  // world units either side of the press
constexpr float kFollowRate = 5;  // share of the way to the finger per scaled second
// A drag that carries the layer further than this (whole local units) is no tap.
constexpr float kTapTravel = 10;

void setButtonsEnabled(const UiManager& menu, bool enabled) {
    for (const auto& button : menu.categoryBtns)
        if (UiButton* b = button.get()) b->setEnabled(enabled);
}

}  // namespace

void CategoryManager::start() {
    bc2d = refTo(gameObject().getComponent<HitBox>());
}

// Uses the depth stored at the press, so that must be set before the grab offset is worked out.
Vec3 CategoryManager::GetMouseWorldPos() const {
    const Vec2 p = engine().input().pointerPosition();
    return ScreenView(engine()).toWorld({p.x, p.y, mouseZ_axis});
}

void CategoryManager::update() {
    UiManager* menu = UiManager::instance.get();
    const Input& input = engine().input();
    const HitBox* box = bc2d.get();
    if (menu && box && box->enabled() && menu->canAction) {
        Transform& layer = transform();
        const bool oneFinger = input.touchCount() <= 1;
        if (input.pointerPressed() && oneFinger) {
            mouseZ_axis = ScreenView(engine()).toScreen(layer.position()).z;
            // Keeping the offset stops the layer from jumping its centre to the finger.
            mouseOffset = layer.position() - GetMouseWorldPos();
            oldX = layer.localPosition().x;
            checkOnce = true;
            savedX = layer.position().x;
        }
        if (input.pointerHeld() && oneFinger) {
            const float target = std::clamp(GetMouseWorldPos().x + mouseOffset.x,
                                            savedX - kDragReach, savedX + kDragReach);
            // A frame of 0.02 s covers 0.1 of the remaining way; the clamp stops a long frame from
            // overshooting.
            const float t =
                std::clamp(static_cast<float>(engine().time().deltaTime) * kFollowRate, 0.0f, 1.0f);
            const Vec3 at = layer.position();
            layer.setPosition({at.x + (target - at.x) * t, at.y + (0 - at.y) * t, 0});
            // Compares whole distances from zero: from 0.9 to 11.2 is 0 against 11, a travel of
            // 11, which exceeds 10 and disables the buttons once.
            const float travel = std::fabs(std::trunc(std::fabs(oldX)) -
                                           std::trunc(std::fabs(layer.localPosition().x)));
            if (checkOnce && travel > kTapTravel) {
                setButtonsEnabled(*menu, false);
                checkOnce = false;
            }
        }
    }
    // Outside the block above, so the buttons come back even if the box was disabled or canAction
    // was cleared during the drag.
    if (menu && input.pointerReleased()) setButtonsEnabled(*menu, true);
}

void CategoryManager::dumpState(Data& state) const {
    state.set("checkOnce", checkOnce);
    state.set("savedX", savedX);
    state.set("oldX", oldX);
}

}  // namespace mb
