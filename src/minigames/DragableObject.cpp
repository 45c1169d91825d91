/*
 * Turns pointer, jump and trigger events into the hero's movement, with the current mini-game's
 * rules deciding which of them have an effect. The manager supplies the mini-game number, the
 * bounds and the state of the item bar, and the number selects the animator and its rules. A jump,
 * a climb and a return flight each start a tween and then a sequence that waits before the next
 * step. jumped blocks a new jump until the last is nearly over, and checkOnce lets the climb start
 * once.
 */
#include "minigames/DragableObject.h"

#include <cmath>

#include "host/components/HitBox.h"
#include "host/components/ScreenView.h"
#include "host/core/Engine.h"
#include "minigames/Item.h"
#include "minigames/MiniGamesManager.h"

namespace mb {

namespace {

// Below the lower bound gives the lower bound, above the upper the upper; each test on its own.
float clampTo(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Where x 0 of the world lies for this transform: UI objects live in screen pixels, where the
// camera's world origin is the point the camera looks at.
float worldOriginX(const Transform& t) {
    if (!underCanvas(t.gameObject())) return 0;
    return ScreenView(t.gameObject().engine()).toScreen({0, 0, 0}).x;
}

}  // namespace

void DragableObject::describe(ClassBuilder<DragableObject>& c) {
    c.field("astronavti", &DragableObject::astronavti)
        .field("shadow", &DragableObject::shadow)
        .field("jumpTimeSpeed", &DragableObject::jumpTimeSpeed)
        .field("dogBarkSound", &DragableObject::dogBarkSound)
        .field("animators", &DragableObject::animators)
        .op("GiraffJump", &DragableObject::GiraffJump)
        .op("TryJump", &DragableObject::TryJump)
        .op("ClimpUpStartUp", &DragableObject::ClimpUpStartUp)
        .op("ShipBolos", &DragableObject::ShipBolos);
}

Status DragableObject::validate() const {
    // The negated test refuses NaN as well as negative values, and isfinite refuses infinity; 0 is
    // accepted.
    if (!(jumpTimeSpeed >= 0) || !std::isfinite(jumpTimeSpeed))
        return Error{"jumpTimeSpeed: must be 0 or more seconds"};
    return {};
}

int DragableObject::number() const {
    const MiniGamesManager* game = MiniGamesManager::instance.get();
    return game ? game->miniGameIndex : -1;
}

Animator* DragableObject::machine() const {
    const Ref<Animator>* entry = entryFor(animators, number());
    return entry ? entry->get() : nullptr;
}

void DragableObject::start() {
    firstPos = transform().localPosition();
}

void DragableObject::onPointerDown(const PointerEvent&) {
    if (Animator* a = machine(); a && rulesFor(number()).walks) a->setBool("Walk", true);
}

void DragableObject::onPointerUp(const PointerEvent&) {
    if (Animator* a = machine(); a && rulesFor(number()).walks) a->setBool("Walk", false);
}

void DragableObject::onPointerDrag(const PointerEvent& e) {
    const MiniGamesManager* game = MiniGamesManager::instance.get();
    if (!game) return;
    const DragRule& rule = game->rules().drag;
    if (!rule.moves) return;
    if (rule.stopsWhenBarFull && game->CheckFillStatus()) return;
    const Canvas* c = game->canvas.get();
    const float factor = c && c->scaleFactor > 0 ? c->scaleFactor : 1.0f;
    const float w = game->halfScreenWidth, h = game->halfScreenHeigth;
    const Vec2 before = transform().anchoredPosition();
    // The delta is in screen pixels and the position in canvas units: 30 pixels at a scale factor
    // of 1.5 move the hero by 20. With a half width of 400 and an xMargin of 50, x then stays
    // between -350 and 350.
    Vec2 p{before.x + e.delta.x / factor, before.y + e.delta.y / factor};
    p.x = clampTo(p.x, -(w - rule.xMargin), w - rule.xMargin);
    p.y =
        rule.horizontalOnly ? before.y : clampTo(p.y, -(h - rule.yLowMargin), h - rule.yHighMargin);
    transform().setAnchoredPosition(p);
}

// Adds the tests for the mini-game and the full bar; TryJump, which is also an operation of its
// own, tests only that no jump is under way.
void DragableObject::GiraffJump() {
    const MiniGamesManager* game = MiniGamesManager::instance.get();
    if (!game || !game->rules().jumps || game->CheckFillStatus()) return;
    TryJump();
}

void DragableObject::TryJump() {
    if (jumped) return;
    if (Animator* a = machine(); a && rulesFor(number()).jumps) a->setTrigger("Jump");
    jumped = true;
    // 80 of the 100 values bark.
    if (engine().random().range(1, 101) >= 21)
        if (AudioChannel* bark = dogBarkSound.get()) bark->play();
    engine().tweens().moveLocalY(transform(), kJumpTop, jumpTimeSpeed);
    startSequence(ReturnDefaultPos());
}

Sequence DragableObject::ReturnDefaultPos() {
    // Watches the height rather than the clock, so jumped is cleared only once the rise has
    // reached 150 and the fall has then come within one unit of -150.
    co_await WaitWhile{[this] { return transform().localPosition().y < kJumpTop; }};
    engine().tweens().moveLocalY(transform(), kJumpBottom, jumpTimeSpeed);
    // One unit short of the bottom, so that the next jump may start during the last unit.
    co_await WaitWhile{[this] { return transform().localPosition().y > kJumpBottom + 1; }};
    jumped = false;
}

void DragableObject::ClimpUpStartUp() {
    const MiniGamesManager* game = MiniGamesManager::instance.get();
    if (checkOnce || !game || !game->CheckFillStatus() ||
        game->rules().endingMove != EndingMove::ClimbUp)
        return;
    if (Transform* s = shadow.get()) engine().tweens().moveX(*s, worldOriginX(*s), 1);
    engine().tweens().moveX(transform(), worldOriginX(transform()), 1);
    startSequence(StartClimbUp());
    checkOnce = true;
}

Sequence DragableObject::StartClimbUp() {
    // Matches the one-second slide to the middle, so that the climb starts from there.
    co_await WaitForSecondsRealtime{1};
    if (Animator* a = machine(); a && rulesFor(number()).endingMove == EndingMove::ClimbUp)
        a->setTrigger("ClimbUp");
}

// Returns to the local position that start recorded; astronavti is shown after the second that the
// flight takes, with or without an animator.
void DragableObject::ShipBolos() {
    engine().tweens().moveLocal(transform(), firstPos, 1);
    startSequence(WaitRocketDefualtPos());
}

Sequence DragableObject::WaitRocketDefualtPos() {
    co_await WaitForSecondsRealtime{1};
    if (Animator* a = machine(); a && rulesFor(number()).endingMove == EndingMove::ReturnFlight)
        a->setTrigger("RocketDown");
    if (GameObject* crew = astronavti.get()) crew->setActive(true);
}

void DragableObject::onTriggerEnter(HitBox& other) {
    GameObject& touched = other.gameObject();
    if (!touched.compareTag("item")) return;
    Transform* parent = touched.transform().parent();
    Item* item = parent ? parent->gameObject().getComponent<Item>() : nullptr;
    // A caught item stays in the scene for a while and can be touched again; this keeps a second
    // touch from shrinking it or firing Catch once more.
    if (!item || item->collected) return;
    const MiniGameRules& rules = rulesFor(number());
    // Flat to nothing; the depth scale stays 1 so that the object's space remains invertible.
    if (rules.shrinksCaught) engine().tweens().scale(touched.transform(), Vec3{0, 0, 1}, 1);
    item->Collect();
    if (Animator* a = machine(); a && rules.firesCatch) a->setTrigger("Catch");
}

void DragableObject::dumpState(Data& state) const {
    state.set("firstPos", dumpField(firstPos));
    state.set("jumped", jumped);
    state.set("checkOnce", checkOnce);
}

}  // namespace mb
