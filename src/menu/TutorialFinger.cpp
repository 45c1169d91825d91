#include "menu/TutorialFinger.h"

#include "host/components/Animator.h"
#include "host/core/Engine.h"

namespace mb {

void TutorialFinger::describe(ClassBuilder<TutorialFinger>& c) {
    c.field("isJiraffeMode", &TutorialFinger::isJiraffeMode)
        .field("notMiniGame", &TutorialFinger::notMiniGame)
        .field("startTutorialSeconds", &TutorialFinger::startTutorialSeconds)
        .field("tutorialFinger", &TutorialFinger::tutorialFinger)
        .field("movableObjPoint", &TutorialFinger::movableObjPoint)
        .field("clickPointsParent", &TutorialFinger::clickPointsParent);
}

void TutorialFinger::start() {
    startSequence(HintWait());
}

Sequence TutorialFinger::HintWait() {
    // Real time: a paused game still shows the hint.
    co_await WaitForSecondsRealtime{startTutorialSeconds};
    if (activity) co_return;
    Transform* finger = tutorialFinger.get();
    Transform* target = notMiniGame ? pickClickPoint() : movableObjPoint.get();
    // With no click points there is nothing to point at, and no finger.
    if (!finger || !target) co_return;
    finger->gameObject().setActive(true);
    ++shown;
    if (!notMiniGame && !isJiraffeMode)
        if (Animator* a = finger->gameObject().getComponent<Animator>())
            a->setTrigger("moveFinger");
    // The finger keeps its offset inside its parent; the parent goes to the point, once.
    Transform* holder = finger->parent() ? finger->parent() : finger;
    holder->setPosition(target->position());
}

Transform* TutorialFinger::pickClickPoint() {
    Transform* points = clickPointsParent.get();
    if (!points || points->childCount() == 0) return nullptr;
    return points->child(engine().random().range(0, points->childCount()));
}

void TutorialFinger::update() {
    if (!engine().input().pointerPressed()) return;
    activity = true;
    if (Transform* finger = tutorialFinger.get())
        if (finger->gameObject().activeSelf()) finger->gameObject().setActive(false);
}

void TutorialFinger::dumpState(Data& state) const {
    state.set("activity", activity);
    state.set("shown", shown);
}

}  // namespace mb
