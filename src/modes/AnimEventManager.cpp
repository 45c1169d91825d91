/*
 * Small actions for an animated object, offered by name so that clips can call them, plus a tap
 * response. They act on the referenced particle emitter, on the Animator of the same object, or on
 * the splash screen's shared flag.
 */
#include "modes/AnimEventManager.h"

#include "flow/SplashScreen.h"
#include "host/components/Animator.h"

namespace mb {

void AnimEventManager::describe(ClassBuilder<AnimEventManager>& c) {
    c.field("forParticle", &AnimEventManager::forParticle)
        .field("particle", &AnimEventManager::particle)
        .op("StartParticle", &AnimEventManager::StartParticle)
        .op("StopParticle", &AnimEventManager::StopParticle)
        .op("StopAction", &AnimEventManager::StopAction)
        .op("StopAnimator", &AnimEventManager::StopAnimator)
        .op("SplashScreenEnd", &AnimEventManager::SplashScreenEnd);
}

void AnimEventManager::StartParticle() {
    if (ParticleEmitter* p = particle.get()) p->play();
}

void AnimEventManager::StopParticle() {
    if (ParticleEmitter* p = particle.get()) p->stop();
}

// Only clears the "dance" flag and leaves the state machine running, whereas StopAnimator switches
// the whole Animator off.
void AnimEventManager::StopAction() {
    if (Animator* a = gameObject().getComponent<Animator>()) a->setBool("dance", false);
}

void AnimEventManager::StopAnimator() {
    if (Animator* a = gameObject().getComponent<Animator>()) a->setEnabled(false);
}

void AnimEventManager::SplashScreenEnd() {
    SplashScreen::splashScreenAnimEnd = true;
}

void AnimEventManager::onTap() {
    // The particle choice is final: even with no emitter set, the tap leaves the animation alone.
    if (forParticle) {
        if (ParticleEmitter* p = particle.get()) p->play();
        return;
    }
    if (Animator* a = gameObject().getComponent<Animator>()) {
        // Switching the state machine off and on makes it start over from its entry state.
        a->setEnabled(false);
        // Ending switched on means a tap also revives an Animator that StopAnimator had switched
        // off.
        a->setEnabled(true);
    }
}

}  // namespace mb
