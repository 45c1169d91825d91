#pragma once

#include <vector>

#include "host/components/Animator.h"
#include "host/components/AudioChannel.h"
#include "host/scene/Reflect.h"

namespace mb {

class MiniGamesManager;

// The hero of a mini-game, a UI object on the canvas with a trigger volume: follows the finger
// within its mini-game's bounds, jumps when the jump control asks, catches the items it touches,
// and makes its ending move (the climb-up or the return flight) once the item bar is full.
class DragableObject : public Component {
public:
    static void describe(ClassBuilder<DragableObject>& c);

    static constexpr float kJumpTop = 150;
    static constexpr float kJumpBottom = -150;

    Ref<GameObject> astronavti;
    Vec3 firstPos;
    Ref<Transform> shadow;
    float jumpTimeSpeed = 0.5f;  // seconds of the rise, and of the fall
    Ref<AudioChannel> dogBarkSound;
    std::vector<Ref<Animator>> animators;  // by mini-game number
    bool jumped = false;
    bool checkOnce = false;

    void GiraffJump();
    void TryJump();
    void ClimpUpStartUp();
    void ShipBolos();

    unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerDrag; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onTriggerEnter(HitBox& other) override;
    void start() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    // The hero's state machine of the current mini-game, if it has one.
    Animator* machine() const;
    int number() const;
    Sequence ReturnDefaultPos();
    Sequence StartClimbUp();
    Sequence WaitRocketDefualtPos();
};

}  // namespace mb
