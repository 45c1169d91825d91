#pragma once

#include <string>
#include <vector>

#include "host/scene/Reflect.h"

namespace mb {

// Turns the keyboard into play in the scene that shows, through the paths a finger takes, so that
// the scene's logic decides as it would for a finger. A held key holds the object `hold` (the
// piano's keyboard: the piece plays on while any key is down); each press taps the next shown
// object of `buttons` in turn (press, release and click, as a tap on it would); and each press
// calls `onPress` (the carousel's turn, the answer of a mini-game). Escape is left to the child
// lock's exit hold, and the development keys to their meaning when the developer option is on.
class KeyPlay : public Component {
public:
    static void describe(ClassBuilder<KeyPlay>& c);

    Ref<GameObject> hold;
    std::vector<Ref<GameObject>> buttons;
    std::vector<Binding> onPress;

    // Whether a key of that name becomes play.
    bool plays(const std::string& key) const;
    int presses() const { return presses_; }

    void update() override;
    void dumpState(Data& state) const override;

private:
    void tapNextButton();

    bool holding_ = false;
    bool holdAgain_ = false;
    int nextButton_ = 0;
    int presses_ = 0;
};

}  // namespace mb
