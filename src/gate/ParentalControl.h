#pragma once

#include <string>
#include <vector>

#include "host/components/UiButton.h"
#include "host/components/UiImage.h"
#include "host/components/UiText.h"
#include "host/ports/BuildConfig.h"
#include "host/scene/Reflect.h"
#include "vocabulary/PromptPanel.h"

namespace mb {

// The panel on the main menu that asks the rating question only of a grown-up: an addition
// question with several answer buttons first, then, after a correct answer, a row of stars and a
// rate button. A five-star rating opens the app's store page. A wrong answer closes the panel like
// its close buttons do, as a declined prompt. Every way out through its own controls reports
// "rate_us" and stores the prompt moment, so that the menu waits another 24 hours. All its waits
// are in real time.
class ParentalControl : public Component, public PromptPanel {
public:
    static void describe(ClassBuilder<ParentalControl>& c);

    // The program's main calls this with the build configuration before any scene loads.
    static void configure(const BuildConfig& config);

    ParentalControl();

    // What the gate leads to; compared in lower case, cleared when the panel closes.
    std::string panelType;
    // 0: every answer button's look at opening and a wrongly pressed button's; 1: the correctly
    // pressed button's.
    std::vector<Sprite> answerBtnSprites;
    Ref<UiText> questionTxt;
    // One per answer button; each text's parent is its button, carrying the button's image.
    std::vector<Ref<UiText>> answersTxts;
    Ref<UiButton> rateUsBtn;
    // In order; the stars are the children of one parent, the first star first.
    std::vector<Ref<UiImage>> starImgs;
    // 0: an empty star; 1: a filled star.
    std::vector<Sprite> starSprites;
    Ref<GameObject> mainPanel;
    Ref<GameObject> rateUsPanel;

    void OnClickAnswerBtn(UiText* txt);
    void OnClickStar(Transform* starParent);
    void OnClickRateUs();
    void OnClickClose();

    void setPanelType(const std::string& type) override { panelType = type; }
    const std::string& storePagePrefix() const { return googlePlayPath; }

    void onEnable() override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    // From the build configuration: where store pages live, and the app's own page there.
    static inline std::string storeBaseAddress;
    static inline std::string packageId;

    void SetUpQuest();
    Sequence OnCorrectRoutine();
    Sequence OnInCorrectRoutine();
    bool leadsToRating() const;
    void storePromptMoment();
    void handCarouselBack();

    std::string googlePlayPath;
    int firstNum = 0;
    int secondNum = 0;
    int starCount = 0;
};

}  // namespace mb
