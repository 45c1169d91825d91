#pragma once

#include <vector>

#include "corner/CornerSettings.h"
#include "host/components/AudioChannel.h"
#include "host/components/UiImage.h"
#include "host/components/UiText.h"
#include "host/scene/Reflect.h"

namespace mb {

// The grown-ups' panel behind the corner's gate: the volume cap in steps with a test tone, the
// Lullabies sleep timer, analytics sharing on or off, and the texts on leaving the child lock and
// on what the app keeps and sends. Each control stores its setting at once (the engine writes the
// settings file after the frame); opening the panel reads them, repairing a damaged one. The
// corner's close button is the gear's.
class CornerPanel : public Component {
public:
    static void describe(ClassBuilder<CornerPanel>& c);

    Ref<UiText> volumeTxt;
    // Filled to the share of full scale the cap allows.
    Ref<UiImage> volumeBar;
    Ref<AudioChannel> testTone;
    // One per sleep timer choice, in the order off, 10, 20, 30 minutes.
    std::vector<Ref<UiImage>> sleepBtns;
    // On, then off.
    std::vector<Ref<UiImage>> sharingBtns;
    // 0: a choice not taken; 1: the choice taken.
    std::vector<Sprite> choiceSprites;

    // A step down or up; each plays the test tone at the new cap.
    void OnClickVolumeDown();
    void OnClickVolumeUp();
    void OnClickTestTone();
    void OnClickSleep(int minutes);
    void OnClickSharing(bool on);

    void onEnable() override;
    Status validate() const override;

private:
    CornerSettings stored();
    void changeVolume(int steps);
    void showVolume(int percent);
    void showSleep(int minutes);
    void showSharing(bool on);
};

}  // namespace mb
