/*
 * Runs the real program on scripted input and checks what it leaves behind: exit code, console
 * output, analytics lines and JSON scene dumps. The CategoryScenes tests share one long run, made
 * before the first of them. Each test reads the dumps that the script wrote at chosen moments,
 * through a small reader that turns a channel or character into a short string to compare. Waits
 * in the script therefore decide the expected positions, seconds and visible figures, and changing
 * one can shift the numbers in several tests. The last test stands apart and starts the program
 * afresh for each scene.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "host/base/JsonData.h"

namespace {

// A scene dump written by the runner, read the way a person checking it would.
class Dump {
public:
    explicit Dump(const std::filesystem::path& file) {
        auto data = mb::readJsonFile(file);
        // Throwing keeps a test from going on without data: GoogleTest reports the exception, with
        // file name and reason, as a failure of that test.
        if (!data) throw std::runtime_error(file.string() + ": " + data.error());
        data_ = std::move(*data);
    }
    // Returns the first object whose whole path matches, hidden ones included, and throws when
    // none does, so callers can chain lookups without a null check. The reference points into
    // data_ and must not outlive this Dump.
    const mb::Data& object(const std::string& path) const {
        for (const mb::Data& o : data_.find("objects")->asArray())
            if (o.find("path")->asString() == path) return o;
        throw std::runtime_error("the dump has no object " + path);
    }
    bool shown(const std::string& path) const {
        return object(path).find("shownInHierarchy")->asBool();
    }
    // Gives the first component of that type on the object. Like object(), it throws with the
    // missing name rather than returning nothing.
    const mb::Data& component(const std::string& path, const std::string& type) const {
        for (const mb::Data& c : object(path).find("components")->asArray())
            if (c.find("type")->asString() == type) return c;
        throw std::runtime_error(path + " has no " + type);
    }
    const mb::Data& state(const std::string& path, const std::string& type) const {
        return *component(path, type).find("state");
    }
    // "clip state" of an audio channel, e.g. "piano_ode_to_joy playing".
    std::string channel(const std::string& path) const {
        const mb::Data* clip = component(path, "AudioChannel").find("fields")->find("clip");
        // A channel without a clip has a JSON null there, which reads as "none". The second half
        // is the "state" text inside the component's "state" object, hence the same key looked up
        // twice.
        return (clip->isNull() ? std::string("none") : clip->asString()) + " " +
               state(path, "AudioChannel").find("state")->asString();
    }
    double position(const std::string& path) const {
        return state(path, "AudioChannel").find("position")->asNumber();
    }
    // "state dance" of a character's animation state machine, e.g. "hop 1".
    std::string character(const std::string& path) const {
        const mb::Data& s = state(path, "Animator");
        // A stream prints the number 1 as "1", while std::to_string on a double would give
        // "1.000000" and break comparisons such as "hop 1".
        std::ostringstream out;
        out << s.find("state")->asString() << " "
            << s.find("parameters")->find("dance")->asNumber();
        return out.str();
    }
    std::string sprite(const std::string& path, const std::string& type) const {
        return component(path, type).find("fields")->find("sprite")->asString();
    }
    bool enabled(const std::string& path, const std::string& type) const {
        return component(path, type).find("enabled")->asBool();
    }
    // Counts the live sparkle copies of one key. Several objects can share the path key +
    // "/Sparkle", so this walks the whole list instead of using object(), which stops at the first
    // match. Each Destroyer component found adds one, and no match gives 0.
    int copiesOn(const std::string& key) const {
        int n = 0;
        for (const mb::Data& o : data_.find("objects")->asArray()) {
            if (o.find("path")->asString() != key + "/Sparkle") continue;
            for (const mb::Data& c : o.find("components")->asArray())
                n += c.find("type")->asString() == "Destroyer";
        }
        return n;
    }

private:
    mb::Data data_;
};

// Keeps the lines in their order and serves both outputs: "Level " picks out the console lines,
// "level_" the analytics JSON.
std::vector<std::string> levelLines(const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const std::string& l : all)
        if (l.find("level_") != std::string::npos || l.find("Level ") != std::string::npos)
            out.push_back(l);
    return out;
}

// A child's visit to every category scene from the menu: the keyboard held and slid over, the
// instruments and sounds tapped, modes switched, and back to the menu each time.
const char* kVisit = R"(wait 3
expect-scene MainScene
click Piano_btn
wait 1.5
expect-scene Piano
slide Key_0 Key_7 2
wait 0.6
dump DIR/piano-playing.json
wait 3
dump DIR/piano-paused.json
hold Keyboard 0.5
dump DIR/piano-resumed.json
wait 2.5
click 2
wait 0.3
hold Keyboard 1
dump DIR/piano-mode2.json
click Return_btn
wait 1.5
expect-scene MainScene
# The carousel turns one slot to the left: Instruments comes to the centre.
press 960 540
move 860 540
move 760 540
release
wait 1
click Instruments_btn
wait 1.5
expect-scene Instruments
click Instrument_0
wait 0.3
click Instrument_3
dump DIR/instruments-tapped.json
wait 1.5
dump DIR/instruments-rest.json
click 1
wait 1
click Instrument_2
dump DIR/instruments-mode1.json
click Return_btn
wait 1.5
expect-scene MainScene
press 960 540
move 860 540
move 760 540
release
wait 1
click Sounds_btn
wait 1.5
expect-scene Sounds
click Sound_2
dump DIR/sounds-pig.json
click 2
wait 1
click Sound_0
dump DIR/sounds-dog.json
click Return_btn
wait 1.5
expect-scene MainScene
# Two slots on, past the mini-games slot.
press 960 540
move 860 540
move 760 540
release
wait 1
press 960 540
move 860 540
move 760 540
release
wait 1
click Lullabies_btn
wait 1.5
expect-scene Lullabies
wait 4.5
dump DIR/lullabies-figures.json
click 1
wait 1.2
dump DIR/lullabies-star.json
click Return_btn
wait 1.5
expect-scene MainScene
)";

class CategoryScenes : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so all five tests look at the
    // same run. They only read its results and do not depend on each other's order.
    static void SetUpTestSuite() {
        folder = new TempFolder;
        // The dumps go to the test's own folder.
        std::string script = kVisit;
        // Replaces just the three letters of DIR and leaves the slash as separator, so
        // "DIR/sounds-pig.json" becomes the folder's path followed by "/sounds-pig.json".
        for (auto at = script.find("DIR/"); at != std::string::npos; at = script.find("DIR/", at))
            script.replace(at, 3, folder->path().string());
        run = new ProgramRun(runMusicBox(*folder, script, "--seed 3"));
    }
    static void TearDownTestSuite() {
        delete run;
        delete folder;
    }
    // Parses the file anew on each call. The tests keep the result in a local, which keeps alive
    // the data that the lookups refer to.
    static Dump dump(const std::string& name) { return Dump(folder->path() / name); }

    // Owned by the suite: null until SetUpTestSuite fills them, deleted in TearDownTestSuite. They
    // are static because GoogleTest makes a new fixture object for each test.
    static inline TempFolder* folder = nullptr;
    static inline ProgramRun* run = nullptr;
};

TEST_F(CategoryScenes, EachVisitIsOneLevelWithItsSecondsAndTheReturnButtonsReason) {
    ASSERT_EQ(run->exitCode, 0) << run->err;
    EXPECT_EQ(run->err, "");
    // Whole lists are compared, so an extra, missing or reordered level line fails too. The
    // seconds follow from the script: the waits, slides and holds between opening a scene and its
    // return click add up to 11.4 for Piano, 4.3 for Instruments, 2.5 for Sounds and 7.2 for
    // Lullabies, and the whole part is expected.
    EXPECT_EQ(levelLines(linesOf(run->out)),
              (std::vector<std::string>{
                  "[*****] Level started (Tallybox event) - Scene: Piano",
                  "[*****] Level finished (Tallybox event) - Seconds: 11 Scene: Piano",
                  "[*****] Level started (Tallybox event) - Scene: Instruments",
                  "[*****] Level finished (Tallybox event) - Seconds: 4 Scene: Instruments",
                  "[*****] Level started (Tallybox event) - Scene: Sounds",
                  "[*****] Level finished (Tallybox event) - Seconds: 2 Scene: Sounds",
                  "[*****] Level started (Tallybox event) - Scene: Lullabies",
                  "[*****] Level finished (Tallybox event) - Seconds: 7 Scene: Lullabies"}));
    // Builds the exact JSON text, key order included: start("piano", 1) gives
    // {"event":"level_start","params":{"level_name":"piano","level_count":1,"level_type":"normal"}}.
    auto start = [](const char* name, int count) {
        return R"({"event":"level_start","params":{"level_name":")" + std::string(name) +
               R"(","level_count":)" + std::to_string(count) + R"(,"level_type":"normal"}})";
    };
    // The time is a quoted string here while level_count is a bare number, and the text comparison
    // holds the program to both.
    auto finish = [](const char* name, int count, int seconds) {
        return R"({"event":"level_finish","params":{"level_name":")" + std::string(name) +
               R"(","level_count":)" + std::to_string(count) +
               R"(,"level_type":"normal","time":")" + std::to_string(seconds) +
               R"(","result":"home"}})";
    };
    // The level count runs on across scenes, from 1 to 4, rather than starting again for each one.
    EXPECT_EQ(levelLines(linesOf(readText(folder->path() / "data/analytics.jsonl"))),
              (std::vector<std::string>{start("piano", 1), finish("piano", 1, 11),
                                        start("instruments", 2), finish("instruments", 2, 4),
                                        start("sounds", 3), finish("sounds", 3, 2),
                                        start("lullabies", 4), finish("lullabies", 4, 7)}));
}

TEST_F(CategoryScenes, PianoPlaysWhileHeldPausesAfterTwoSecondsAndSparklesUnderTheFinger) {
    ASSERT_EQ(run->exitCode, 0) << run->err;
    // Taken 0.6 s after the slide ends, when the tune must still sound. The next dump comes 3 s
    // later, well past the two-second limit, so the pair brackets the pause.
    const Dump playing = dump("piano-playing.json");
    EXPECT_EQ(playing.channel("Audio/Channel_0"), "piano_ode_to_joy playing");
    const std::string bear = playing.character("Modes/Mode_0/Bear");
    EXPECT_EQ(playing.character("Modes/Mode_0/Bunny"), bear) << "the same dance for all";
    // Any of the five dances will do, so the check does not hang on what the seed picks, but state
    // name and parameter must belong together: "hop 2" would fail.
    EXPECT_TRUE(
        std::set<std::string>({"hop 1", "spin 2", "sway 3", "clap 4", "wiggle 5"}).count(bear))
        << bear;
    EXPECT_TRUE(playing.enabled("Modes/Mode_0/Background", "Parallax"));
    EXPECT_FALSE(playing.shown("Modes/Mode_1"));
    // The finger slid over every key in two seconds; the copies of the first key are gone by now,
    // those of the later keys still live.
    EXPECT_EQ(playing.copiesOn("Canvas/Keyboard/Key_0"), 0);
    // Starts at 2 because Key_1 lies between the expired and the live copies and is asserted
    // neither way.
    for (int key = 2; key < 8; ++key)
        EXPECT_EQ(playing.copiesOn("Canvas/Keyboard/Key_" + std::to_string(key)), 1) << key;

    const Dump paused = dump("piano-paused.json");
    EXPECT_EQ(paused.channel("Audio/Channel_0"), "piano_ode_to_joy paused");
    EXPECT_EQ(paused.character("Modes/Mode_0/Bear"), "idle 0");
    EXPECT_FALSE(paused.enabled("Modes/Mode_0/Background", "Parallax"));

    const Dump resumed = dump("piano-resumed.json");
    EXPECT_EQ(resumed.channel("Audio/Channel_0"), "piano_ode_to_joy playing");
    // Comparing the difference proves the tune went on: had it restarted from zero, the result
    // would be lower by the whole paused position.
    EXPECT_NEAR(resumed.position("Audio/Channel_0") - paused.position("Audio/Channel_0"), 0.53,
                0.01)
        << "held for half a second, from where it paused";

    const Dump mode2 = dump("piano-mode2.json");
    EXPECT_EQ(mode2.channel("Audio/Channel_0"), "piano_mary_had_a_little_lamb playing");
    // The keyboard was held for 1 s after the mode switch, so a new tune stands just past one
    // second.
    EXPECT_NEAR(mode2.position("Audio/Channel_0"), 1.03, 0.01) << "from its beginning";
    EXPECT_TRUE(mode2.shown("Modes/Mode_2/Lamb"));
    EXPECT_FALSE(mode2.shown("Modes/Mode_0"));
    EXPECT_NE(mode2.character("Modes/Mode_2/Lamb"), "idle 0");
    const std::vector<std::string> pictures = {mode2.sprite("Canvas/ModeButtons/0", "UiImage"),
                                               mode2.sprite("Canvas/ModeButtons/1", "UiImage"),
                                               mode2.sprite("Canvas/ModeButtons/2", "UiImage")};
    // The list index is the mode number, so in mode 2 only the third picture may be the lit one.
    EXPECT_EQ(pictures, (std::vector<std::string>{"bear_button_dim", "monkey_button_dim",
                                                  "lamb_button_lit"}));
}

TEST_F(CategoryScenes, InstrumentsPlayTheirOwnSoundsAndTheMusiciansRestAfterTheirDance) {
    ASSERT_EQ(run->exitCode, 0) << run->err;
    const Dump tapped = dump("instruments-tapped.json");
    // Instrument_0 was tapped 0.3 s before Instrument_3. Both channels must still play, which
    // shows that a second tap does not cut off the first sound.
    EXPECT_EQ(tapped.channel("Audio/Channel_0"), "instrument_violin playing");
    EXPECT_EQ(tapped.channel("Audio/Channel_3"), "instrument_flute playing");
    const std::string cat = tapped.character("Modes/Mode_0/Cat");
    EXPECT_NE(cat, "idle 0");
    EXPECT_EQ(tapped.character("Modes/Mode_0/Owl"), cat);

    const Dump rest = dump("instruments-rest.json");
    for (const char* who : {"Cat", "Bear", "Owl"})
        EXPECT_EQ(rest.character(std::string("Modes/Mode_0/") + who), "idle 0") << who;

    const Dump drums = dump("instruments-mode1.json");
    EXPECT_EQ(drums.channel("Audio/Channel_2"), "instrument_cymbal playing");
    // A stopped channel keeps its clip, so the violin's name is still there and only the state has
    // changed.
    EXPECT_EQ(drums.channel("Audio/Channel_0"), "instrument_violin stopped")
        << "the switch stopped every channel";
    // Each mode has its own button objects, so the same button name is checked under both parents:
    // one shown, the other hidden.
    EXPECT_TRUE(drums.shown("Modes/Mode_1/Buttons/Instrument_2"));
    EXPECT_FALSE(drums.shown("Modes/Mode_0/Buttons/Instrument_2"));
}

TEST_F(CategoryScenes, SoundsSetTheirOwnCharacterPerformingAndButtonsFollowTheMode) {
    ASSERT_EQ(run->exitCode, 0) << run->err;
    const Dump pig = dump("sounds-pig.json");
    EXPECT_EQ(pig.channel("Audio/Channel_2"), "sound_pig playing");
    EXPECT_EQ(pig.character("Modes/Mode_0/Pig"), "perform 1");
    // The other five animals must stay idle, unlike the musicians, who all dance at one tap.
    for (const char* other : {"Cow", "Sheep", "Horse", "Rooster", "Duck"})
        EXPECT_EQ(pig.character(std::string("Modes/Mode_0/") + other), "idle 0") << other;

    const Dump dog = dump("sounds-dog.json");
    EXPECT_EQ(dog.channel("Audio/Channel_0"), "sound_dog playing");
    EXPECT_EQ(dog.channel("Audio/Channel_2"), "sound_pig stopped");
    EXPECT_EQ(dog.character("Modes/Mode_2/Dog"), "perform 1");
    std::vector<std::string> pictures;
    for (int j = 0; j < 6; ++j)
        pictures.push_back(dog.sprite("Canvas/SoundButtons/Sound_" + std::to_string(j), "UiImage"));
    // The sound buttons are the same six objects in every mode checked here, so the switch shows
    // in their sprites rather than in which objects are visible.
    EXPECT_EQ(pictures, (std::vector<std::string>{"dog", "cat", "rubber_duck", "kettle",
                                                  "fire_truck", "vacuum_cleaner"}));
}

TEST_F(CategoryScenes, LullabiesShowTheirFiguresOneByOneAndEachModeSingsItsOwnLullaby) {
    ASSERT_EQ(run->exitCode, 0) << run->err;
    const Dump first = dump("lullabies-figures.json");
    EXPECT_EQ(first.channel("Audio/Channel_0"), "lullaby_brahms playing");
    for (int i = 0; i < 4; ++i) {
        const std::string figure = "Figures/Figure_" + std::to_string(i);
        EXPECT_TRUE(first.shown(figure)) << i;
        EXPECT_EQ(first.sprite(figure, "SpriteRenderer"), "sheep");
    }

    const Dump star = dump("lullabies-star.json");
    EXPECT_EQ(star.channel("Audio/Channel_0"), "lullaby_twinkle playing");
    // The dump follows the click on mode 1 by 1.2 s, so this position means the new lullaby began
    // with the switch.
    EXPECT_NEAR(star.position("Audio/Channel_0"), 1.22, 0.01);
    EXPECT_EQ(star.state("NightMode", "Animator").find("state")->asString(), "moonrise")
        << "the night started over";
    const std::vector<bool> shown = {star.shown("Figures/Figure_0"), star.shown("Figures/Figure_1"),
                                     star.shown("Figures/Figure_2"),
                                     star.shown("Figures/Figure_3")};
    // All four figures were out before the switch. Only the first being shown again proves that
    // the one-by-one sequence restarted.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false}));
    // Figure_3 is still hidden at this moment but already carries the new mode's picture; the
    // lookup works on hidden objects as well.
    EXPECT_EQ(star.sprite("Figures/Figure_3", "SpriteRenderer"), "star");
    EXPECT_EQ(star.character("Modes/Mode_1/Owl"), "sleep 0");
}

// Started straight from the command line, each scene plays with the services of a launch and
// leaves to the menu, with nothing for the runner to complain about.
TEST(CategorySceneStart, EachSceneOpenedWithTheSceneOptionPlaysAndReturns) {
    struct Case {
        const char* scene;
        const char* play;
    };
    // Each play text ends with a newline, because the script below is joined from pieces and the
    // next command must start on its own line.
    const Case cases[] = {{"Piano", "slide Key_0 Key_7 1\nhold Keyboard 1\n"},
                          {"Instruments", "click Instrument_1\nclick 2\n"},
                          {"Sounds", "click Sound_3\nwait 0.7\nclick 1\n"},
                          {"Lullabies", "wait 4.5\nclick 2\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new folder for each scene keeps data saved by one run away from the next.
        TempFolder folder;
        const std::string scene = c.scene;
        const ProgramRun run =
            runMusicBox(folder,
                        "expect-scene " + scene + "\nwait 1\n" + c.play +
                            "wait 1\nclick Return_btn\nwait 1.5\nexpect-scene MainScene\n"
                            "expect-log [*****] Level started (Tallybox event) - Scene: " +
                            scene + "\n",
                        "--scene " + scene);
        // EXPECT rather than ASSERT, since ASSERT would leave the whole test and skip the
        // remaining scenes. SCOPED_TRACE names the scene that failed.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The text stops before the number, so the check asks for a finished level without fixing
        // how long it lasted.
        EXPECT_NE(run.out.find("[*****] Level finished (Tallybox event) - Seconds: "),
                  std::string::npos)
            << run.out;
    }
}

}  // namespace
