#pragma once

#include "host/components/ParticleEmitter.h"
#include "host/scene/Reflect.h"

namespace mb {

// A key of the on-screen piano. A finger that touches the key or slides onto it plays the key's
// effect, and while the finger stays a fresh copy of the effect appears on the key every half
// second, each copy removing itself two seconds later. The key makes no sound: the keyboard's
// press and release drive the piece.
class Klavishi : public Component {
public:
    static void describe(ClassBuilder<Klavishi>& c);

    static constexpr float kSpawnSeconds = 0.5f;

    Ref<ParticleEmitter> particle;

    unsigned pointerEvents() const override { return kPointerEnter | kPointerExit; }
    void onPointerEnter(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override { onTrigger = false; }
    void dumpState(Data& state) const override;

private:
    Sequence SpawnParticles();

    bool onTrigger = false;
};

}  // namespace mb
