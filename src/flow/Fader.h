#pragma once

#include <string>

#include "host/scene/Reflect.h"

namespace mb {

// The fade service of a scene: darkens the screen with the black-screen animation whenever the
// scene changes, brightens it when its own scene starts, records whether the scene being left is
// a mini-game, and offers the single return to the main menu.
class Fader : public Component {
public:
    static void describe(ClassBuilder<Fader>& c);

    static inline Ref<Fader> instance;

    Ref<GameObject> BlackScreen;
    bool clickedExit = false;

    void ChangeScene(std::string sceneName);
    void OnClickReturnMainScene(std::string leaveReason);

    void awake() override;
    void start() override;
    void dumpState(Data& state) const override;

private:
    Sequence BlackScreenRoutine();
    void setBlackScreenSpeed(float speed);
};

}  // namespace mb
