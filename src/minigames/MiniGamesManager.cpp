/*
 * Runs a mini-game scene from its opening to the return to the menu. Awake settles the mini-game
 * number and finds the canvas; start paints the bar, measures the canvas and sets off a chain of
 * spawn sequences. Each link spawns one item, waits, then looks at the bar and starts either the
 * next link or the ending. The bar's fill images are the shared state that decides when the chain
 * stops, and the rules table decides what differs between mini-games.
 */
#include "minigames/MiniGamesManager.h"

#include "flow/Fader.h"
#include "host/components/PointerTrigger.h"
#include "host/components/UiImage.h"
#include "host/core/Engine.h"
#include "host/ports/AdService.h"
#include "minigames/DragableObject.h"
#include "reporting/AdController.h"
#include "reporting/AnalyticsEvents.h"
#include "vocabulary/Instance.h"

namespace mb {

// The mini-game number, the canvas references and the half sizes are left out because awake and
// start work them out from the running scene.
void MiniGamesManager::describe(ClassBuilder<MiniGamesManager>& c) {
    c.field("waitSecondsToFinish", &MiniGamesManager::waitSecondsToFinish)
        .field("dragableObj", &MiniGamesManager::dragableObj)
        .field("itemsUi", &MiniGamesManager::itemsUi)
        .field("spawner", &MiniGamesManager::spawner)
        .field("ItemPrefab", &MiniGamesManager::ItemPrefab)
        .field("itemSprites", &MiniGamesManager::itemSprites)
        .field("spawnDelay", &MiniGamesManager::spawnDelay)
        .field("catWithBallons", &MiniGamesManager::catWithBallons)
        .field("bearZZZParticle", &MiniGamesManager::bearZZZParticle)
        .field("lastAnimators", &MiniGamesManager::lastAnimators)
        .op("OnJumpGiraff", &MiniGamesManager::OnJumpGiraff);
}

Status MiniGamesManager::validate() const {
    if (!(waitSecondsToFinish >= 0)) return Error{"waitSecondsToFinish: must be 0 or more seconds"};
    if (!(spawnDelay >= 0)) return Error{"spawnDelay: must be 0 or more seconds"};
    for (std::size_t k = 0; k < itemsUi.size(); ++k)
        if (!itemsUi[k]) return Error{"itemsUi: [" + std::to_string(k) + "] is empty"};
    // A caught item finds its slot by the number in its sprite's name.
    for (std::size_t i = 0; i < itemSprites.size(); ++i) {
        const std::string& name = itemSprites[i].name;
        const std::optional<int> slot = secondPieceNumber(name);
        const std::string where = "itemSprites: [" + std::to_string(i) + "] \"" + name + "\": ";
        if (!slot || *slot < 0 || static_cast<std::size_t>(*slot) >= itemsUi.size())
            return Error{where +
                         "the second \"_\"-separated piece must be a slot number from 0 to " +
                         std::to_string(static_cast<int>(itemsUi.size()) - 1)};
        // Start paints slot i with sprite i, while a caught item goes by the number in the name,
        // so the two must agree. With three slots, "pear_1" has to stand at index 1; a fourth
        // sprite has no slot of its own position and may carry any number from 0 to 2.
        if (i < itemsUi.size() && static_cast<std::size_t>(*slot) != i)
            return Error{where + "the sprite of slot " + std::to_string(i) +
                         " must carry the number " + std::to_string(i)};
    }
    return {};
}

void MiniGamesManager::awake() {
    registerAlways(instance, this);
    roles::itemBar = instance;
    const std::string& scene = engine().currentSceneName();
    // "MiniGame_3" gives 3. A number outside the rules table, such as 12, is kept without a
    // message, and rulesFor then answers with the neutral rules.
    if (const std::optional<int> number = secondPieceNumber(scene)) {
        miniGameIndex = *number;
    } else {
        // With -1 both rulesFor and entryFor fall back: neutral rules, and no closing animator.
        miniGameIndex = -1;
        engine().diagnostics().write("MiniGamesManager: the scene name \"" + scene +
                                     "\" carries no mini-game number; no mini-game's own rules "
                                     "apply");
    }
    if (GameObject* found = engine().find("Canvas")) {
        Canvas* c = found->getComponent<Canvas>();
        canvas = refTo(c);
        canvasRect = found->transform().ref();
    }
}

void MiniGamesManager::start() {
    if (AnalyticsEvents* analytics = AnalyticsEvents::instance.get()) analytics->StartLevel();
    // Position k stands for slot k only while the sprite list is still whole, so the slots are
    // painted before any item can be collected and its kind dropped.
    for (std::size_t k = 0; k < itemsUi.size() && k < itemSprites.size(); ++k) {
        UiItem* slot = itemsUi[k].get();
        if (!slot) continue;
        if (UiImage* gray = slot->grayImg.get()) gray->sprite = itemSprites[k];
        if (slot->fillImgs.size() > 1)
            if (UiImage* fill = slot->fillImgs[1].get()) fill->sprite = itemSprites[k];
    }
    // SpawnItem computes its band from these halves, so they are set before the first spawn. A
    // canvas 1920 wide gives 960.
    if (const Transform* rect = canvasRect.get()) {
        halfScreenWidth = rect->size().x * 0.5f;
        halfScreenHeigth = rect->size().y * 0.5f;
    }
    SpawnItems();
    // A mini-game opened straight from the command line may start before the ad controller has
    // created the banner; there is nothing to hide then.
    if (AdService* ads = engine().ads(); ads && ads->screen().bannerCreated)
        ads->hideBanner(AdController::bannerAdUnitId);
}

bool MiniGamesManager::CheckFillStatus() const {
    bool full = true;
    for (const Ref<UiItem>& ref : itemsUi) {
        const UiItem* slot = ref.get();
        // A slot that is missing or has no progress image is passed over, so it cannot hold back
        // the ending.
        if (!slot || slot->fillImgs.size() < 2) continue;
        const UiImage* progress = slot->fillImgs[1].get();
        if (progress && progress->fillAmount() < 1) full = false;
    }
    return full;
}

void MiniGamesManager::OnJumpGiraff() {
    if (DragableObject* hero = dragableObj.get()) hero->GiraffJump();
}

GameObject* MiniGamesManager::SpawnItem() {
    GameObject* prefab = ItemPrefab.get();
    Transform* parent = spawner.get();
    if (!prefab || !parent || itemSprites.empty()) return nullptr;
    GameObject& item = engine().instantiate(*prefab, parent, true);
    item.transform().setLocalScale(prefab->transform().localScale());

    // Used directly as an index, so the upper bound must be exclusive: three remaining kinds give
    // 0, 1 or 2.
    const int r = engine().random().range(0, static_cast<int>(itemSprites.size()));
    Transform* first = item.transform().firstChild();
    if (first)
        if (UiImage* image = first->gameObject().getComponent<UiImage>())
            image->sprite = itemSprites[static_cast<std::size_t>(r)];
    // The copy brings the template's tap trigger along; outside the tapping mini-games it is
    // removed so that a tap cannot collect the item.
    if (first && !rules().tapCollects)
        if (PointerTrigger* taps = first->gameObject().getComponent<PointerTrigger>())
            engine().destroy(*taps);

    const SpawnBand& band = rules().spawn;
    const float half = band.axis == SpawnBand::Axis::X ? halfScreenWidth : halfScreenHeigth;
    // The two margins apply to opposite ends. In mini-game 2, with a half height of 540 and
    // margins 300 and 200, the offset runs from -240 to 340.
    const float offset =
        band.axis == SpawnBand::Axis::None
            ? 0.0f
            : engine().random().range(-(half - band.lowMargin), half - band.highMargin);
    item.transform().setLocalPosition(band.axis == SpawnBand::Axis::X   ? Vec3{offset, 0, 0}
                                      : band.axis == SpawnBand::Axis::Y ? Vec3{0, offset, 0}
                                                                        : Vec3{0, 0, 0});
    return &item;
}

void MiniGamesManager::SpawnItems() {
    startSequence(SpawnSequence());
}

// One link of the chain. It starts exactly one successor, another link or the ending, so the chain
// never branches and the ending is started once. A spawn that yields nothing does not break it:
// the wait and the check still follow.
Sequence MiniGamesManager::SpawnSequence() {
    SpawnItem();
    co_await WaitForSecondsRealtime{spawnDelay};
    // Only here is the bar looked at: the ending waits for the end of the delay in which the
    // last slot filled, and no item comes after it.
    if (CheckFillStatus())
        ReturnLobby();
    else
        SpawnItems();
}

void MiniGamesManager::ReturnLobby() {
    startSequence(EndingSequence());
}

Sequence MiniGamesManager::EndingSequence() {
    celebrating_ = true;
    if (Transform* parent = spawner.get())
        for (const auto& child : parent->children()) engine().destroy(*child);
    const MiniGameRules& r = rules();
    if (r.showsCatWithBalloons)
        if (GameObject* cat = catWithBallons.get()) cat->setActive(true);
    if (r.playsBearParticle)
        if (ParticleEmitter* zzz = bearZZZParticle.get()) zzz->play();
    // The closing animator is switched on only now; a mini-game without an entry in the list goes
    // on without one.
    if (const Ref<Animator>* entry = entryFor(lastAnimators, miniGameIndex))
        if (Animator* last = entry->get()) last->setEnabled(true);
    if (DragableObject* hero = dragableObj.get()) {
        if (r.endingMove == EndingMove::ClimbUp) hero->ClimpUpStartUp();
        if (r.endingMove == EndingMove::ReturnFlight) hero->ShipBolos();
    }
    // This wait runs in scaled time, unlike the spawn delay, and holds the return back while the
    // celebration plays.
    co_await WaitForSeconds{waitSecondsToFinish};
    if (Fader* fader = Fader::instance.get()) fader->OnClickReturnMainScene("win");
}

void MiniGamesManager::onApplicationQuit() {
    if (AnalyticsEvents* analytics = AnalyticsEvents::instance.get()) analytics->EndLevel("leave");
}

void MiniGamesManager::dumpState(Data& state) const {
    state.set("miniGameIndex", miniGameIndex);
    state.set("halfScreenWidth", halfScreenWidth);
    state.set("halfScreenHeigth", halfScreenHeigth);
    // Worked out afresh at each dump, so it can be true while "celebrating" is still false: the
    // last slot has filled but the spawn delay has not yet run out.
    state.set("full", CheckFillStatus());
    state.set("celebrating", celebrating_);
    state.set("itemSprites", dumpField(itemSprites));
    state.set("items", spawner ? spawner->childCount() : 0);
}

}  // namespace mb
