/*
 * Adds twelve component classes to the registry it is handed, each under a string equal to its
 * class name. Scene data refers to a class by that string, so renaming a C++ class must leave the
 * string as it is.
 */
#include "host/HostComponents.h"

#include "host/Animator.h"
#include "host/AudioChannel.h"
#include "host/Camera.h"
#include "host/Canvas.h"
#include "host/HitBox.h"
#include "host/ParticleEmitter.h"
#include "host/PointerTrigger.h"
#include "host/SpriteRenderer.h"
#include "host/TriggerVolume.h"
#include "host/UiButton.h"
#include "host/UiImage.h"
#include "host/UiText.h"

namespace mb {

void registerHostComponents(ComponentRegistry& r) {
    r.add<Animator>("Animator");
    r.add<AudioChannel>("AudioChannel");
    r.add<Camera>("Camera");
    r.add<Canvas>("Canvas");
    r.add<HitBox>("HitBox");
    r.add<ParticleEmitter>("ParticleEmitter");
    r.add<PointerTrigger>("PointerTrigger");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<TriggerVolume>("TriggerVolume");
    r.add<UiButton>("UiButton");
    r.add<UiImage>("UiImage");
    r.add<UiText>("UiText");
}

}  // namespace mb
