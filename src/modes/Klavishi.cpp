#include "modes/Klavishi.h"

#include "host/core/Engine.h"
#include "modes/Destroyer.h"

namespace mb {

void Klavishi::describe(ClassBuilder<Klavishi>& c) {
    c.field("particle", &Klavishi::particle);
}

void Klavishi::onPointerEnter(const PointerEvent&) {
    onTrigger = true;
    if (ParticleEmitter* p = particle.get(); p && !p->isPlaying()) p->play();
    // Every entry has a sequence of its own; none is ever cancelled.
    startSequence(SpawnParticles());
}

Sequence Klavishi::SpawnParticles() {
    // The copy comes after every wait, also when the finger has left meanwhile; the test only
    // decides whether another wait follows.
    while (onTrigger) {
        co_await WaitForSeconds{kSpawnSeconds};
        ParticleEmitter* p = particle.get();
        if (!p) continue;
        GameObject& copy = engine().instantiate(p->gameObject(), &transform(), false);
        copy.transform().setWorldPlacement(
            {transform().position(), 0, copy.transform().worldPlacement().scale});
        if (ParticleEmitter* effect = copy.getComponent<ParticleEmitter>()) effect->play();
        copy.addComponent<Destroyer>();
    }
}

void Klavishi::dumpState(Data& state) const {
    state.set("onTrigger", onTrigger);
}

}  // namespace mb
