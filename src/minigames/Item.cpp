#include "minigames/Item.h"

#include <algorithm>
#include <cmath>

#include "host/components/UiImage.h"
#include "host/core/Engine.h"
#include "minigames/MiniGamesManager.h"

namespace mb {

void Item::describe(ClassBuilder<Item>& c) {
    c.field("particleEffect", &Item::particleEffect)
        .field("soundList", &Item::soundList)
        .field("destroySound", &Item::destroySound)
        .field("speed", &Item::speed)
        .field("forCollectNeeds", &Item::forCollectNeeds)
        .op("DestroyItem", &Item::DestroyItem)
        .op("Collect", &Item::Collect);
}

std::string Item::validate() const {
    if (!std::isfinite(speed)) return "speed: must be a number of units per second";
    if (!(forCollectNeeds > 0) || !std::isfinite(forCollectNeeds))
        return "forCollectNeeds: must be a number of collections above 0";
    return {};
}

void Item::update() {
    const MiniGamesManager* game = MiniGamesManager::instance.get();
    if (!game) return;
    const Vec3 direction = game->rules().drift;
    if (direction == Vec3{}) return;
    const float step = static_cast<float>(engine().time().deltaTime) * speed;
    transform().translateOwnAxes(direction * step);

    // The bound lies past the full canvas size (not the half used for spawning) along the
    // direction of drift.
    const Vec2 size = game->canvasRect ? game->canvasRect->size() : Vec2{};
    const Vec3 p = transform().localPosition();
    const float along = direction.x * p.x + direction.y * p.y;
    const float bound = (direction.x != 0 ? size.x : size.y) + plusValue;
    if (along > bound) engine().destroy(gameObject());
}

void Item::DestroyItem() {
    MiniGamesManager* game = MiniGamesManager::instance.get();
    const int number = game ? game->miniGameIndex : -1;
    const bool numbered = number >= 0;
    const auto at = static_cast<std::size_t>(number);

    if (numbered && at < soundList.size())
        if (AudioChannel* channel = destroySound.get()) {
            const std::vector<AudioClip>& clips = soundList[at].audioClips;
            if (!clips.empty()) {
                const int pick = engine().random().range(0, static_cast<int>(clips.size()));
                channel->clip = clips[static_cast<std::size_t>(pick)];
                channel->play();
            }
        }

    const Transform* first = transform().firstChild();
    const UiImage* image = first ? first->gameObject().getComponent<UiImage>() : nullptr;
    const std::optional<int> slotNumber =
        image ? secondPieceNumber(image->sprite.name) : std::nullopt;
    UiItem* slot = nullptr;
    if (game && slotNumber && *slotNumber >= 0 &&
        static_cast<std::size_t>(*slotNumber) < game->itemsUi.size())
        slot = game->itemsUi[static_cast<std::size_t>(*slotNumber)].get();
    if (slot) {
        // Single precision, as the fill amounts are: twelve steps of 1/12 fall just short of 1.
        for (const Ref<UiImage>& fill : slot->fillImgs)
            if (UiImage* f = fill.get()) f->setFillAmount(f->fillAmount() + 1.0f / forCollectNeeds);
        const UiImage* first0 = slot->fillImgs.empty() ? nullptr : slot->fillImgs[0].get();
        if (first0 && first0->fillAmount() >= 1) {
            if (GameObject* icon = slot->collectedIcon.get()) icon->setActive(true);
            auto& kinds = game->itemSprites;
            if (auto it = std::find(kinds.begin(), kinds.end(), image->sprite); it != kinds.end())
                kinds.erase(it);
        }
    }

    if (numbered && at < particleEffect.size())
        if (ParticleEmitter* burst = particleEffect[at].get()) burst->play();
    engine().destroyAfter(gameObject(), kRemovalSeconds);
}

void Item::Collect() {
    if (collected) return;
    collected = true;
    DestroyItem();
}

void Item::dumpState(Data& state) const {
    state.set("plusValue", plusValue);
    state.set("collected", collected);
}

}  // namespace mb
