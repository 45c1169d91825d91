/*
 * Drives the parental gate of the main menu through real clicks and frames, from the arithmetic
 * question to the star rating and out again. A test usually opens the menu with the prompt
 * overdue, reads the question off the screen to pick a right or wrong button, and then lets time
 * pass, because an answer takes effect only after a delay. The outcome is read from the recorded
 * analytics events, the stored prompt moment, the opened addresses and the state of the menu's
 * carousel. The recorder is shared by all openings within a test, so its events are cleared after
 * each one.
 */
#include <charconv>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "flow/SaveSystem.h"
#include "host/components/HitBox.h"
#include "host/components/UiImage.h"
#include "host/components/UiText.h"
#include "host/ports/AnalyticsClient.h"

namespace {

// Equality lets whole event lists be compared at once, and PrintTo, which GoogleTest finds by
// argument lookup, makes a failed comparison readable.
struct RateUs {
    std::string reason;
    int result;
    bool operator==(const RateUs&) const = default;
    friend void PrintTo(const RateUs& e, std::ostream* out) { *out << e.reason << " " << e.result; }
};

// The "rate_us" events, as the analytics service receives them.
struct RateUsRecorder : mb::AnalyticsClient {
    std::vector<RateUs> events;
    // Events of other names are ignored. The order of the parameters matters: the reason must come
    // first as a string and the result second as a 32-bit integer, since std::get throws on any
    // other type.
    void reportEvent(const std::string& name, const mb::AnalyticsParams& params) override {
        if (name != "rate_us") return;
        ASSERT_EQ(params.size(), 2u);
        EXPECT_EQ(params[0].first, "show_reason");
        EXPECT_EQ(params[1].first, "rate_result");
        events.push_back(
            {std::get<std::string>(params[0].second), std::get<std::int32_t>(params[1].second)});
    }
    void sendBufferedEvents() override {}
    void dropQueued() override {}
};

// from_chars stops at the first character that is no digit, so "7=?" gives 7. Text that does not
// start with a number leaves -1, which no range check here accepts.
int number(const std::string& text) {
    int n = -1;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

class ParentalGate : public MenuTest {
protected:
    // The menu with the prompt due, so the gate opens at its start.
    void openGate(std::uint64_t seed = 1) {
        // The recorder is put in place before the menu opens, so it is there when the engine of
        // this opening starts to report.
        devices.analytics = &analytics;
        openMenu({.hoursSincePrompt = 48, .seed = seed});
        // Drops what the opening itself reported, so tests see only what the player's clicks
        // cause.
        analytics.events.clear();
        ASSERT_TRUE(gate().activeSelf());
        // Taken after the menu has opened, as the value that closing the gate must replace.
        savedBefore = mb::Player::instance->savedData;
    }
    mb::GameObject& gate() { return object("ParentalControl"); }
    mb::ParentalControl& panel() { return *gate().getComponent<mb::ParentalControl>(); }
    std::string text(const std::string& name) {
        return object(name).getComponent<mb::UiText>()->text;
    }
    std::string sprite(const std::string& name) {
        return object(name).getComponent<mb::UiImage>()->sprite.name;
    }
    // Adds the two numbers on either side of the plus sign: "3+11=?" splits into "3" and "11=?",
    // which gives 14.
    int sum() {
        const std::string q = text("Question");
        return number(q.substr(0, q.find('+'))) + number(q.substr(q.find('+') + 1));
    }
    // An answer button that shows the sum, or one that does not.
    std::string answer(bool correct) {
        // Takes the first button that fits. More than one can show the sum, so a wrong answer has
        // to be chosen by its number and not by its place.
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Answer_" + std::to_string(i);
            if ((number(text(name + "_txt")) == sum()) == correct) return name;
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so a valid button name is
        // still returned for the caller to click.
        ADD_FAILURE() << "no answer button fits";
        return "Answer_0";
    }
    std::vector<std::string> stars() {
        std::vector<std::string> looks;
        for (int i = 1; i <= 5; ++i) looks.push_back(sprite("Star_" + std::to_string(i)));
        return looks;
    }
    bool rateButtonOn() { return button("RateUs_btn").interactable; }
    // Holds only while the engine's clock still reads the moment of storing, so ask right after
    // the frame that closes the gate. Tests that wait longer compare with savedBefore alone.
    bool promptMomentStored() {
        return mb::Player::instance->savedData != savedBefore &&
               mb::Player::instance->savedData == engine->now();
    }

    RateUsRecorder analytics;
    mb::DateTime savedBefore;
};

TEST_F(ParentalGate, QuestionsAreSumsOfOneToFourteenAndWrongAnswersAreFiveToTwentyNine) {
    std::set<int> addends, sums, wrongs;
    for (int question = 0; question < 2000; ++question) {
        // Twenty seeds, a hundred questions each.
        if (question % 100 == 0) {
            // Questions 0, 100, 200 and so on reopen the menu with seeds 1 to 20.
            openGate(static_cast<std::uint64_t>(question / 100 + 1));
        } else {
            // Switching the gate off and on draws the next question from the same random sequence,
            // without the cost of a new menu.
            gate().setActive(false);
            gate().setActive(true);
        }
        const std::string q = text("Question");
        const int a = number(q.substr(0, q.find('+')));
        const int b = number(q.substr(q.find('+') + 1));
        // Rebuilding the text from the two parsed numbers proves the exact form, with no spaces,
        // leading zeros or extra characters.
        ASSERT_EQ(q, std::to_string(a) + "+" + std::to_string(b) + "=?");
        ASSERT_TRUE(a >= 1 && a <= 14 && b >= 1 && b <= 14) << q;
        addends.insert(a);
        addends.insert(b);
        sums.insert(a + b);
        // A wrong answer is drawn from a range that overlaps the sums, so it may equal the sum by
        // chance. That is why at least one match is required and not exactly one.
        int showingSum = 0;
        for (int i = 0; i < 4; ++i) {
            const int shown = number(text("Answer_" + std::to_string(i) + "_txt"));
            if (shown == a + b) {
                ++showingSum;
                continue;
            }
            ASSERT_TRUE(shown >= 5 && shown <= 29) << q << " shows " << shown;
            wrongs.insert(shown);
        }
        ASSERT_GE(showingSum, 1) << q;
        // A sum of 2 to 4 lies below every wrong answer.
        if (a + b <= 4) {
            ASSERT_EQ(showingSum, 1) << q;
        }
    }
    // Each collected number has already passed its range check, so the size of a set alone proves
    // that every value occurred: 14 addends from 1 to 14, and below, 25 wrong answers from 5 to
    // 29.
    EXPECT_EQ(addends.size(), 14u);
    EXPECT_EQ(*sums.begin(), 2);
    EXPECT_EQ(*sums.rbegin(), 28);
    EXPECT_EQ(wrongs.size(), 25u);
}

TEST_F(ParentalGate, ShowingTheGateStopsTheDragAndDrawsAFreshQuestion) {
    openGate();
    EXPECT_TRUE(logHas("Showing rate us panel"));
    EXPECT_EQ(panel().panelType, "rateus");
    // The carousel's collider is off while the gate is up, so a drag cannot scroll the menu behind
    // it.
    EXPECT_FALSE(menu().scrollBoxCollider->enabled());
    EXPECT_TRUE(object("MainPanel").activeSelf());
    EXPECT_FALSE(object("RatePanel").activeSelf());
    EXPECT_FALSE(rateButtonOn());
    EXPECT_EQ(stars(), std::vector<std::string>(5, "star_empty"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sprite("Answer_" + std::to_string(i)), "answer_plain");
    EXPECT_EQ(panel().storePagePrefix(), "https://play.google.com/store/apps/details?id=");
}

TEST_F(ParentalGate, AWrongAnswerClosesTheGateHalfARealSecondLaterAsADeclinedPrompt) {
    openGate();
    seconds(1);
    const std::string wrong = answer(false);
    click(wrong);
    EXPECT_TRUE(logHas("InCorrect"));
    // A wrong button keeps its plain look; only a correct one changes its sprite.
    EXPECT_EQ(sprite(wrong), "answer_plain");
    // Real seconds: a stopped clock does not hold the gate open.
    engine->setTimeScale(0);
    // Half a second is 30 frames here, so the gate must still be open after 29 and closed after
    // one more. Checking both sides catches a delay that is a frame off either way.
    frames(29);
    EXPECT_TRUE(gate().activeSelf());
    EXPECT_TRUE(analytics.events.empty());
    frames(1);
    EXPECT_FALSE(gate().activeSelf());
    // A wrong answer is reported with result 0, the same as closing the panel by hand.
    EXPECT_EQ(analytics.events, (std::vector<RateUs>{{"level_finished", 0}}));
    EXPECT_TRUE(promptMomentStored());
    EXPECT_EQ(panel().panelType, "");
    EXPECT_FALSE(menu().canNotScroll);
    EXPECT_TRUE(menu().scrollBoxCollider->enabled());
}

TEST_F(ParentalGate, ACorrectAnswerShowsTheRatingARealSecondLaterAndStarsFillUpToTheTappedOne) {
    openGate();
    seconds(1);
    const std::string correct = answer(true);
    click(correct);
    EXPECT_TRUE(logHas("Correct"));
    EXPECT_EQ(sprite(correct), "answer_correct");
    engine->setTimeScale(0);
    // The same check at both edges for the one-second delay: 59 frames still show the question and
    // the 60th shows the rating.
    frames(59);
    EXPECT_TRUE(object("MainPanel").activeSelf());
    frames(1);
    EXPECT_FALSE(object("MainPanel").activeSelf());
    EXPECT_TRUE(object("RatePanel").activeSelf());
    EXPECT_EQ(stars(), std::vector<std::string>(5, "star_empty"));
    EXPECT_FALSE(rateButtonOn());

    click("Star_3");
    EXPECT_EQ(stars(), (std::vector<std::string>{"star_full", "star_full", "star_full",
                                                 "star_empty", "star_empty"}));
    EXPECT_TRUE(rateButtonOn());
    // Tapping a lower star takes the rating back down, so stars 2 and 3 empty again.
    click("Star_1");
    EXPECT_EQ(stars(), (std::vector<std::string>{"star_full", "star_empty", "star_empty",
                                                 "star_empty", "star_empty"}));
    EXPECT_TRUE(rateButtonOn());
    // Choosing stars reports nothing by itself; the event waits for the rate button or a close.
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(ParentalGate, EveryWayOutReportsOneEventAndStoresThePromptMoment) {
    struct Case {
        const char* what;
        std::vector<std::string> clicks;  // after a correct answer when "Star_" comes first
        RateUs event;
        bool storePage;
    };
    // Only five stars open the store page. Closing from the rating reports 0 even though two stars
    // were tapped, and a lower star tapped last replaces the five before it.
    const Case cases[] = {
        {"five stars", {"Star_5", "RateUs_btn"}, {"level_finished", 5}, true},
        {"four stars", {"Star_4", "RateUs_btn"}, {"level_finished", 4}, false},
        {"one star after five", {"Star_5", "Star_1", "RateUs_btn"}, {"level_finished", 1}, false},
        {"closed from the rating", {"Star_2", "CloseRate_btn"}, {"level_finished", 0}, false},
        {"closed at the gate", {"Close_btn"}, {"level_finished", 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openGate();
        seconds(1);
        // The rating can be reached only through a correct answer and its one-second delay. The
        // case that starts with Close_btn leaves from the question itself.
        if (c.clicks.front().starts_with("Star_")) {
            click(answer(true));
            seconds(1);
        }
        for (const std::string& name : c.clicks) click(name);
        EXPECT_FALSE(gate().activeSelf());
        // Waiting well past both answer delays shows that nothing left pending reports a second
        // event or reopens the gate.
        seconds(2);
        EXPECT_EQ(analytics.events, std::vector<RateUs>{c.event});
        // The clock has moved on by two seconds since the gate closed, so the moment can only be
        // checked for having changed.
        EXPECT_TRUE(mb::Player::instance->savedData != savedBefore);
        EXPECT_EQ(engine->openedUrls(),
                  c.storePage ? std::vector<std::string>{"https://play.google.com/store/apps/"
                                                         "details?id=com.musicbox.toddlers"}
                              : std::vector<std::string>{});
        EXPECT_TRUE(menu().scrollBoxCollider->enabled());
        EXPECT_FALSE(menu().canNotScroll);
        // The file holds the stored moment.
        EXPECT_EQ(mb::SaveSystem::LoadPlayer(*engine).savedData, mb::Player::instance->savedData);
    }
}

TEST_F(ParentalGate, ReopeningShowsANewGateWhateverTheLastRatingWas) {
    openGate();
    seconds(1);
    click(answer(true));
    seconds(1);
    click("Star_4");
    click("RateUs_btn");
    // Reopens the gate in the same running menu, so whatever the panel kept from the four-star
    // rating is still there to show through.
    gate().setActive(true);
    panel().setPanelType("rateus");
    EXPECT_TRUE(object("MainPanel").activeSelf());
    EXPECT_FALSE(object("RatePanel").activeSelf());
    EXPECT_EQ(stars(), std::vector<std::string>(5, "star_empty"));
    EXPECT_FALSE(rateButtonOn());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sprite("Answer_" + std::to_string(i)), "answer_plain");
    EXPECT_FALSE(menu().scrollBoxCollider->enabled());
    // The rating stays at the last choice until a star is tapped again.
    click(answer(true));
    seconds(1);
    click("RateUs_btn");  // not interactable yet: nothing happens
    // The only event is the one from the first visit. A second would mean the rate button had
    // acted on the old rating of four without a new tap.
    EXPECT_EQ(analytics.events, (std::vector<RateUs>{{"level_finished", 4}}));
}

TEST_F(ParentalGate, AWrongPressSoonAfterACorrectOneClosesTheGateBeforeTheRatingShows) {
    openGate();
    seconds(1);
    click(answer(true));
    // Ten frames in, the correct answer's one-second delay is still running when the wrong one is
    // pressed, so two delays are pending together.
    frames(10);
    click(answer(false));
    // The wrong answer's half second ends at frame 40, ahead of the correct answer's at frame 60.
    seconds(0.5);
    EXPECT_FALSE(gate().activeSelf());
    // Runs past frame 60, where the correct answer's delay would have ended, to show that it no
    // longer brings up the rating.
    seconds(1);
    EXPECT_FALSE(gate().activeSelf());
    EXPECT_FALSE(object("RatePanel").activeSelf());
    EXPECT_EQ(analytics.events, (std::vector<RateUs>{{"level_finished", 0}}));
}

TEST_F(ParentalGate, ThePromptIsDueOnlyMoreThanADayAfterTheStoredMoment) {
    struct Case {
        double hours;
        bool shown;
        const char* line;
    };
    // The limit itself is excluded: exactly 24 hours does not show the prompt, while one second
    // more (1/3600 of an hour) does.
    const Case cases[] = {
        {24, false, "Hours from last appear of Rate Us panel: 24"},
        {24 + 1.0 / 3600, true, "Showing rate us panel"},
        {48, true, "Showing rate us panel"},
        {0.5, false, "Hours from last appear of Rate Us panel: 0.5"},
        // The device clock set back: the stored moment lies in the future.
        {-30, false, "Hours from last appear of Rate Us panel: -30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        openMenu({.hoursSincePrompt = c.hours});
        EXPECT_EQ(gate().activeSelf(), c.shown);
        EXPECT_TRUE(logHas(c.line));
        EXPECT_EQ(panel().panelType, c.shown ? "rateus" : "");
    }
}

TEST_F(ParentalGate, WithoutTheSaveSystemTheMenuSaysSoAndAsksNothing) {
    makeEngine();
    // Loads the menu scene directly, without the steps by which openMenu prepares a saved player.
    ASSERT_TRUE(engine->loadSceneNow("MainScene"));
    frames(1);
    EXPECT_TRUE(logHas("Save system not initialized!"));
    EXPECT_FALSE(gate().activeSelf());
}

TEST_F(ParentalGate, ClosedOverTheOpenMiniGamesPanelItLeavesTheCarouselOff) {
    devices.analytics = &analytics;
    // Thirty hours is past the limit, so the gate opens on top of the mini-games panel and both
    // hold the carousel at once.
    openMenu({.lastOpened = 3, .miniGamesPanel = 1, .hoursSincePrompt = 30});
    analytics.events.clear();
    ASSERT_TRUE(gate().activeSelf());
    seconds(1);
    click("Close_btn");
    EXPECT_FALSE(gate().activeSelf());
    EXPECT_EQ(analytics.events, (std::vector<RateUs>{{"level_finished", 0}}));
    // Closing the gate must not release the carousel while the panel underneath still needs it
    // held.
    EXPECT_TRUE(menu().canNotScroll);
    EXPECT_FALSE(menu().scrollBoxCollider->enabled());
    // Closing the mini-games panel hands it back.
    click("CloseMiniGames_btn");
    EXPECT_FALSE(menu().canNotScroll);
    EXPECT_TRUE(menu().scrollBoxCollider->enabled());
}

}  // namespace
