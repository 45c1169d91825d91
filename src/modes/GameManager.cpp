#include "modes/GameManager.h"

#include "app/Instance.h"
#include "host/Engine.h"

namespace mb {

void GameManager::describe(ClassBuilder<GameManager>& c) {
    c.field("clickSound", &GameManager::clickSound);
}

void GameManager::awake() {
    if (registerIfEmpty(instance, this)) return;
    engine().destroy(gameObject());
}

}  // namespace mb
