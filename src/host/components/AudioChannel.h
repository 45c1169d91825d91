#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// An audio channel: a clip that plays, pauses and stops. Play restarts a playing or stopped
// channel from the beginning and resumes a paused one where it paused. Sound runs in real time.
class AudioChannel : public Component {
public:
    static void describe(ClassBuilder<AudioChannel>& c);

    AudioClip clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void play();
    void stop();
    void pause();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    double position() const { return position_; }
    int timesStarted() const { return starts_; }

    void awake() override;
    void animate(const GameTime& time) override;
    void dumpState(Data& state) const override;

private:
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;
    int starts_ = 0;
};

}  // namespace mb
