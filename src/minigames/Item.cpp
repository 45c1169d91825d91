/*
 * Moves an item across the canvas until it drifts out of range or is caught. Collect accepts the
 * first catch, and DestroyItem then plays the sound, adds to the matching slot of the item bar,
 * plays the burst and removes the object after a delay. The manager supplies the drift, the canvas
 * size, the slots and the list of item kinds, and completing a slot takes its kind off that list.
 */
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

Status Item::validate() const {
    if (!std::isfinite(speed)) return Error{"speed: must be a number of units per second"};
    // Zero is refused because fillSlot divides by this value.
    if (!(forCollectNeeds > 0) || !std::isfinite(forCollectNeeds))
        return Error{"forCollectNeeds: must be a number of collections above 0"};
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
    // Measures the position along the drift whatever its sign: with drift (0, -1) and y at -900 it
    // is 900, which is then held against the canvas height plus plusValue.
    const float along = direction.x * p.x + direction.y * p.y;
    const float bound = (direction.x != 0 ? size.x : size.y) + plusValue;
    if (along > bound) engine().destroy(gameObject());
}

void Item::DestroyItem() {
    MiniGamesManager* game = MiniGamesManager::instance.get();
    const int number = game ? game->miniGameIndex : -1;
    playCollectSound(number);
    if (game) fillSlot(*game);
    if (const Ref<ParticleEmitter>* burst = entryFor(particleEffect, number))
        if (ParticleEmitter* p = burst->get()) p->play();
    engine().destroyAfter(gameObject(), kRemovalSeconds);
}

void Item::playCollectSound(int number) {
    const SoundsList* sounds = entryFor(soundList, number);
    AudioChannel* channel = destroySound.get();
    // An empty list has to be caught here, before a random index is drawn from 0 up to its size.
    if (!sounds || sounds->audioClips.empty() || !channel) return;
    const int pick = engine().random().range(0, static_cast<int>(sounds->audioClips.size()));
    channel->clip = sounds->audioClips[static_cast<std::size_t>(pick)];
    channel->play();
}

void Item::fillSlot(MiniGamesManager& game) {
    const Transform* first = transform().firstChild();
    const UiImage* image = first ? first->gameObject().getComponent<UiImage>() : nullptr;
    if (!image) return;
    const std::optional<int> k = secondPieceNumber(image->sprite.name);
    const Ref<UiItem>* entry = k ? entryFor(game.itemsUi, *k) : nullptr;
    UiItem* slot = entry ? entry->get() : nullptr;
    if (!slot) return;
    // Single precision, as the fill amounts are: twelve steps of 1/12 fall just short of 1.
    for (const Ref<UiImage>& fill : slot->fillImgs)
        if (UiImage* f = fill.get()) f->setFillAmount(f->fillAmount() + 1.0f / forCollectNeeds);
    // The first fill image alone decides whether the slot is complete. With forCollectNeeds at 4
    // and an empty image, each catch adds 0.25 and the fourth reaches 1 exactly.
    const UiImage* completion = slot->fillImgs.empty() ? nullptr : slot->fillImgs[0].get();
    if (!completion || completion->fillAmount() < 1) return;
    if (GameObject* icon = slot->collectedIcon.get()) icon->setActive(true);
    auto& kinds = game.itemSprites;
    if (auto it = std::find(kinds.begin(), kinds.end(), image->sprite); it != kinds.end())
        kinds.erase(it);
}

void Item::Collect() {
    if (collected) return;
    // Set before the effects run, so that a repeated call adds nothing to the bar while the object
    // waits for removal.
    collected = true;
    DestroyItem();
}

void Item::dumpState(Data& state) const {
    state.set("plusValue", plusValue);
    state.set("collected", collected);
}

}  // namespace mb
