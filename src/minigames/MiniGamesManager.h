#pragma once

#include <string>
#include <vector>

#include "host/components/Animator.h"
#include "host/components/Canvas.h"
#include "host/components/ParticleEmitter.h"
#include "host/scene/Reflect.h"
#include "minigames/MiniGameRules.h"
#include "minigames/UiItem.h"
#include "vocabulary/Roles.h"

namespace mb {

class DragableObject;

// The controller of a mini-game scene, from its start to the return to the menu: reads the
// mini-game number from the scene name, prepares the item bar, spawns one item per spawn delay
// (in real time), and once every slot is full destroys the items still on screen, plays the
// mini-game's celebration and returns to the menu with "win".
class MiniGamesManager : public Component, public ItemBar {
public:
    static void describe(ClassBuilder<MiniGamesManager>& c);

    static inline Ref<MiniGamesManager> instance;

    float waitSecondsToFinish = 0;  // scaled seconds of celebration
    Ref<DragableObject> dragableObj;
    std::vector<Ref<UiItem>> itemsUi;
    int miniGameIndex = -1;
    Ref<Transform> spawner;
    Ref<GameObject> ItemPrefab;
    std::vector<Sprite> itemSprites;  // the kinds still to be collected
    float spawnDelay = 1;             // real seconds between two spawns
    Ref<Canvas> canvas;
    Ref<Transform> canvasRect;
    float halfScreenWidth = 0;
    float halfScreenHeigth = 0;
    Ref<GameObject> catWithBallons;
    Ref<ParticleEmitter> bearZZZParticle;
    std::vector<Ref<Animator>> lastAnimators;  // by mini-game number

    // True when every slot's progress image is full; an empty bar is full.
    bool CheckFillStatus() const override;
    void OnJumpGiraff();

    // One item, as the spawn sequence makes it: a copy of the template under the spawner with a
    // random remaining kind, at a random place of the mini-game's spawn band. Nothing when the
    // template, the spawner or the remaining kinds are missing.
    GameObject* SpawnItem();

    const MiniGameRules& rules() const { return rulesFor(miniGameIndex); }

    void awake() override;
    void start() override;
    void onApplicationQuit() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    void SpawnItems();
    void ReturnLobby();
    Sequence SpawnSequence();
    Sequence EndingSequence();

    bool celebrating_ = false;
};

}  // namespace mb
