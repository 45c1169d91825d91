/*
 * Starting hands the whole object, not just this component, to timed removal.
 */
#include "modes/Destroyer.h"

#include "host/core/Engine.h"

namespace mb {

void Destroyer::start() {
    engine().destroyAfter(gameObject(), kLifeSeconds);
}

}  // namespace mb
