#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/components/AudioChannel.h"
#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/components/UiButton.h"
#include "host/scene/Reflect.h"
#include "vocabulary/Roles.h"

namespace mb {

// The main menu: a carousel of five category slots that turns one slot per press under the
// finger and glides to fixed places on release, the mini-games panel, and the menu's start-up
// duties (the carousel around the last opened category, the rating prompt when it is due, a due
// interstitial, the banner hidden soon after). A key turns the carousel one slot as a swipe does.
class UiManager : public Component, public QuietControls {
public:
    static void describe(ClassBuilder<UiManager>& c);

    // The menu of the current scene; every new menu takes the slot.
    static inline Ref<UiManager> instance;

    Ref<GameObject> parentalControl;
    // Local x of the category j places after the centred one, counting cyclically.
    std::vector<float> category_x_Values;
    // World x each sibling position glides to on release.
    std::vector<float> onScroll_category_x_Values;
    // The slots by stored index: Piano, Instruments, Sounds, mini-games, Lullabies.
    std::vector<Ref<Transform>> categoriesTransforms;
    Ref<AudioChannel> clickSound;
    Ref<Transform> spritedMenuParent;
    Ref<Transform> CategoriesObj;
    Ref<GameObject> miniGamesPanel;
    std::vector<Ref<UiButton>> categoryBtns;
    Ref<HitBox> scrollBoxCollider;
    Ref<Canvas> canvas;
    bool choosed = false;
    bool canNotScroll = false;
    bool canAction = true;
    float distanceSprites = 0;
    float plusValueForCheck = 0;

    void OnClickChangeScene(UiButton* btn);
    void OnClickCloseMiniGamesPanel();
    void OnChooseMiniGame(Transform* parent);

    // One slot on, as a swipe to the left does (direction 1) or to the right (-1), with the
    // glide and the pause before the next turn that a swipe's release starts.
    void TurnCarousel(int direction);

    bool miniGamesPanelOpen() const;
    bool IgnoresPress(const GameObject& target) const override;

    void awake() override;
    void start() override;
    void update() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    void OpenMiniGamesPanel();
    void SetUpCarouselByLastOpened();
    void CheckOnRateUsAppear();
    void SetUpScales();
    void ScrollTransformMenu();
    void turnOneSlot(bool towardsRight);
    void DoXMovesss();
    Vec3 pointerWorldPosition() const;
    Sequence WaitAction();
    Sequence OpenChoosedBool();
    Sequence HideBannerAfterStart();

    Vec3 firstPos;
    bool changeOnce = false;
    bool chooseOnce = false;
};

}  // namespace mb
