#pragma once

#include <vector>

#include "host/components/AudioChannel.h"
#include "host/scene/Reflect.h"

namespace mb {

// The Lullabies sleep timer a grown-up sets in the corner: the stored number of minutes after
// the scene opens, the music channels fade out over fadeSeconds (a linear fade of each channel's
// volume, from where it stood to silence) and a dimming layer darkens the screen over the same
// time (its animation, played backwards over the fade, goes from clear to dark). It touches nothing
// but those volumes and that layer: what the mode's logic plays, reports and stores stays its own,
// and after the fade the music it plays stays silent. The timer counts scaled time; nothing in
// Lullabies changes the time scale, so it runs as the clock does, and a script's `timescale`
// hurries it.
class SleepTimer : public Component {
public:
    static void describe(ClassBuilder<SleepTimer>& c);

    std::vector<Ref<AudioChannel>> channels;
    // Hidden until the fade begins; its animation dims the screen.
    Ref<GameObject> dimScreen;
    float fadeSeconds = 30;

    void start() override;
    void update() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    double sleepSeconds() const { return static_cast<double>(minutes_) * 60; }
    void beginFade();

    int minutes_ = 0;
    double openedAt_ = 0;
    bool fading_ = false;
    bool asleep_ = false;
    std::vector<float> fadeFrom_;
};

}  // namespace mb
