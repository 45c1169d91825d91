#include "minigames/MiniGamesManager.h"

#include "game/Instance.h"

namespace mb {

void MiniGamesManager::describe(ClassBuilder<MiniGamesManager>& c) {
    c.field("itemsUi", &MiniGamesManager::itemsUi);
}

void MiniGamesManager::awake() {
    registerAlways(instance, this);
    roles::itemBar = instance;
}

bool MiniGamesManager::CheckFillStatus() const {
    bool full = true;
    for (const Ref<UiItem>& slot : itemsUi) {
        const UiItem* item = slot.get();
        if (!item || item->fillImgs.size() < 2) continue;
        const UiImage* progress = item->fillImgs[1].get();
        if (progress && progress->fillAmount() < 1) full = false;
    }
    return full;
}

}  // namespace mb
