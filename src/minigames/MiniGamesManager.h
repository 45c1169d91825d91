#pragma once

#include <vector>

#include "game/Roles.h"
#include "host/scene/Reflect.h"
#include "minigames/UiItem.h"

namespace mb {

// The controller of a mini-game scene. So far it answers whether the item bar is full; spawning
// and the ending come with the mini-games.
class MiniGamesManager : public Component, public ItemBar {
public:
    static void describe(ClassBuilder<MiniGamesManager>& c);

    static inline Ref<MiniGamesManager> instance;

    std::vector<Ref<UiItem>> itemsUi;

    // True when every slot's progress image is full; an empty bar is full.
    bool CheckFillStatus() const override;

    void awake() override;
};

}  // namespace mb
