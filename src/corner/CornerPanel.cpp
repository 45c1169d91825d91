/*
 * Shows the stored volume cap, sleep time and sharing choice, and writes the buttons' changes back
 * to the settings. Each change is set through a CornerSettings made for that call, then read back,
 * and the value read is what appears, so the display follows the store and not the request. The
 * panel keeps no copy of its own, and onEnable reads everything anew.
 */
#include "corner/CornerPanel.h"

#include <cstddef>

#include "host/core/Engine.h"

namespace mb {

namespace {

// Index 0 holds the look of a choice not taken, index 1 that of the one taken; a list too short
// gives an empty Sprite, not a read past its end.
Sprite look(const std::vector<Sprite>& looks, bool chosen) {
    const std::size_t index = chosen ? 1 : 0;
    return index < looks.size() ? looks[index] : Sprite{};
}

}  // namespace

void CornerPanel::describe(ClassBuilder<CornerPanel>& c) {
    c.field("volumeTxt", &CornerPanel::volumeTxt)
        .field("volumeBar", &CornerPanel::volumeBar)
        .field("testTone", &CornerPanel::testTone)
        .field("sleepBtns", &CornerPanel::sleepBtns)
        .field("sharingBtns", &CornerPanel::sharingBtns)
        .field("choiceSprites", &CornerPanel::choiceSprites)
        .op("OnClickVolumeDown", &CornerPanel::OnClickVolumeDown)
        .op("OnClickVolumeUp", &CornerPanel::OnClickVolumeUp)
        .op("OnClickTestTone", &CornerPanel::OnClickTestTone)
        .op("OnClickSleep", &CornerPanel::OnClickSleep)
        .op("OnClickSharing", &CornerPanel::OnClickSharing);
}

Status CornerPanel::validate() const {
    if (!volumeTxt || !testTone) return Error{"volumeTxt and testTone are needed"};
    // Buttons are matched to kSleepChoices by position, so a new choice there needs a new button
    // in the scene.
    if (sleepBtns.size() != CornerSettings::kSleepChoices.size())
        return Error{"sleepBtns: expected one button per choice (off, 10, 20, 30 minutes)"};
    if (sharingBtns.size() != 2) return Error{"sharingBtns: expected the on and off buttons"};
    if (choiceSprites.size() < 2)
        return Error{"choiceSprites: needs the look of a choice not taken and of the one taken"};
    return {};
}

CornerSettings CornerPanel::stored() {
    return CornerSettings(engine().settings(), engine().diagnostics());
}

void CornerPanel::onEnable() {
    CornerSettings settings = stored();
    showVolume(settings.volumeCapPercent());
    showSleep(settings.sleepMinutes());
    showSharing(settings.analyticsSharing());
}

void CornerPanel::changeVolume(int steps) {
    CornerSettings settings = stored();
    // One press moves the cap by one kVolumeStep, down when steps is -1.
    settings.setVolumeCapPercent(settings.volumeCapPercent() + steps * CornerSettings::kVolumeStep);
    showVolume(settings.volumeCapPercent());
    // Comes after the new cap is stored, so that the tone is heard at the new loudness.
    OnClickTestTone();
}

void CornerPanel::OnClickVolumeDown() {
    changeVolume(-1);
}

void CornerPanel::OnClickVolumeUp() {
    changeVolume(1);
}

void CornerPanel::OnClickTestTone() {
    // Played from its start at every press; the mixer applies the cap stored by now.
    if (AudioChannel* tone = testTone.get()) tone->play();
}

void CornerPanel::OnClickSleep(int minutes) {
    CornerSettings settings = stored();
    settings.setSleepMinutes(minutes);
    showSleep(settings.sleepMinutes());
}

void CornerPanel::OnClickSharing(bool on) {
    CornerSettings settings = stored();
    settings.setAnalyticsSharing(on);
    showSharing(settings.analyticsSharing());
}

void CornerPanel::showVolume(int percent) {
    if (UiText* text = volumeTxt.get()) text->text = std::to_string(percent) + " %";
    // The bar is full at kLoudestVolume, whatever that percentage is; without the casts, integer
    // division would give 0 for every value below it.
    if (UiImage* bar = volumeBar.get())
        bar->setFillAmount(static_cast<float>(percent) /
                           static_cast<float>(CornerSettings::kLoudestVolume));
}

void CornerPanel::showSleep(int minutes) {
    const auto& choices = CornerSettings::kSleepChoices;
    // Minutes that match no choice leave every button with the look of one not taken.
    for (std::size_t i = 0; i < sleepBtns.size() && i < choices.size(); ++i)
        if (UiImage* image = sleepBtns[i].get())
            image->sprite = look(choiceSprites, choices[i] == minutes);
}

void CornerPanel::showSharing(bool on) {
    // Button 0 means on and button 1 off: when on is false, i = 1 gives false == false, so the
    // second button looks taken.
    for (std::size_t i = 0; i < sharingBtns.size(); ++i)
        if (UiImage* image = sharingBtns[i].get())
            image->sprite = look(choiceSprites, (i == 0) == on);
}

}  // namespace mb
