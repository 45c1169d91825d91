/*
 * Fills a component registry with the host's component classes, each under a string name, and then
 * with three frame systems. The order of the class entries is merely alphabetical, while that of
 * the systems carries meaning.
 */
#include "host/components/HostComponents.h"

#include "host/components/Animator.h"
#include "host/components/AudioChannel.h"
#include "host/components/Camera.h"
#include "host/components/Canvas.h"
#include "host/components/CanvasLayout.h"
#include "host/components/HitBox.h"
#include "host/components/HitBoxEvents.h"
#include "host/components/OneChannelAtATime.h"
#include "host/components/ParticleEmitter.h"
#include "host/components/PointerTrigger.h"
#include "host/components/SpriteRenderer.h"
#include "host/components/TriggerVolume.h"
#include "host/components/UiButton.h"
#include "host/components/UiImage.h"
#include "host/components/UiRouter.h"
#include "host/components/UiText.h"

namespace mb {

void registerHostComponents(ComponentRegistry& r) {
    r.add<Animator>("Animator");
    r.add<AudioChannel>("AudioChannel");
    r.add<Camera>("Camera");
    r.add<Canvas>("Canvas");
    r.add<HitBox>("HitBox");
    r.add<OneChannelAtATime>("OneChannelAtATime");
    r.add<ParticleEmitter>("ParticleEmitter");
    r.add<PointerTrigger>("PointerTrigger");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<TriggerVolume>("TriggerVolume");
    r.add<UiButton>("UiButton");
    r.add<UiImage>("UiImage");
    r.add<UiText>("UiText");

    // In frame order: the canvases are in place before the pointer is routed, and the UI has
    // the press before the hit boxes.
    r.addSystem<CanvasLayout>();
    // Tests UI rectangles against the pointer, so it needs the positions and scales that
    // CanvasLayout sets in the same afterInput step.
    r.addSystem<UiRouter>();
    // Its taps belong to afterInput too, but its trigger contacts are checked in afterTweens.
    r.addSystem<HitBoxEvents>();
}

}  // namespace mb
