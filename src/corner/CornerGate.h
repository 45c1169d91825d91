#pragma once

#include <string>

#include "corner/CornerGear.h"
#include "host/components/UiText.h"
#include "host/scene/Reflect.h"

namespace mb {

// The corner's gate: the sum of two two-digit numbers ("37 + 48 = ?"), typed on a number pad
// (digits, erase, OK) and checked on OK. The right sum opens the corner's panel; a wrong one, or
// the close button, closes the corner, so that every new try starts with the gear's hold again.
// Each opening asks a new question, drawn from the engine's random numbers. Taps at random on the
// gate's buttons pass about one try in three thousand (a test measures it over 10,000 tries);
// the rating gate's four answer buttons pass about one prompt in five.
class CornerGate : public Component {
public:
    static void describe(ClassBuilder<CornerGate>& c);

    Ref<CornerGear> gear;
    Ref<UiText> questionTxt;
    Ref<UiText> entryTxt;
    // Digits beyond this many are not taken: no sum has more.
    int maxDigits = 3;

    void OnClickDigit(int digit);
    void OnClickErase();
    void OnClickOk();

    int sum() const { return firstNum + secondNum; }
    const std::string& entry() const { return entry_; }

    void onEnable() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    void showEntry();

    int firstNum = 0;
    int secondNum = 0;
    std::string entry_;
};

}  // namespace mb
