/*
 * Asks for the sum of two random addends, gathers the answer as text one digit at a time and hands
 * the verdict to the gear, which shows the panel or closes the corner. The question is drawn in
 * onEnable, so a new round starts whenever the component is enabled. The typed text is the only
 * state the buttons change, and showEntry follows each change to keep the screen in step.
 */
#include "corner/CornerGate.h"

#include "host/core/Engine.h"

namespace mb {

namespace {

constexpr int kAddendFrom = 10, kAddendTo = 100;  // each addend from 10 to 99
// Shown while nothing is typed: where the answer goes.
const std::string kNothingTyped = "?";

}  // namespace

void CornerGate::describe(ClassBuilder<CornerGate>& c) {
    c.field("gear", &CornerGate::gear)
        .field("questionTxt", &CornerGate::questionTxt)
        .field("entryTxt", &CornerGate::entryTxt)
        .field("maxDigits", &CornerGate::maxDigits)
        .op("OnClickDigit", &CornerGate::OnClickDigit)
        .op("OnClickErase", &CornerGate::OnClickErase)
        .op("OnClickOk", &CornerGate::OnClickOk);
}

Status CornerGate::validate() const {
    if (!gear || !questionTxt || !entryTxt)
        return Error{"gear, questionTxt and entryTxt are needed"};
    // The largest sum is 99 + 99 = 198; with a limit of 2, no sum from 100 up could be typed.
    if (maxDigits < 3) return Error{"maxDigits: a sum of two two-digit numbers needs 3 digits"};
    return {};
}

void CornerGate::onEnable() {
    Random& random = engine().random();
    firstNum = random.range(kAddendFrom, kAddendTo);
    secondNum = random.range(kAddendFrom, kAddendTo);
    if (UiText* question = questionTxt.get())
        question->text = std::to_string(firstNum) + " + " + std::to_string(secondNum) + " = ?";
    entry_.clear();
    showEntry();
}

void CornerGate::showEntry() {
    if (UiText* text = entryTxt.get()) text->text = entry_.empty() ? kNothingTyped : entry_;
}

void CornerGate::OnClickDigit(int digit) {
    // A full entry ignores further digits: with a limit of 3, pressing 1, 9, 8, 5 leaves 198.
    if (digit < 0 || digit > 9 || static_cast<int>(entry_.size()) >= maxDigits) return;
    entry_ += static_cast<char>('0' + digit);
    showEntry();
}

void CornerGate::OnClickErase() {
    if (!entry_.empty()) entry_.pop_back();
    showEntry();
}

void CornerGate::OnClickOk() {
    // Nothing typed is no answer yet.
    if (entry_.empty()) return;
    // Compared as typed: a leading zero is no sum.
    const bool right = entry_ == std::to_string(sum());
    // The verdict is already taken, since clearing destroys the text it compares.
    entry_.clear();
    showEntry();
    CornerGear* owner = gear.get();
    if (!owner) return;
    if (right)
        owner->ShowPanel();
    else
        owner->CloseCorner();
}

void CornerGate::dumpState(Data& state) const {
    state.set("firstNum", firstNum);
    state.set("secondNum", secondNum);
    state.set("entry", entry_);
}

}  // namespace mb
