#pragma once

#include "host/components/UiImage.h"
#include "host/scene/Reflect.h"

namespace mb {

// The small gear in a corner of the menu that leads to the grown-ups' corner: it opens the
// corner's gate only when one finger holds it for holdSeconds of real time (a toddler's tap,
// a palm or a finger that slides off starts over). While the gate or the panel behind it shows,
// the carousel underneath is still; closing the corner hands it back exactly as it was.
class CornerGear : public Component {
public:
    static void describe(ClassBuilder<CornerGear>& c);

    float holdSeconds = 3;
    Ref<GameObject> gate;
    Ref<GameObject> panel;
    // Fills while the gear is held, so that a grown-up sees the hold counting; empty otherwise.
    Ref<UiImage> progress;

    // The gate passed: the panel replaces it.
    void ShowPanel();
    // Hides the gate and the panel and gives the menu back its carousel.
    void CloseCorner();
    bool cornerOpen() const;

    unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerExit; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;
    void update() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    double heldFor() const;
    bool heldLongEnough() const;
    void stopHolding();
    void showProgress(float share);
    void openGate();
    void pauseMenu();
    void resumeMenu();

    bool holding_ = false;
    double pressedAt_ = 0;
    // What the menu's carousel was doing when the corner opened.
    bool menuPaused_ = false;
    bool menuCouldNotScroll_ = false;
    bool menuBoxEnabled_ = true;
};

}  // namespace mb
