#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// The first scene's controller: resets the menu state of the previous run, waits for the end of
// the splash animation and opens the main menu at once.
class SplashScreen : public Component {
public:
    static void describe(ClassBuilder<SplashScreen>&) {}

    // Set once per process by the splash animation's end event; never cleared.
    static inline bool splashScreenAnimEnd = false;

    void awake() override;
    void start() override;

private:
    Sequence SplashWait();
};

}  // namespace mb
