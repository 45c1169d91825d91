#pragma once

#include "host/components/ParticleEmitter.h"
#include "host/scene/Reflect.h"

namespace mb {

// Sits on an animated object: carries out what the object's clips ask for at marked moments, and
// answers a tap by restarting the animation or playing the particle effect.
class AnimEventManager : public Component {
public:
    static void describe(ClassBuilder<AnimEventManager>& c);

    bool forParticle = false;
    Ref<ParticleEmitter> particle;

    void StartParticle();
    void StopParticle();
    void StopAction();
    void StopAnimator();
    void SplashScreenEnd();

    void onTap() override;
};

}  // namespace mb
