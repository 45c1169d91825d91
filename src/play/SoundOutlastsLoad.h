#pragma once

#include "host/scene/Reflect.h"

namespace mb {

// Sits on a root object with an audio channel (a button's click): when a scene load is asked for
// while the channel plays, the object is kept out of the load (the engine's surviving roots), so
// that the sound ends as it began instead of being cut by the scene change; once the channel has
// stopped, the kept object is destroyed. A channel that is quiet at the load goes with its scene,
// and an object under a parent is left alone (keeping it would keep the whole tree around it).
class SoundOutlastsLoad : public Component {
public:
    static void describe(ClassBuilder<SoundOutlastsLoad>& c);

    bool kept() const { return kept_; }

    // Looked at twice a frame: a load asked for from the routed input or a frame moment is seen
    // at the frame moment, one asked for by a sequence or an animation event at the animation
    // moment, both before the frame boundary that swaps the scene.
    void update() override;
    void animate(const GameTime& time) override;
    void dumpState(Data& state) const override;

private:
    void follow();

    bool kept_ = false;
};

}  // namespace mb
