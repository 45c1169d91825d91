#include "modes/GameManager.h"

#include "game/Instance.h"
#include "host/core/Engine.h"

namespace mb {

void GameManager::describe(ClassBuilder<GameManager>& c) {
    c.field("clickSound", &GameManager::clickSound);
}

void GameManager::awake() {
    if (registerIfEmpty(instance, this)) {
        roles::returnClick = instance;
        return;
    }
    engine().destroy(gameObject());
}

void GameManager::PlayReturnClick() {
    if (AudioChannel* click = clickSound.get()) click->play();
}

}  // namespace mb
