#pragma once

#include "game/Roles.h"
#include "host/components/AudioChannel.h"
#include "host/scene/Reflect.h"

namespace mb {

// The mode player of a category scene. So far it carries the scene's shared click channel, which
// the return to the menu plays; modes, sounds and dances come with the category scenes.
class GameManager : public Component, public ReturnClick {
public:
    static void describe(ClassBuilder<GameManager>& c);

    static inline Ref<GameManager> instance;

    Ref<AudioChannel> clickSound;

    void PlayReturnClick() override;
    void awake() override;
};

}  // namespace mb
