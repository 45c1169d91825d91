#pragma once

#include <vector>

#include "host/components/SpriteRenderer.h"
#include "host/components/UiButton.h"
#include "host/components/UiImage.h"
#include "host/scene/Reflect.h"
#include "modes/SpritesForSounds.h"

namespace mb {

// The mode canvas of a category scene: one button per mode. A tap on a mode button switches the
// scene to that mode behind a 0.7-second lock: the button shows as active, every sound channel
// stops, only the chosen mode's objects stay shown, and the scene's own steps follow. When the
// scene opens it reports the level start, hides the banner and, in the Lullabies scene, shows its
// four figures one after another.
class CanvasManager : public Component {
public:
    static void describe(ClassBuilder<CanvasManager>& c);

    static inline Ref<CanvasManager> instance;

    static constexpr float kSwitchLockSeconds = 0.7f;
    static constexpr float kFigureSeconds = 1.1f;
    static constexpr int kFigures = 4;

    std::vector<Ref<UiImage>> chooseButtonImgs;
    std::vector<Sprite> chooseButtonActiveSprites;
    std::vector<Sprite> chooseButtonInActiveSprites;
    std::vector<Ref<UiImage>> soundImgs;
    std::vector<SpritesForSounds> spritesForSounds;
    std::vector<Ref<GameObject>> ragacAnims;
    std::vector<Ref<SpriteRenderer>> ragacAnimsImg;
    std::vector<Sprite> ragacAnimsSprites;

    void OnClickChangeMode(UiButton* btn);
    void SetUpActiveBtns(int activeIndex);

    void awake() override;
    void start() override;
    void dumpState(Data& state) const override;

private:
    Sequence ActiveGmChange();
    Sequence AppearRagacAnims();

    bool gmChanged = false;
};

}  // namespace mb
