/*
 * Asks an addition question before letting the user past the gate and, for the rating kind of
 * panel, goes on to a star rating and possibly the store page. Enabling the panel resets it and
 * draws a question; pressing an answer starts a delayed sequence that either hides the gate or
 * closes the panel. Rating and closing both end in OnClickClose, which gives the menu its carousel
 * back. The state that ties them together is panelType: it selects the rating path and, once
 * cleared, stops the same prompt from being reported twice.
 */
#include "gate/ParentalControl.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "flow/Player.h"
#include "host/core/Engine.h"
#include "menu/UiManager.h"
#include "reporting/AnalyticsEvents.h"
#include "vocabulary/SceneCatalogue.h"

namespace mb {

namespace {

const std::string kStorePagePath = "/store/apps/details?id=";
const std::string kRateUs = "rateus";
const std::string kShowReason = "level_finished";
constexpr int kAddendFrom = 1, kAddendTo = 15;  // each addend from 1 to 14
constexpr int kWrongFrom = 5, kWrongTo = 30;    // wrong answers from 5 to 29
constexpr float kCorrectSeconds = 1;
constexpr float kWrongSeconds = 0.5f;
constexpr int kStoreStars = 5;

// Accepts a text only if all of it is one decimal integer that fits an int: "12" gives 12, while
// "12a", " 12", an empty text and an overflowing number give nothing.
std::optional<int> readNumber(const std::string& text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return n;
}

// The scene data gives at least two looks (checked when the scene loads).
Sprite look(const std::vector<Sprite>& looks, std::size_t index) {
    // An index past the end gives an empty sprite instead of reading outside the list.
    return index < looks.size() ? looks[index] : Sprite{};
}

// Looks only at the direct parent, so an image further up the hierarchy is not found; a text
// without a parent gives null.
UiImage* buttonImageOf(const UiText& text) {
    const Transform* button = text.transform().parent();
    return button ? button->gameObject().getComponent<UiImage>() : nullptr;
}

}  // namespace

void ParentalControl::describe(ClassBuilder<ParentalControl>& c) {
    c.field("panelType", &ParentalControl::panelType)
        .field("answerBtnSprites", &ParentalControl::answerBtnSprites)
        .field("questionTxt", &ParentalControl::questionTxt)
        .field("answersTxts", &ParentalControl::answersTxts)
        .field("rateUsBtn", &ParentalControl::rateUsBtn)
        .field("starImgs", &ParentalControl::starImgs)
        .field("starSprites", &ParentalControl::starSprites)
        .field("mainPanel", &ParentalControl::mainPanel)
        .field("rateUsPanel", &ParentalControl::rateUsPanel)
        .op("OnClickAnswerBtn", &ParentalControl::OnClickAnswerBtn)
        .op("OnClickStar", &ParentalControl::OnClickStar)
        .op("OnClickRateUs", &ParentalControl::OnClickRateUs)
        .op("OnClickClose", &ParentalControl::OnClickClose);
}

void ParentalControl::configure(const BuildConfig& config) {
    storeBaseAddress = config.storeBaseAddress;
    packageId = config.packageId;
}

// The address is joined here, once, so a configure call after construction leaves googlePlayPath
// as it was. The package id is added only when the page is opened.
ParentalControl::ParentalControl() : googlePlayPath(storeBaseAddress + kStorePagePath) {}

Status ParentalControl::validate() const {
    if (answerBtnSprites.size() < 2)
        return Error{"answerBtnSprites: needs the plain look and the look of a correct answer"};
    if (starSprites.size() < 2) return Error{"starSprites: needs an empty and a filled star"};
    if (!questionTxt || !rateUsBtn || !mainPanel || !rateUsPanel)
        return Error{"questionTxt, rateUsBtn, mainPanel and rateUsPanel are needed"};
    if (answersTxts.empty()) return Error{"answersTxts: needs at least one answer"};
    for (std::size_t i = 0; i < answersTxts.size(); ++i)
        if (!answersTxts[i] || !buttonImageOf(*answersTxts[i].get()))
            return Error{"answersTxts: [" + std::to_string(i) +
                         "]: every answer text needs a parent button with a UiImage"};
    for (std::size_t i = 0; i < starImgs.size(); ++i)
        if (!starImgs[i])
            return Error{"starImgs: [" + std::to_string(i) + "]: a star image is needed"};
    return {};
}

// False once panelType has been cleared, which is how OnClickClose knows that a rating has already
// been dealt with.
bool ParentalControl::leadsToRating() const {
    return scenes::lowerCase(panelType) == kRateUs;
}

void ParentalControl::onEnable() {
    // The carousel behind the panel cannot be dragged while it is shown.
    if (UiManager* menu = UiManager::instance.get())
        if (HitBox* box = menu->scrollBoxCollider.get()) box->setEnabled(false);
    // The look of a correct answer may remain from the last showing and would mark a button before
    // the new question is answered.
    for (const auto& text : answersTxts)
        if (UiImage* image = text ? buttonImageOf(*text.get()) : nullptr)
            image->sprite = look(answerBtnSprites, 0);
    SetUpQuest();
    if (GameObject* gate = mainPanel.get()) gate->setActive(true);
    if (GameObject* rating = rateUsPanel.get()) rating->setActive(false);
    // The button stays off until a star is pressed. starCount is not reset here, so this keeps the
    // count of an earlier showing from being sent.
    if (UiButton* rate = rateUsBtn.get()) rate->interactable = false;
    for (const auto& star : starImgs)
        if (UiImage* image = star.get()) image->sprite = look(starSprites, 0);
}

void ParentalControl::SetUpQuest() {
    Random& random = engine().random();
    firstNum = random.range(kAddendFrom, kAddendTo);
    secondNum = random.range(kAddendFrom, kAddendTo);
    if (UiText* question = questionTxt.get())
        question->text = std::to_string(firstNum) + "+" + std::to_string(secondNum) + "=?";
    const int answers = static_cast<int>(answersTxts.size());
    // With no answers there is no index to draw.
    if (answers == 0) return;
    const int correct = random.range(0, answers);
    // The correct text is written before the wrong ones so that the check in the loop sees it: for
    // 7+5, a first draw of 12 is found on show and drawn again.
    if (UiText* text = answersTxts[static_cast<std::size_t>(correct)].get())
        text->text = std::to_string(firstNum + secondNum);
    // One re-draw at most keeps a wrong answer apart from the texts shown at that moment (those
    // left from the last question included); two buttons can still show the same number.
    for (int i = 0; i < answers; ++i) {
        if (i == correct) continue;
        UiText* text = answersTxts[static_cast<std::size_t>(i)].get();
        if (!text) continue;
        int candidate = random.range(kWrongFrom, kWrongTo);
        const std::string first = std::to_string(candidate);
        const bool shown = std::any_of(answersTxts.begin(), answersTxts.end(),
                                       [&](const Ref<UiText>& t) { return t && t->text == first; });
        if (shown) candidate = random.range(kWrongFrom, kWrongTo);
        text->text = std::to_string(candidate);
    }
}

void ParentalControl::OnClickAnswerBtn(UiText* txt) {
    if (!txt) return;
    // A text that is not a number is no correct answer.
    const std::optional<int> answer = readNumber(txt->text);
    UiImage* image = buttonImageOf(*txt);
    // Every press starts its own steps; the buttons stay pressable meanwhile.
    if (answer && *answer == firstNum + secondNum) {
        engine().log().write("Correct");
        if (image) image->sprite = look(answerBtnSprites, 1);
        startSequence(OnCorrectRoutine());
    } else {
        engine().log().write("InCorrect");
        if (image) image->sprite = look(answerBtnSprites, 0);
        startSequence(OnInCorrectRoutine());
    }
}

Sequence ParentalControl::OnCorrectRoutine() {
    // Counted in real time, so the step also completes while the time scale is 0.
    co_await WaitForSecondsRealtime{kCorrectSeconds};
    // Only the gate is hidden. The panel object stays active, and the carousel stays off until
    // OnClickClose.
    if (GameObject* gate = mainPanel.get()) gate->setActive(false);
    if (leadsToRating())
        if (GameObject* rating = rateUsPanel.get()) rating->setActive(true);
}

Sequence ParentalControl::OnInCorrectRoutine() {
    co_await WaitForSecondsRealtime{kWrongSeconds};
    // A wrong answer is not retried: the prompt counts as declined.
    OnClickClose();
}

void ParentalControl::OnClickStar(Transform* starParent) {
    if (!starParent) return;
    if (UiButton* rate = rateUsBtn.get()) rate->interactable = true;
    // The stars' order under their parent gives the rating: the third child has index 2, so
    // starCount becomes 3 and images 0 to 2 are filled. This needs starImgs in the same order,
    // with no other object before the stars.
    starCount = starParent->siblingIndex() + 1;
    for (std::size_t i = 0; i < starImgs.size(); ++i)
        if (UiImage* image = starImgs[i].get())
            image->sprite = look(starSprites, static_cast<int>(i) < starCount ? 1 : 0);
}

// Any rating is reported and its moment stored, but only five stars open the store page.
void ParentalControl::OnClickRateUs() {
    if (AnalyticsEvents* analytics = AnalyticsEvents::instance.get())
        analytics->RateUsEvent(starCount, kShowReason);
    storePromptMoment();
    // The event and the stored moment come first; whether the page opens is the device's business.
    if (starCount >= kStoreStars) engine().openUrl(googlePlayPath + packageId);
    // Cleared first, so that the closing sends no second event and saves no second time.
    panelType.clear();
    // With panelType empty, this only hides the panel and hands the carousel back.
    OnClickClose();
}

void ParentalControl::OnClickClose() {
    // Hiding the panel also cancels any answer steps still waiting.
    gameObject().setActive(false);
    // Closing a rating panel unrated, which includes a wrong answer at its gate, is reported as 0
    // stars and stores the moment just as a rating does.
    if (leadsToRating()) {
        if (AnalyticsEvents* analytics = AnalyticsEvents::instance.get())
            analytics->RateUsEvent(0, kShowReason);
        storePromptMoment();
    }
    // A repeated close then reports nothing more. It also means that panelType has to be set again
    // before the panel is next shown for a rating.
    panelType.clear();
    handCarouselBack();
}

void ParentalControl::handCarouselBack() {
    UiManager* menu = UiManager::instance.get();
    // Over the open mini-games panel the carousel stays off: closing that panel hands it back.
    if (!menu || menu->miniGamesPanelOpen()) return;
    // onEnable switched off only the hit box, but both the flag and the box are restored here.
    menu->canNotScroll = false;
    if (HitBox* box = menu->scrollBoxCollider.get()) box->setEnabled(true);
}

void ParentalControl::storePromptMoment() {
    if (Player* player = Player::instance.get()) {
        // The new moment has to be in the player first, because SavePlayer writes the player's own
        // copy. With no player registered, nothing is stored.
        player->savedData = engine().now();
        player->SavePlayer();
    }
}

void ParentalControl::dumpState(Data& state) const {
    state.set("firstNum", firstNum);
    state.set("secondNum", secondNum);
    state.set("starCount", starCount);
    state.set("googlePlayPath", googlePlayPath);
}

}  // namespace mb
