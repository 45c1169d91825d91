#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// An audio channel: a clip that plays, pauses and stops. Play starts a stopped channel from the
// beginning, starts a playing one over and resumes a paused one where it paused. The position
// advances in real time while playing (sound does not slow down with the time scale) and the
// channel stops at the clip's end unless it loops.
class AudioChannel : public Component {
public:
    static void describe(ClassBuilder<AudioChannel>& c);

    AudioClip clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    // Another clip; a channel that was playing or paused stops, so that the next play starts the
    // new clip from its beginning.
    void setClip(AudioClip next);
    void play();
    void stop();
    void pause();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    double position() const { return position_; }
    // Where the latest play began: 0, or the position a paused channel resumed from.
    double startedFrom() const { return startedFrom_; }
    int timesStarted() const { return starts_; }

    void awake() override;
    void animate(const GameTime& time) override;
    void dumpState(Data& state) const override;

private:
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;
    double startedFrom_ = 0;
    int starts_ = 0;
};

}  // namespace mb
