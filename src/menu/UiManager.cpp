/*
 * Runs the carousel from the sibling order of its slots: the children stand from left to right,
 * position 2 is the centre, and scaling, turning and gliding all go by that order rather than by
 * stored index. A drag passes through update to at most one turn per press, then to a glide and a
 * short pause. canAction closes that path during the pause, and canNotScroll closes it while the
 * mini-games panel is open. A tapped category is stored as the last opened index, which start uses
 * to centre the carousel.
 */
#include "menu/UiManager.h"

#include "flow/Fader.h"
#include "flow/Player.h"
#include "host/base/NumberText.h"
#include "host/components/ScreenView.h"
#include "host/core/Engine.h"
#include "host/ports/AdService.h"
#include "reporting/AdController.h"
#include "vocabulary/Instance.h"
#include "vocabulary/PromptPanel.h"
#include "vocabulary/SceneCatalogue.h"
#include "vocabulary/StoredSettings.h"

namespace mb {

namespace {

constexpr int kCentre = 2;  // sibling position of the centre slot
// The two scales must stay on either side of kTappableScale: a side slot rests at 0.5 and takes no
// tap, while one growing to 0.85 passes 0.61 about a third of the way.
constexpr float kCentreScale = 0.85f;
constexpr float kSideScale = 0.5f;
constexpr float kScaleSeconds = 0.3f;
// Only a slot drawn larger than this takes a tap: the centre one, or one growing into the centre.
constexpr float kTappableScale = 0.61f;
constexpr float kSnapSeconds = 0.2f;
constexpr float kReArmSeconds = 0.3f;
constexpr float kChoiceSeconds = 1.3f;
constexpr float kBannerDelaySeconds = 2.0f;
constexpr int kPanelSortingOrder = 102;
constexpr float kPanelOpenY = -10;
constexpr float kPanelSlideSeconds = 1;
constexpr double kPromptHours = 24;

}  // namespace

void UiManager::describe(ClassBuilder<UiManager>& c) {
    c.field("parentalControl", &UiManager::parentalControl)
        .field("category_x_Values", &UiManager::category_x_Values)
        .field("onScroll_category_x_Values", &UiManager::onScroll_category_x_Values)
        .field("categoriesTransforms", &UiManager::categoriesTransforms)
        .field("clickSound", &UiManager::clickSound)
        .field("spritedMenuParent", &UiManager::spritedMenuParent)
        .field("CategoriesObj", &UiManager::CategoriesObj)
        .field("miniGamesPanel", &UiManager::miniGamesPanel)
        .field("categoryBtns", &UiManager::categoryBtns)
        .field("scrollBoxCollider", &UiManager::scrollBoxCollider)
        .field("canvas", &UiManager::canvas)
        .field("distanceSprites", &UiManager::distanceSprites)
        .field("plusValueForCheck", &UiManager::plusValueForCheck)
        .op("OnClickChangeScene", &UiManager::OnClickChangeScene)
        .op("OnClickCloseMiniGamesPanel", &UiManager::OnClickCloseMiniGamesPanel)
        .op("OnChooseMiniGame", &UiManager::OnChooseMiniGame)
        .op("TurnCarousel", &UiManager::TurnCarousel);
}

// Guards what the other methods assume without checking: SetUpCarouselByLastOpened reads
// category_x_Values once for each slot, and the centre is found by sibling position alone.
Status UiManager::validate() const {
    Transform* parent = spritedMenuParent.get();
    if (!parent) return Error{"spritedMenuParent: the parent of the slots is needed"};
    if (!CategoriesObj) return Error{"CategoriesObj: the drag layer is needed"};
    const std::size_t slots = categoriesTransforms.size();
    if (slots != settings::kCategoryCount)
        return Error{"categoriesTransforms: expected the " +
                     std::to_string(settings::kCategoryCount) +
                     " slots in stored-index order, got " + std::to_string(slots)};
    for (std::size_t i = 0; i < slots; ++i) {
        const Transform* slot = categoriesTransforms[i].get();
        if (!slot || slot->parent() != parent)
            return Error{"categoriesTransforms: [" + std::to_string(i) +
                         "]: every slot must be a child of spritedMenuParent"};
    }
    if (static_cast<std::size_t>(parent->childCount()) != slots)
        return Error{
            "spritedMenuParent: its children must be exactly the slots of categoriesTransforms"};
    if (category_x_Values.size() != slots || onScroll_category_x_Values.size() != slots)
        return Error{"category_x_Values and onScroll_category_x_Values need one entry per slot"};
    return {};
}

void UiManager::awake() {
    registerAlways(instance, this);
    roles::quietControls = instance;
}

void UiManager::start() {
    // The waits in this class follow the time scale; at 0, WaitAction would not end and the
    // carousel would stay locked after one release.
    engine().setTimeScale(1);
    // Back from a mini-game: the menu reopens on the mini-games panel, without a click.
    if (engine().settings().getInt(settings::kMiniGamesPanel, 0) == 1) OpenMiniGamesPanel();
    // Does not disturb a panel just opened: that slides the parent in y, while this sets the
    // slots' local x and keeps their y.
    SetUpCarouselByLastOpened();
    CheckOnRateUsAppear();
    // Without the ad controller there is nothing to ask for and no banner to hide.
    AdController* ads = AdController::instance.get();
    if (!ads) return;
    // The controller decides whether an interstitial is actually shown.
    if (ads->timerValue <= 0) ads->ShowInterstitial();
    startSequence(HideBannerAfterStart());
}

Sequence UiManager::HideBannerAfterStart() {
    co_await WaitForEndOfFrame{};
    co_await WaitForSeconds{kBannerDelaySeconds};
    if (AdService* ads = engine().ads()) ads->hideBanner(AdController::bannerAdUnitId);
}

// Places the slots at once, without tweens, so that the last opened category is centred and the
// others follow it cyclically. With 3 stored and five slots, slots 3, 4 and 0 take sibling
// positions 2, 3 and 4, then slots 1 and 2 take 0 and 1, which gives the order 1, 2, 3, 4, 0.
void UiManager::SetUpCarouselByLastOpened() {
    const int count = static_cast<int>(categoriesTransforms.size());
    int last = engine().settings().getInt(settings::kLastOpenedIndex, settings::kPianoIndex);
    // A settings file edited by hand or damaged opens the carousel on Piano.
    if (last < 0 || last >= count) last = settings::kPianoIndex;
    int sibling = kCentre;
    for (int j = 0; j < count; ++j) {
        Transform* slot = categoriesTransforms[static_cast<std::size_t>((last + j) % count)].get();
        if (!slot) continue;
        const Vec3 at = slot->localPosition();
        // Indexed by distance from the centred slot, not by sibling position: with five slots,
        // entries 3 and 4 are the places to the left of the centre.
        slot->setLocalPosition({category_x_Values[static_cast<std::size_t>(j)], at.y, 0});
        slot->setSiblingIndex(sibling);
        sibling = sibling + 1 == count ? 0 : sibling + 1;
    }
}

void UiManager::CheckOnRateUsAppear() {
    Log& log = engine().log();
    const Player* player = Player::instance.get();
    if (!player) {
        log.write("Save system not initialized!");
        return;
    }
    const double hours = DateTime::hoursBetween(player->savedData, engine().now());
    // Exactly 24 hours still counts as too soon. Nothing here changes savedData, so showing the
    // prompt does not by itself start a new wait.
    if (hours <= kPromptHours) {
        log.write("Hours from last appear of Rate Us panel: " + decimalText(hours));
        return;
    }
    log.write("Showing rate us panel");
    GameObject* panel = parentalControl.get();
    if (!panel) return;
    // Shown first, then told what it leads to.
    panel->setActive(true);
    if (PromptPanel* prompt = panel->getComponent<PromptPanel>()) prompt->setPanelType("rateus");
}

void UiManager::update() {
    // Ahead of the check below, so that slots go on growing and shrinking during the pause after a
    // turn and behind the open panel.
    SetUpScales();
    if (canNotScroll || !canAction) return;
    const Input& input = engine().input();
    const bool oneFinger = input.touchCount() <= 1;
    if (input.pointerPressed() && oneFinger) {
        firstPos = pointerWorldPosition();
        changeOnce = false;
    }
    if (input.pointerHeld() && oneFinger) ScrollTransformMenu();
    if (input.pointerReleased()) {
        DoXMovesss();
        canAction = false;
        startSequence(WaitAction());
        return;
    }
    // While two fingers are down the drag is suspended and the slots glide to their places;
    // canAction stays set, so this adds no pause.
    if (input.touchCount() >= 2) DoXMovesss();
}

Vec3 UiManager::pointerWorldPosition() const {
    const Vec2 p = engine().input().pointerPosition();
    return ScreenView(engine()).toWorld({p.x, p.y, 0});
}

void UiManager::SetUpScales() {
    Transform* parent = spritedMenuParent.get();
    if (!parent) return;
    // Earlier tweens keep running: each frame adds one more per slot.
    for (int i = 0; i < parent->childCount(); ++i)
        engine().tweens().scale(*parent->child(i), i == kCentre ? kCentreScale : kSideScale,
                                kScaleSeconds);
}

// Shifts the whole row with the drag layer for as long as the finger is down, and turns it once
// when the finger has gone further than plusValueForCheck from the press. With a press at x 1 and
// a threshold of 0.5, x 1.6 turns to the right, 0.4 to the left, and exactly 1.5 does nothing yet.
void UiManager::ScrollTransformMenu() {
    Transform* parent = spritedMenuParent.get();
    const Transform* layer = CategoriesObj.get();
    if (!parent || !layer || parent->childCount() == 0) return;
    parent->setPosition({layer->position().x, parent->position().y, 0});
    if (changeOnce) return;  // one turn per press
    const float x = pointerWorldPosition().x;
    if (x > firstPos.x + plusValueForCheck)
        turnOneSlot(true);
    else if (x < firstPos.x - plusValueForCheck)
        turnOneSlot(false);
    else
        return;
    firstPos = pointerWorldPosition();
    changeOnce = true;
}

// Moves one end slot round to the other end and leaves the rest where they are; the centre changes
// because the sibling positions shift. Turning A B C D E to the right gives E A B C D, so B
// replaces C at position 2.
void UiManager::turnOneSlot(bool towardsRight) {
    Transform* parent = spritedMenuParent.get();
    if (!parent || parent->childCount() == 0) return;
    Transform* first = parent->firstChild();
    Transform* last = parent->lastChild();
    if (towardsRight) {
        // The finger went right: the slot left of the centre comes to the centre.
        const Vec3 at = first->localPosition();
        last->setLocalPosition({at.x - distanceSprites, at.y, at.z});
        last->setAsFirstSibling();
    } else {
        const Vec3 at = last->localPosition();
        first->setLocalPosition({at.x + distanceSprites, at.y, at.z});
        first->setAsLastSibling();
    }
}

void UiManager::TurnCarousel(int direction) {
    // A finger on the screen has the carousel; so do the panel and the pause after a turn.
    if (canNotScroll || !canAction || engine().input().pointerHeld() || direction == 0) return;
    Transform* parent = spritedMenuParent.get();
    const Transform* layer = CategoriesObj.get();
    if (!parent || !layer || parent->childCount() == 0) return;
    parent->setPosition({layer->position().x, parent->position().y, 0});
    turnOneSlot(direction < 0);
    // No release follows a turn made this way, so the glide and the pause are started here, in the
    // order update uses.
    DoXMovesss();
    canAction = false;
    startSequence(WaitAction());
}

// Reads the targets by sibling position, so a turn has to be finished before this is called. A
// child beyond the list of places is left where it is.
void UiManager::DoXMovesss() {
    Transform* parent = spritedMenuParent.get();
    if (!parent) return;
    const int places = static_cast<int>(onScroll_category_x_Values.size());
    for (int i = 0; i < parent->childCount() && i < places; ++i)
        engine().tweens().moveX(*parent->child(i),
                                onScroll_category_x_Values[static_cast<std::size_t>(i)],
                                kSnapSeconds);
}

// Whatever clears canAction must start this too; otherwise neither drags nor calls to TurnCarousel
// would be accepted again.
Sequence UiManager::WaitAction() {
    co_await WaitForSeconds{kReArmSeconds};
    canAction = true;
}

Sequence UiManager::OpenChoosedBool() {
    co_await WaitForSeconds{kChoiceSeconds};
    choosed = false;
}

// A slot's button acts only while its slot is grown towards the centre; the side slots ignore taps.
static bool slotTappable(const UiButton& btn) {
    const Transform* holder = btn.transform().parent();
    const Transform* slot = holder ? holder->parent() : nullptr;
    return slot && slot->localScale().x > kTappableScale;
}

// Uses the same test as OnClickChangeScene, so a press on a category button ignored here would do
// nothing there either. Objects that are not in categoryBtns are not ignored.
bool UiManager::IgnoresPress(const GameObject& target) const {
    for (const Ref<UiButton>& ref : categoryBtns)
        if (const UiButton* btn = ref.get(); btn && &btn->gameObject() == &target)
            return !slotTappable(*btn);
    return false;
}

void UiManager::OnClickChangeScene(UiButton* btn) {
    if (!btn || choosed) return;
    // Checked before choosed is set, so a tap on a side slot does not block a tap on the centre
    // one.
    if (!slotTappable(*btn)) return;
    const std::string name = scenes::sceneOfButton(btn->gameObject().name());
    choosed = true;
    startSequence(OpenChoosedBool());
    if (AudioChannel* click = clickSound.get()) click->play();
    if (scenes::isMiniGamesButton(name)) {
        OpenMiniGamesPanel();
    } else if (Fader* fader = Fader::instance.get()) {
        fader->ChangeScene(name);
    }
    if (const auto index = settings::categoryIndexOf(scenes::lowerCase(name)))
        engine().settings().setInt(settings::kLastOpenedIndex, *index);
}

void UiManager::OpenMiniGamesPanel() {
    if (Canvas* c = canvas.get()) c->sortingOrder = kPanelSortingOrder;
    canNotScroll = true;
    if (HitBox* box = scrollBoxCollider.get()) box->setEnabled(false);
    if (GameObject* panel = miniGamesPanel.get()) panel->setActive(true);
    if (Transform* parent = spritedMenuParent.get())
        engine().tweens().moveY(*parent, kPanelOpenY, kPanelSlideSeconds);
}

// Clears choosed at once rather than leaving it to OpenChoosedBool, so a category can be tapped as
// soon as the panel closes.
void UiManager::OnClickCloseMiniGamesPanel() {
    choosed = false;
    canNotScroll = false;
    if (HitBox* box = scrollBoxCollider.get()) box->setEnabled(true);
    if (GameObject* panel = miniGamesPanel.get()) panel->setActive(false);
    // The canvas keeps its raised sorting order.
    if (Transform* parent = spritedMenuParent.get())
        engine().tweens().moveY(*parent, 0, kPanelSlideSeconds);
}

bool UiManager::miniGamesPanelOpen() const {
    const GameObject* panel = miniGamesPanel.get();
    return panel && panel->activeSelf();
}

void UiManager::OnChooseMiniGame(Transform* parent) {
    // A name that is not a number chooses nothing and leaves later choices possible.
    const std::optional<int> number =
        parent ? scenes::miniGameNumber(parent->gameObject().name()) : std::nullopt;
    if (!number || chooseOnce) return;
    chooseOnce = true;
    // Comes before ChangeScene, so that any tween the change starts is not stopped along with the
    // menu's own.
    engine().tweens().killAll();
    if (AudioChannel* click = clickSound.get()) click->play();
    engine().settings().setInt(settings::kLastOpenedIndex, settings::kMiniGamesIndex);
    choosed = true;
    if (Fader* fader = Fader::instance.get()) fader->ChangeScene(scenes::miniGame(*number));
}

void UiManager::dumpState(Data& state) const {
    state.set("registered", instance.get() == this);
    state.set("choosed", choosed);
    state.set("canNotScroll", canNotScroll);
    state.set("canAction", canAction);
    state.set("changeOnce", changeOnce);
    state.set("chooseOnce", chooseOnce);
    // Names in sibling order, left to right, so the third is the centred category.
    Data order = Data::Array{};
    if (const Transform* parent = spritedMenuParent.get())
        for (const auto& slot : parent->children()) order.asArray().push_back(slot->name());
    state.set("slotOrder", order);
}

}  // namespace mb
