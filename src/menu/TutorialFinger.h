#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// The idle hint of a play scene: when the child has not touched the screen for a while after the
// scene starts, an animated finger shows something worth touching (in a category scene one of
// its click points, chosen at random; in a mini-game the object to move). The first touch hides
// it for good, and a touch before it is due means no hint in this scene.
class TutorialFinger : public Component {
public:
    static void describe(ClassBuilder<TutorialFinger>& c);

    bool isJiraffeMode = false;
    bool notMiniGame = false;
    float startTutorialSeconds = 0;
    Ref<Transform> tutorialFinger;
    Ref<Transform> movableObjPoint;
    Ref<Transform> clickPointsParent;

    void start() override;
    void update() override;
    void dumpState(Data& state) const override;

private:
    Sequence HintWait();
    Transform* pickClickPoint();

    bool activity = false;
    int shown = 0;  // times the hint came up, for dumps
};

}  // namespace mb
