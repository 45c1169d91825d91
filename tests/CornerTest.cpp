/*
 * Drives the grown-ups' corner on a running main menu, from the hold on the gear through the sum
 * on the pad to the panel and its stored settings. The tests act through pointer input and
 * simulated frames, or switch the gate on directly where the hold doesn't matter, then read the
 * outcome from scene objects, the settings in memory, the settings file and the diagnostics log.
 * The menu has to be opened before the helpers can find its objects by name. A starting value is
 * put into the settings after the menu opens and before the panel does, so that the panel opens on
 * it.
 */
#include <algorithm>
#include <charconv>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "corner/CornerGate.h"
#include "corner/CornerGear.h"
#include "corner/CornerSettings.h"
#include "host/audio/ChannelFeed.h"
#include "host/base/JsonData.h"
#include "host/base/Log.h"
#include "host/components/UiImage.h"
#include "host/components/UiText.h"
#include "host/core/SceneDump.h"
#include "menu/CategoryManager.h"
#include "vocabulary/StoredSettings.h"

namespace {

// Reads the digits at the start of the text and stops at the first other character, so "12 + 34 =
// ?" gives 12. Text that doesn't start with a number leaves the -1.
int number(const std::string& text) {
    int n = -1;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

// The grown-ups' corner on the real main menu: the gear, its gate and its panel.
class Corner : public MenuTest {
protected:
    // The log is hooked up before a test opens the menu, so that cornerMessages() can count what
    // the corner writes from the start.
    Corner() { devices.diagnostics = &diagnostics; }

    // The menu once the fade-in that covers its first half second is over.
    void openCornerMenu(const MenuSetUp& setUp = {}) {
        openMenu(setUp);
        seconds(0.5);
    }
    mb::GameObject& gate() { return object("CornerGate"); }
    mb::GameObject& panel() { return object("CornerPanel"); }
    mb::CornerGate& pad() { return *gate().getComponent<mb::CornerGate>(); }
    mb::CornerGear& gear() { return *object("CornerGear").getComponent<mb::CornerGear>(); }
    std::string text(const std::string& name) {
        return object(name).getComponent<mb::UiText>()->text;
    }
    std::string sprite(const std::string& name) {
        return object(name).getComponent<mb::UiImage>()->sprite.name;
    }
    // The fallback of -100 is not a value these tests store or expect, so a missing key fails a
    // comparison instead of passing for a setting.
    int stored(const std::string& key) { return engine->settings().getInt(key, -100); }
    // What the settings file in the data folder holds for a key once the frame has written it.
    int onDisk(const std::string& key) {
        const auto file = mb::readJsonFile(data.path() / "settings.json");
        EXPECT_TRUE(file) << file.error();
        const mb::Data* value = file ? file->find(key) : nullptr;
        return value ? static_cast<int>(value->asNumber()) : -100;
    }
    mb::Vec2 gearOnScreen() {
        const mb::Vec3 at = object("CornerGear").transform().position();
        return {at.x, at.y};
    }
    // A press on the gear held for that many seconds, counted as the runner's "hold" counts
    // them: the press's frame, then the frames held, then the release.
    void holdGear(double heldSeconds) {
        const mb::Vec2 at = gearOnScreen();
        press(at.x, at.y);
        // At 60 frames a second, 3 s is 180 frames and 2.9 s is 174. Rounding keeps a product that
        // falls just short of a whole number from losing a frame.
        frames(static_cast<int>(std::lround(heldSeconds * 60)));
        release();
    }
    void typeOnPad(const std::string& digits) {
        for (const char d : digits) click(std::string("Pad_") + d);
    }
    // The hold, the right sum, OK: the panel shows.
    void openPanel() {
        // Goes the whole way a grown-up would, so it needs the menu open and the corner closed.
        // The sum is read from the gate itself after the hold, because the question isn't known
        // before the gate shows.
        holdGear(3);
        ASSERT_TRUE(gate().activeSelf());
        typeOnPad(std::to_string(pad().sum()));
        click("Pad_ok");
        ASSERT_TRUE(panel().activeSelf());
    }
    int cornerMessages() const {
        int n = 0;
        // Counts by prefix, so other messages in the log don't disturb the tests. The count runs
        // on until the log is cleared.
        for (const std::string& line : diagnostics.lines())
            if (line.starts_with("settings: ")) ++n;
        return n;
    }
    // The menu's own state as the dump records it: the menu, its carousel and drag layer, its
    // panels and the rating gate.
    std::string menuState() {
        // Joins the dumps into one string, so that two moments can be compared whole. The corner's
        // own gate and panel are not in the list, as they are not part of what has to be given
        // back.
        std::string out;
        for (const char* name : {"Menu", "Slots", "PianoSlot", "InstrumentsSlot", "SoundsSlot",
                                 "GamesSlot", "LullabiesSlot", "DragArea", "CategoriesObj",
                                 "Canvas", "MiniGamesPanel", "GateCanvas", "ParentalControl"})
            out += mb::toJson(mb::SceneDump::object(object(name))) + "\n";
        return out;
    }

    mb::Log diagnostics;
};

TEST_F(Corner, TheKeysMatchWhatTheMixerReads) {
    // The corner stores the cap under one constant and the mixer looks it up under another. If the
    // two drifted apart, the panel would show a cap that the sound doesn't follow.
    EXPECT_EQ(mb::settings::kVolumeCapPercent, mb::kVolumeCapSetting);
    EXPECT_EQ(mb::settings::kDefaultVolumeCapPercent, mb::kDefaultVolumeCapPercent);
}

// Only three seconds of one finger held on the gear open the gate.
TEST_F(Corner, TheGateOpensOnlyAfterAThreeSecondHoldOfOneFinger) {
    struct Case {
        const char* what;
        std::function<void()> input;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"a tap", [this] { click("CornerGear"); }, false},
        {"2.9 s", [this] { holdGear(2.9); }, false},
        {"3 s", [this] { holdGear(3); }, true},
        {"2 s, then 2 s",
         [this] {
             // The two holds add up to 4 s, so this stays closed only if letting go throws away
             // the time already held.
             holdGear(2);
             holdGear(2);
         },
         false},
        {"slid off at 2 s",
         [this] {
             const mb::Vec2 at = gearOnScreen();
             press(at.x, at.y);
             // 120 frames on the gear and 120 beside it make 4 s with the finger down throughout.
             // Leaving the gear has to end the hold, though no release has come.
             frames(120);
             move(at.x + 200, at.y - 200);
             frames(120);
             release();
         },
         false},
        {"with a second finger",
         [this] {
             // The extra touch is there before the press and stays for the whole hold, which at 4
             // s would otherwise be long enough. It is taken away again so that the next input
             // counts as one finger.
             engine->input().setExtraTouches(1);
             holdGear(4);
             engine->input().setExtraTouches(0);
         },
         false},
    };
    for (const Case& c : cases) {
        openCornerMenu();
        c.input();
        frames(1);
        EXPECT_EQ(gate().activeSelf(), c.opens) << c.what;
        EXPECT_FALSE(panel().activeSelf()) << c.what;
        // The bar has to be empty after a hold that succeeded as well as after one broken off.
        EXPECT_EQ(object("CornerHoldBar").getComponent<mb::UiImage>()->fillAmount(), 0) << c.what;
    }
    // The gate shows the moment the three seconds are up, the finger still down.
    openCornerMenu();
    const mb::Vec2 at = gearOnScreen();
    press(at.x, at.y);
    // One frame short of the 180 that make three seconds. The bar's tolerance of 0.001 is smaller
    // than a single frame's step of 1/180, about 0.0056, so a count that is off by one frame fails
    // here.
    frames(179);
    EXPECT_FALSE(gate().activeSelf());
    EXPECT_NEAR(object("CornerHoldBar").getComponent<mb::UiImage>()->fillAmount(), 179.0 / 180,
                1e-3);
    frames(1);
    EXPECT_TRUE(gate().activeSelf());
}

TEST_F(Corner, QuestionsAddTwoTwoDigitNumbersFromTheEnginesRandomNumbers) {
    std::set<int> addends;
    std::vector<std::string> firstSeed;
    // Seed 1 comes twice, so that the third round can be held against the first, with a different
    // seed in between.
    for (std::uint64_t seed : {1, 2, 1}) {
        openCornerMenu({.seed = seed});
        std::vector<std::string> questions;
        for (int i = 0; i < 300; ++i) {
            // Switching the gate on is enough to get a new question, without the hold. It is
            // switched off at the end of the round so that the next switch is a real change.
            gate().setActive(true);
            const std::string q = text("CornerQuestion");
            // The second number starts two characters after the plus, past the space. For "12 + 34
            // = ?" this gives 12 and 34, and the text rebuilt from them below must match the
            // question exactly.
            const int a = number(q), b = number(q.substr(q.find('+') + 2));
            ASSERT_EQ(q, std::to_string(a) + " + " + std::to_string(b) + " = ?");
            ASSERT_TRUE(a >= 10 && a <= 99 && b >= 10 && b <= 99) << q;
            ASSERT_EQ(pad().sum(), a + b);
            EXPECT_EQ(text("CornerEntry"), "?");
            addends.insert(a);
            addends.insert(b);
            questions.push_back(q);
            gate().setActive(false);
        }
        // The first round is kept as the reference. After that the questions must differ for seed
        // 2 and be the same again for seed 1, which shows that they follow from the engine's seed
        // alone.
        if (seed == 1 && firstSeed.empty())
            firstSeed = questions;
        else
            EXPECT_EQ(questions == firstSeed, seed == 1) << "seed " << seed;
    }
    // The set is sorted, so its two ends are the smallest and largest addend seen. The range check
    // above would also pass on a narrower range; these two lines show that both limits are really
    // drawn.
    EXPECT_EQ(*addends.begin(), 10);
    EXPECT_EQ(*addends.rbegin(), 99);
}

TEST_F(Corner, ThePanelOpensOnlyOnTheRightSum) {
    struct Case {
        const char* what;
        // Typed from the sum's text.
        std::function<std::string(const std::string& sum)> typed;
        bool opens;
    };
    // The typed text is one key per character, with e for erase. Sums run from 20 to 198, so they
    // have two or three digits. For 57 the second case types 5, 7, erase, 7. The third types a
    // fourth digit only after a three-digit sum, such as 1235 for 123, and passes because the 5 is
    // dropped. The leading zero turns 57 into 057, which must fail although the number is the
    // same.
    const std::vector<Case> cases = {
        {"the sum", [](const std::string& s) { return s; }, true},
        {"the sum with a digit erased and typed again",
         [](const std::string& s) { return s.substr(0, s.size() - 1) + "7e" + s.back(); }, true},
        {"a digit too many is not taken",
         [](const std::string& s) { return s.size() == 3 ? s + "5" : s; }, true},
        {"the sum and one more digit", [](const std::string& s) { return s + "e1"; }, false},
        {"a leading zero", [](const std::string& s) { return "0" + s.substr(0, 2); }, false},
        {"the sum less one", [](const std::string& s) { return std::to_string(number(s) - 1); },
         false},
    };
    for (const Case& c : cases) {
        openCornerMenu();
        holdGear(3);
        ASSERT_TRUE(gate().activeSelf());
        // OK with nothing typed asks again.
        click("Pad_ok");
        EXPECT_TRUE(gate().activeSelf()) << c.what;
        // The sum is read only after the empty OK, so that the keys answer the question showing
        // now.
        for (const char k : c.typed(std::to_string(pad().sum()))) {
            if (k == 'e')
                click("Pad_erase");
            else
                typeOnPad(std::string(1, k));
        }
        click("Pad_ok");
        EXPECT_EQ(panel().activeSelf(), c.opens) << c.what;
        // The gate goes away on either answer; only the panel tells a right sum from a wrong one.
        EXPECT_FALSE(gate().activeSelf()) << c.what << ": a wrong sum closes the corner";
    }
}

// Random taps on the gate's buttons, until the gate closes or the panel opens: one try.
TEST_F(Corner, RandomTappingPassesTheGateAtMostOnceInAThousandTries) {
    openCornerMenu({.seed = 7});
    std::vector<mb::UiButton*> buttons;
    for (int d = 0; d <= 9; ++d) buttons.push_back(&button("Pad_" + std::to_string(d)));
    for (const char* name : {"Pad_erase", "Pad_ok", "GateClose_btn"})
        buttons.push_back(&button(name));
    // Both random sources have fixed seeds, this one for the taps and the menu's for the
    // questions, so a run can be repeated with the same result.
    std::mt19937 tapper(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, buttons.size() - 1);
    constexpr int kTries = 10000;
    int passed = 0;
    long taps = 0;
    for (int t = 0; t < kTries; ++t) {
        gate().setActive(true);
        while (gate().activeSelf()) {
            // Calls the button directly instead of clicking through the input, so no frames have
            // to pass and ten thousand tries stay quick. A try ends on the close button or on OK
            // with something typed.
            buttons[pick(tapper)]->onPointerClick({});
            ++taps;
        }
        if (panel().activeSelf()) ++passed;
        // Closes the panel that a lucky try opened, so that it isn't counted again for the next
        // one.
        gear().CloseCorner();
    }
    std::cout << "corner gate: random tapping passed " << passed << " of " << kTries << " tries ("
              << taps << " taps)\n";
    RecordProperty("passed", passed);
    // Multiplying keeps this in whole numbers: with 10000 tries, up to 10 passes are allowed.
    EXPECT_LE(passed * 1000, kTries);
}

TEST_F(Corner, EachControlStoresItsSettingAndTheFileKeepsIt) {
    struct Case {
        const char* button;
        std::string key;
        int before;
        int after;
        // The object that shows the chosen look, if any.
        const char* chosen;
    };
    // The volume moves in steps of 10. The rows that start at 100 and 10 check that it stops at
    // the ends of its range.
    const std::vector<Case> cases = {
        {"VolumeUp_btn", mb::settings::kVolumeCapPercent, 40, 50, nullptr},
        {"VolumeDown_btn", mb::settings::kVolumeCapPercent, 40, 30, nullptr},
        {"VolumeUp_btn", mb::settings::kVolumeCapPercent, 100, 100, nullptr},
        {"VolumeDown_btn", mb::settings::kVolumeCapPercent, 10, 10, nullptr},
        {"Sleep_10", mb::settings::kLullabySleepMinutes, 0, 10, "Sleep_10"},
        {"Sleep_30", mb::settings::kLullabySleepMinutes, 20, 30, "Sleep_30"},
        {"Sleep_0", mb::settings::kLullabySleepMinutes, 20, 0, "Sleep_0"},
        {"SharingOff_btn", mb::settings::kAnalyticsSharing, 1, 0, "SharingOff_btn"},
        {"SharingOn_btn", mb::settings::kAnalyticsSharing, 0, 1, "SharingOn_btn"},
    };
    for (const Case& c : cases) {
        openCornerMenu();
        // Sets only the key under test. Stored values last from one opening of the menu to the
        // next, so the other keys hold what earlier cases left.
        engine->settings().setInt(c.key, c.before);
        openPanel();
        // Counted once the panel is open, so that the difference below is the work of the click
        // alone.
        const int tones = object("CornerTestTone").getComponent<mb::AudioChannel>()->timesStarted();
        click(c.button);
        // The click changes the value in memory; the frame is what writes it to the file that
        // onDisk() reads.
        frames(1);
        EXPECT_EQ(stored(c.key), c.after) << c.button;
        EXPECT_EQ(onDisk(c.key), c.after) << c.button;
        if (c.chosen) {
            EXPECT_EQ(sprite(c.chosen), "corner_choice_on") << c.button;
            int chosen = 0;
            // Each matching sprite adds one. Checking the chosen button alone would miss an old
            // choice that is still lit.
            for (const char* b :
                 {"Sleep_0", "Sleep_10", "Sleep_20", "Sleep_30", "SharingOn_btn", "SharingOff_btn"})
                chosen += sprite(b) == "corner_choice_on";
            EXPECT_EQ(chosen, 2) << c.button << ": one sleep choice and one sharing choice";
        } else {
            EXPECT_EQ(text("VolumeValue"), std::to_string(c.after) + " %");
            EXPECT_FLOAT_EQ(object("VolumeBar").getComponent<mb::UiImage>()->fillAmount(),
                            static_cast<float>(c.after) / 100);
            // This holds at the ends of the range too, where the cap doesn't change but the tone
            // must still play.
            EXPECT_EQ(object("CornerTestTone").getComponent<mb::AudioChannel>()->timesStarted(),
                      tones + 1)
                << c.button << ": a volume step plays the test tone";
        }
    }
    // The test tone on its own button, and the settings kept for the next run.
    openCornerMenu();
    // The volume cases above leave the cap at 10, so without this line the one step up would give
    // 20 % and not the 50 % expected below.
    engine->settings().setInt(mb::settings::kVolumeCapPercent, 40);
    openPanel();
    click("TestTone_btn");
    EXPECT_TRUE(object("CornerTestTone").getComponent<mb::AudioChannel>()->isPlaying());
    click("VolumeUp_btn");
    click("Sleep_20");
    click("SharingOff_btn");
    click("CornerClose_btn");
    frames(1);
    // Nothing is set by hand this time, so what the panel shows can only come from what the last
    // run kept.
    openCornerMenu();
    openPanel();
    EXPECT_EQ(text("VolumeValue"), "50 %");
    EXPECT_EQ(sprite("Sleep_20"), "corner_choice_on");
    EXPECT_EQ(sprite("SharingOff_btn"), "corner_choice_on");
    EXPECT_EQ(sprite("SharingOn_btn"), "corner_choice");
    EXPECT_EQ(cornerMessages(), 0);
}

TEST_F(Corner, ADamagedValueFallsBackToItsDefaultWithOneMessage) {
    struct Case {
        std::string key;
        int damaged;
        int fallback;
        const char* values;
        // The button that shows the default as chosen; the volume shows it as a text.
        const char* chosen;
    };
    const std::string volume = mb::settings::kVolumeCapPercent;
    const std::string sleep = mb::settings::kLullabySleepMinutes;
    const std::string sharing = mb::settings::kAnalyticsSharing;
    // The damaged volumes cover too high, too low, negative and, with 45, a number inside the
    // range that is not on a step. The fallback is the default, not the nearest allowed value: 500
    // becomes 40, not 100.
    const std::vector<Case> cases = {
        {volume, 500, 40, "10, 20, ... 100", nullptr},
        {volume, 5, 40, "10, 20, ... 100", nullptr},
        {volume, 45, 40, "10, 20, ... 100", nullptr},
        {volume, -10, 40, "10, 20, ... 100", nullptr},
        {sleep, 15, 0, "0, 10, 20, 30", "Sleep_0"},
        {sleep, -1, 0, "0, 10, 20, 30", "Sleep_0"},
        {sharing, 2, 1, "0, 1", "SharingOn_btn"},
        {sharing, -1, 1, "0, 1", "SharingOn_btn"},
    };
    for (const Case& c : cases) {
        // Messages from the case before would otherwise be counted in this one.
        diagnostics.clear();
        openCornerMenu();
        engine->settings().setInt(c.key, c.damaged);
        openPanel();
        frames(1);
        const std::string what = c.key + " " + std::to_string(c.damaged);
        // An assert, because the next check takes the last line of the log and needs one to be
        // there.
        ASSERT_EQ(cornerMessages(), 1) << what;
        EXPECT_EQ(diagnostics.lines().back(), "settings: " + c.key + ": the stored " +
                                                  std::to_string(c.damaged) + " is not one of " +
                                                  c.values + "; using the default " +
                                                  std::to_string(c.fallback));
        // The default has to replace the damaged value in memory and in the file, not just on the
        // panel; otherwise the message would come back at each opening.
        EXPECT_EQ(stored(c.key), c.fallback) << what;
        EXPECT_EQ(onDisk(c.key), c.fallback) << what;
        if (c.chosen)
            EXPECT_EQ(sprite(c.chosen), "corner_choice_on") << what;
        else
            EXPECT_EQ(text("VolumeValue"), "40 %") << what;
        // Repaired: the next opening has nothing to say.
        click("CornerClose_btn");
        openPanel();
        EXPECT_EQ(cornerMessages(), 1) << what;
    }
    // Nothing stored reads as the defaults, quietly.
    mb::Settings none;
    mb::Log quiet;
    mb::CornerSettings fresh(none, quiet);
    EXPECT_EQ(fresh.volumeCapPercent(), 40);
    EXPECT_EQ(fresh.sleepMinutes(), 0);
    EXPECT_TRUE(fresh.analyticsSharing());
    EXPECT_TRUE(quiet.lines().empty());
    // Reading a default must not store it, so the settings are still empty after all three reads.
    EXPECT_TRUE(none.values().empty());
}

// Opening and closing the corner leaves the menu as it was, with the mini-games panel open or
// not, and the carousel turns afterwards as before.
TEST_F(Corner, ClosingTheCornerGivesTheMenuBackAsItWas) {
    struct Case {
        int miniGamesPanel;
        const char* close;
    };
    for (const Case c : {Case{0, "CornerClose_btn"}, Case{0, "GateClose_btn"}, Case{0, "wrong sum"},
                         Case{1, "CornerClose_btn"}}) {
        openCornerMenu({.miniGamesPanel = c.miniGamesPanel});
        // A tap anywhere leaves its mark on the drag layer; the gear's hold starts with one.
        click("CornerGear");
        seconds(2);
        // The state to return to, taken after the tap and a pause so that the tap's own traces are
        // part of it.
        const std::string before = menuState();
        // Remembered rather than assumed, because the corner has to put back the values it found,
        // which may differ when the mini-games panel is already open.
        const bool couldNotScroll = menu().canNotScroll;
        const bool boxOn = menu().scrollBoxCollider->enabled();
        holdGear(3);
        EXPECT_TRUE(menu().canNotScroll);
        EXPECT_FALSE(menu().scrollBoxCollider->enabled());
        if (std::string(c.close) == "GateClose_btn") {
            click("GateClose_btn");
        } else if (std::string(c.close) == "wrong sum") {
            // One more than the sum is wrong but still fits the pad, as the largest sum, 198,
            // gives 199.
            typeOnPad(std::to_string(pad().sum() + 1));
            click("Pad_ok");
        } else {
            typeOnPad(std::to_string(pad().sum()));
            click("Pad_ok");
            // Drags over the panel turn nothing behind it.
            press(700, 700);
            move(1300, 700);
            release();
            // Changes a setting on the way, to show that using the panel leaves no trace in the
            // menu either.
            click("Sleep_10");
            click(c.close);
        }
        EXPECT_FALSE(gear().cornerOpen()) << c.close;
        EXPECT_EQ(menu().canNotScroll, couldNotScroll) << c.close;
        EXPECT_EQ(menu().scrollBoxCollider->enabled(), boxOn) << c.close;
        // Gives the menu a second to settle before its whole state is compared.
        seconds(1);
        EXPECT_EQ(menuState(), before) << c.close;
    }
    // On the carousel, a drag after the corner turns it one slot, as on a menu never cornered.
    std::vector<std::vector<std::string>> orders;
    std::vector<std::string> unturned;
    // The first round never opens the corner and gives the order that the second has to match.
    for (const bool cornered : {false, true}) {
        openCornerMenu();
        if (cornered) {
            openPanel();
            click("CornerClose_btn");
        }
        seconds(1);
        unturned = slotOrder();
        press(960);
        move(1060);
        move(1160);
        release();
        seconds(1);
        orders.push_back(slotOrder());
    }
    EXPECT_EQ(orders[0], orders[1]);
    // Without this check the test would also pass if the drag turned the carousel in neither
    // round.
    EXPECT_NE(orders[1], unturned);
}

}  // namespace
