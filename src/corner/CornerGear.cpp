/*
 * Times a press on the gear in real time and switches the gate on once it has lasted holdSeconds;
 * the outcome comes back through ShowPanel or CloseCorner. A press starts the hold, update and the
 * release both test its length, and stopHolding ends it on every path. Opening the gate saves the
 * menu's scroll state and freezes the menu, and CloseCorner puts that state back.
 */
#include "corner/CornerGear.h"

#include <algorithm>

#include "host/core/Engine.h"
#include "menu/UiManager.h"

namespace mb {

void CornerGear::describe(ClassBuilder<CornerGear>& c) {
    c.field("holdSeconds", &CornerGear::holdSeconds)
        .field("gate", &CornerGear::gate)
        .field("panel", &CornerGear::panel)
        .field("progress", &CornerGear::progress)
        .op("CloseCorner", &CornerGear::CloseCorner);
}

Status CornerGear::validate() const {
    // The negated comparison also refuses NaN, which holdSeconds <= 0 would let through; update
    // divides by this value.
    if (!(holdSeconds > 0)) return Error{"holdSeconds: must be above 0"};
    if (!gate || !panel) return Error{"gate and panel: the corner's gate and panel are needed"};
    return {};
}

bool CornerGear::cornerOpen() const {
    const GameObject* g = gate.get();
    const GameObject* p = panel.get();
    return (g && g->activeSelf()) || (p && p->activeSelf());
}

double CornerGear::heldFor() const {
    return engine().time().realTime - pressedAt_;
}

bool CornerGear::heldLongEnough() const {
    // The tolerance lets a hold count that rounding leaves a hair short of holdSeconds.
    return holding_ && heldFor() + kTimeEpsilon >= holdSeconds;
}

void CornerGear::onPointerDown(const PointerEvent&) {
    if (cornerOpen() || engine().input().touchCount() > 1) return;
    holding_ = true;
    pressedAt_ = engine().time().realTime;
    showProgress(0);
}

void CornerGear::onPointerUp(const PointerEvent&) {
    // A release in the very frame the hold reaches its length still counts.
    const bool enough = heldLongEnough();
    // Must follow the test above: it clears holding_, without which no hold is long enough.
    stopHolding();
    if (enough) openGate();
}

void CornerGear::onPointerExit(const PointerEvent&) {
    stopHolding();
}

void CornerGear::update() {
    if (!holding_) return;
    const Input& input = engine().input();
    // Polled each frame, so the hold ends even when no up or exit event arrives, and a second
    // finger landing midway cancels it.
    if (!input.pointerHeld() || input.touchCount() > 1) {
        stopHolding();
        return;
    }
    if (heldLongEnough()) {
        stopHolding();
        openGate();
        return;
    }
    // With holdSeconds at 3, a press held for 1.5 seconds fills half the bar.
    showProgress(static_cast<float>(heldFor() / holdSeconds));
}

void CornerGear::stopHolding() {
    holding_ = false;
    showProgress(0);
}

void CornerGear::showProgress(float share) {
    if (UiImage* bar = progress.get()) bar->setFillAmount(std::clamp(share, 0.0f, 1.0f));
}

void CornerGear::openGate() {
    if (cornerOpen()) return;
    pauseMenu();
    if (GameObject* g = gate.get()) g->setActive(true);
}

// The menu stays paused here; only CloseCorner resumes it.
void CornerGear::ShowPanel() {
    if (GameObject* g = gate.get()) g->setActive(false);
    if (GameObject* p = panel.get()) p->setActive(true);
}

void CornerGear::CloseCorner() {
    if (GameObject* g = gate.get()) g->setActive(false);
    if (GameObject* p = panel.get()) p->setActive(false);
    resumeMenu();
}

void CornerGear::pauseMenu() {
    UiManager* menu = UiManager::instance.get();
    // Pausing twice would save the frozen state as the one to restore.
    if (!menu || menuPaused_) return;
    menuPaused_ = true;
    menuCouldNotScroll_ = menu->canNotScroll;
    HitBox* box = menu->scrollBoxCollider.get();
    menuBoxEnabled_ = box && box->enabled();
    menu->canNotScroll = true;
    if (box) box->setEnabled(false);
}

void CornerGear::resumeMenu() {
    UiManager* menu = UiManager::instance.get();
    if (!menu || !menuPaused_) return;
    menuPaused_ = false;
    // The saved value goes back, not plain false, so a menu that could not scroll before still
    // cannot.
    menu->canNotScroll = menuCouldNotScroll_;
    if (HitBox* box = menu->scrollBoxCollider.get()) box->setEnabled(menuBoxEnabled_);
}

void CornerGear::dumpState(Data& state) const {
    state.set("holding", holding_);
    state.set("heldSeconds", holding_ ? heldFor() : 0.0);
    state.set("open", cornerOpen());
}

}  // namespace mb
