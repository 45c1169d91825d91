/*
 * Checks the small parts behind the desktop window one at a time, without opening a window: the
 * child lock and its hint, the letterbox, the address opener, font lookup, picture motion, the
 * video driver check and the quit signals. Many tests walk a table of cases and put the case into
 * the failure message. ChildLock and LeaveHint take the time as an argument, so holds of several
 * seconds are tested without waiting. Two tests act on the real system: one starts a script as a
 * child process, the other raises signals in the test process itself.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "platform/desktop/ChildLock.h"
#include "platform/desktop/DesktopSounds.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/desktop/LeaveHint.h"
#include "platform/desktop/QuitSignals.h"
#include "platform/desktop/TextPainter.h"
#include "platform/desktop/UnseenVideoDriver.h"
#include "platform/drawing/Letterbox.h"
#include "platform/drawing/Motion.h"

namespace {

constexpr int kEscape = 41;
constexpr int kA = 4, kB = 5;

TEST(ChildLock, EscapeHeldAloneForThreeSecondsCompletesTheHold) {
    mb::ChildLock lock(true, kEscape);
    EXPECT_FALSE(lock.allowsClose());
    lock.keyDown(kEscape, 10);
    // The press at 10 completes three seconds later, at 13, so 12.99 is just too early.
    EXPECT_FALSE(lock.holdComplete(12.99));
    lock.keyDown(kEscape, 11);  // the key's own repeat does not restart the hold
    EXPECT_TRUE(lock.holdComplete(13));
    // Counted from the first press: 13.5 - 10 = 3.5. Had the repeat at 11 restarted the hold, this
    // would be 2.5.
    EXPECT_DOUBLE_EQ(lock.heldFor(13.5), 3.5);
}

TEST(ChildLock, AnotherKeyOrLettingGoStartsTheHoldAgain) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*act)(mb::ChildLock&);
        double completeAt;  // seconds: when the hold is complete, or 0 for never
    };
    const Case cases[] = {
        // Escape goes down at 0; something happens at 1.
        {"a child leans on more keys", [](mb::ChildLock& l) { l.keyDown(kA, 1); }, 0},
        {"the other key is let go again",
         [](mb::ChildLock& l) {
             // Escape stays down throughout but is alone again only from 1.5, so the three seconds
             // end at 1.5 + 3 = 4.5.
             l.keyDown(kA, 1);
             l.keyUp(kA, 1.5);
         },
         4.5},
        {"Escape is let go", [](mb::ChildLock& l) { l.keyUp(kEscape, 1); }, 0},
        {"Escape is pressed again",
         [](mb::ChildLock& l) {
             // The new press at 2 starts from nothing, so the hold completes at 2 + 3 = 5 and the
             // first second is lost.
             l.keyUp(kEscape, 1);
             l.keyDown(kEscape, 2);
         },
         5},
        {"the window loses the keyboard", [](mb::ChildLock& l) { l.releaseAll(); }, 0},
        {"a key that was never down goes up", [](mb::ChildLock& l) { l.keyUp(kB, 1); }, 3},
    };
    for (const Case& c : cases) {
        mb::ChildLock lock(true, kEscape);
        lock.keyDown(kEscape, 0);
        c.act(lock);
        // No hold can complete at 0, which leaves that value free to mean never; asking at 100 s
        // is far beyond any hold in the table.
        if (c.completeAt == 0) {
            EXPECT_FALSE(lock.holdComplete(100)) << c.what;
        } else {
            // Asking just before and exactly at the expected moment pins the completion to within
            // a hundredth of a second.
            EXPECT_FALSE(lock.holdComplete(c.completeAt - 0.01)) << c.what;
            EXPECT_TRUE(lock.holdComplete(c.completeAt)) << c.what;
        }
    }
}

TEST(ChildLock, WithoutTheLockTheWindowCloses) {
    EXPECT_TRUE(mb::ChildLock(false, kEscape).allowsClose());
    mb::SilentSounds silence;
    EXPECT_EQ(silence.playLeaveTune(), 0);
}

TEST(LeaveHint, ShowsOnTheSplashAndAfterOneKeyIsHeldAloneForASecond) {
    struct Case {
        const char* what;
        std::vector<int> keys;  // pressed at 0 s, in this order
        // The cases with 10 end before that time, so their keys stay down to the last frame.
        double releaseAt;       // every key let go then
        double at;              // when the frame asks
        bool splash;
        bool shows;
    };
    const Case cases[] = {
        {"the splash", {}, 0, 0.5, true, true},
        {"a scene, no key", {}, 0, 5, false, false},
        {"one key held under a second", {kA}, 10, 0.9, false, false},
        {"one key held a second", {kA}, 10, 1.0, false, true},
        {"Escape held a second", {kEscape}, 10, 1.5, false, true},
        {"several keys held, as a leaning child does", {kA, kB}, 10, 2, false, false},
        {"a held key let go: the hint stays a while",
         {kA},
         1.5,
         1.5 + mb::LeaveHint::kShowSeconds - 0.1,
         false,
         true},
        {"then it goes", {kA}, 1.5, 1.5 + mb::LeaveHint::kShowSeconds + 0.1, false, false},
    };
    for (const Case& c : cases) {
        mb::ChildLock lock(true, kEscape);
        mb::LeaveHint hint;
        for (int key : c.keys) lock.keyDown(key, 0);
        // The window asks every frame, as it draws.
        bool shows = false;
        // The hint remembers earlier frames, so it has to be asked in rising order of time, as
        // here every 0.05 s. The small 1e-9 keeps rounding in the repeated additions from dropping
        // the last frame.
        for (double t = 0; t <= c.at + 1e-9; t += 0.05) {
            // True for one frame only, the first at or after releaseAt: for 1.5 that is the frame
            // whose predecessor still lay before 1.5. Each key is thus let go once.
            if (t >= c.releaseAt && t - 0.05 < c.releaseAt)
                for (int key : c.keys) lock.keyUp(key, t);
            // Each frame overwrites the answer, so the one compared below belongs to the last
            // frame, at about c.at.
            shows = hint.shows(lock, c.splash, t);
        }
        EXPECT_EQ(shows, c.shows) << c.what;
    }
    // The splash flag is set here, which would show the hint under an active lock, so an open lock
    // has to outweigh the splash.
    mb::ChildLock open(false, kEscape);
    mb::LeaveHint none;
    EXPECT_FALSE(none.shows(open, true, 0)) << "without the lock there is nothing to leave";
}

TEST(Letterbox, FitsTheScreenEvenlyAndMapsThePointer) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {1920, 1080, 1, 0, 0},
        {1280, 720, 2.0f / 3, 0, 0},
        {1000, 750, 1000.0f / 1920, 0, (750 - 562.5f) / 2},  // 4:3: bars above and below
        {2560, 1080, 1, 320, 0},                             // wide: bars at the sides
    };
    for (const Case& c : cases) {
        // The smaller of the two ratios sets the scale and the space left over is halved. For
        // 1000x750 that is 1000/1920, about 0.52, against 750/1080, about 0.69: the picture is
        // 562.5 high, leaving 187.5, or 93.75 for each bar. For 2560x1080 the scale is 1 and 640
        // are left, 320 on each side.
        const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, c.w, c.h);
        EXPECT_FLOAT_EQ(box.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_NEAR(box.offsetX, c.offsetX, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(box.offsetY, c.offsetY, 1e-3) << c.w << "x" << c.h;
        // The centre of the window is the centre of the host's screen, from either corner.
        const mb::Vec2 centre = box.toPointer({c.w / 2.0f, c.h / 2.0f});
        EXPECT_NEAR(centre.x, 960, 1e-3);
        EXPECT_NEAR(centre.y, 540, 1e-3);
        // The two mappings are not inverses of each other: toWindow takes y downwards from the
        // top, while toPointer gives y upwards from the bottom. So 1080 here is the bottom edge,
        // at 656.25 in the 1000x750 window, and toPointer turns it into 0.
        const mb::Vec2 corner = box.toWindow({0, 1080});
        EXPECT_NEAR(corner.x, c.offsetX, 1e-3);
        EXPECT_NEAR(corner.y, c.h - c.offsetY, 1e-3);
        EXPECT_NEAR(box.toPointer(corner).y, 0, 1e-3) << "the bottom left is the pointer's origin";
    }
}

TEST(DesktopUrlOpener, HandsTheAddressAsOneArgumentWithoutAShell) {
    TempFolder folder;
    const auto record = folder.path() / "args.txt";
    // A stand-in for xdg-open that writes how many arguments it got and each one on a line.
    const auto opener = folder.write(
        "opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() + "'\n");
    // The script is started as a program, so it needs the execute permission.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    mb::Log diagnostics;
    mb::DesktopUrlOpener urls("https://store.example", diagnostics, opener.string());

    // A shell would end the command at the semicolon, run touch, and replace $(id) with that
    // command's output. Passed as a plain argument, the text arrives unchanged.
    const std::string tricky = "https://store.example/x?id=a;touch${IFS}pwned&b=$(id)";
    ASSERT_TRUE(urls.open(tricky));
    // The script runs as a separate process, so its record can be read only after it has ended.
    urls.waitForAll();
    // The leading 1 is the script's argument count: an address split at any point would give a
    // higher number.
    EXPECT_EQ(readText(record), "1\n" + tricky + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
    EXPECT_EQ(diagnostics.lines().back(), "open-url: " + tricky);

    // With the old record gone, a record found later could come only from the refused address.
    std::filesystem::remove(record);
    EXPECT_FALSE(urls.open("https://evil.example/store"));
    urls.waitForAll();
    EXPECT_FALSE(std::filesystem::exists(record)) << "a refused address starts nothing";
    EXPECT_EQ(diagnostics.lines().back(),
              "refused to open \"https://evil.example/store\": only https pages of the store at "
              "https://store.example are opened");

    // Here the address is allowed but the opener does not exist, so open itself has to report that
    // the start failed.
    mb::DesktopUrlOpener missing("https://store.example", diagnostics,
                                 (folder.path() / "no-such-opener").string());
    EXPECT_FALSE(missing.open("https://store.example/x"));
    EXPECT_NE(diagnostics.lines().back().find("open-url: cannot start"), std::string::npos);
}

// The fonts the setup installs (fonts-comic-neue, fonts-dejavu-core, fonts-noto-color-emoji).
TEST(Fonts, FontconfigFindsTheInstalledFontsByFamilyAndWeight) {
    EXPECT_EQ(mb::findTextFont().filename(), "ComicNeue-Bold.otf");
    EXPECT_EQ(mb::findEmojiFont().filename(), "NotoColorEmoji.ttf");
    EXPECT_EQ(mb::findFont({"DejaVu Sans:bold"}).filename(), "DejaVuSans-Bold.ttf");
    // The checks above compare names only; this one makes sure that the path leads to a file.
    EXPECT_TRUE(std::filesystem::exists(mb::findTextFont()));
}

TEST(Fonts, AFontThatIsNotInstalledIsMissingNotReplaced) {
    // Fontconfig answers these with its nearest substitute (DejaVu Sans Bold, Noto Color Emoji's
    // regular face); the lookup reports them as missing.
    EXPECT_EQ(mb::findFont({"No Such Family Anywhere:bold"}), std::filesystem::path());
    EXPECT_EQ(mb::findFont({"Noto Color Emoji:bold"}), std::filesystem::path());
    EXPECT_EQ(mb::findFont({}), std::filesystem::path());
    // The first family installed wins, in the order given.
    EXPECT_EQ(mb::findFont({"No Such Family Anywhere:bold", "DejaVu Sans:bold"}).filename(),
              "DejaVuSans-Bold.ttf");
    // Both families are installed, as the lookups in the test above show, so only their order can
    // decide.
    EXPECT_EQ(mb::findFont({"DejaVu Sans:bold", "Comic Neue:bold"}).filename(),
              "DejaVuSans-Bold.ttf");
}

TEST(Motion, StateNamesChooseHowAPictureMoves) {
    struct Case {
        const char* state;
        mb::MotionKind kind;
    };
    // Names count by the words in them, capitals or not: Dance_2 and Jump bounce as hop does, and
    // moonrise rises although it begins like moo, which pulses. Only the empty name gets no
    // motion.
    const Case cases[] = {
        {"hop", mb::MotionKind::Bounce},    {"Dance_2", mb::MotionKind::Bounce},
        {"Jump", mb::MotionKind::Bounce},   {"sway", mb::MotionKind::Sway},
        {"Walk", mb::MotionKind::Sway},     {"spin", mb::MotionKind::Spin},
        {"twirl", mb::MotionKind::Spin},    {"fade", mb::MotionKind::Fade},
        {"splash", mb::MotionKind::Splash}, {"moveFinger", mb::MotionKind::Tap},
        {"ClimbUp", mb::MotionKind::Rise},  {"moonrise", mb::MotionKind::Rise},
        {"idle", mb::MotionKind::Idle},     {"moo", mb::MotionKind::Pulse},
        {"", mb::MotionKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(mb::motionFor(c.state), c.kind) << c.state;

    // The second argument runs from 0 to 1 through the motion. Fade drops evenly, 1, 0.5, 0, and a
    // quarter of a spin is 90 degrees.
    EXPECT_FLOAT_EQ(mb::lookAt(mb::MotionKind::Fade, 0).alpha, 1);
    EXPECT_FLOAT_EQ(mb::lookAt(mb::MotionKind::Fade, 0.5f).alpha, 0.5f);
    EXPECT_FLOAT_EQ(mb::lookAt(mb::MotionKind::Fade, 1).alpha, 0);
    EXPECT_GT(mb::lookAt(mb::MotionKind::Bounce, 0.5f).lift, 0.2f);
    EXPECT_FLOAT_EQ(mb::lookAt(mb::MotionKind::Bounce, 0).lift, 0);
    EXPECT_FLOAT_EQ(mb::lookAt(mb::MotionKind::Spin, 0.25f).rotation, 90);
    EXPECT_LT(mb::lookAt(mb::MotionKind::Splash, 0).scale, 1);
    EXPECT_FLOAT_EQ(mb::lookAt(mb::MotionKind::Splash, 1).scale, 1);
}

// SDL's drivers that show nothing serve only when SDL_VIDEODRIVER names them, as SDL reads it.
TEST(UnseenVideoDriver, OffscreenAndDummyServeOnlyWhenNamed) {
    // The named value is a comma-separated list in which any entry may match, without regard to
    // case. An entry has to match as a whole, so offscreenx does not admit offscreen, and an empty
    // value counts like an unset one.
    const struct {
        const char* driver;
        const char* named;
        bool refused;
    } cases[] = {
        {"x11", nullptr, false},
        {"wayland", "wayland", false},
        {"offscreen", nullptr, true},
        {"offscreen", "", true},
        {"dummy", nullptr, true},
        {"offscreen", "x11", true},
        {"offscreen", "offscreen", false},
        {"offscreen", "OffScreen", false},
        {"offscreen", "x11,offscreen", false},
        {"dummy", "dummy,x11", false},
        {"offscreen", "offscreenx", true},
        {"dummy", "offscreen", true},
    };
    for (const auto& c : cases) {
        const std::string refusal = mb::unseenVideoDriverRefusal(c.driver, c.named);
        // An empty text means that the driver may serve. The message guards against a null name,
        // which must not be streamed.
        EXPECT_EQ(!refusal.empty(), c.refused)
            << c.driver << " named " << (c.named ? c.named : "-");
        if (c.refused) {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix.
            EXPECT_EQ(refusal.rfind("no display to open a window on (", 0), 0u) << refusal;
            EXPECT_NE(refusal.find("SDL_VIDEODRIVER=" + std::string(c.driver)), std::string::npos)
                << refusal;
        }
    }
}

// The handler only records the signal and the process goes on; a signal the process began with
// ignored (nohup) stays ignored; the handlers found before come back when the instance goes.
TEST(QuitSignals, EachSignalToEndIsCaughtUnlessItWasIgnoredAndTheEarlierHandlersComeBack) {
    for (const bool ignored : {false, true})
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            const std::string what = mb::QuitSignals::name(signal) + (ignored ? " ignored" : "");
            // Here, outside keeps the handler the test process had before, so that it can be put
            // back at the end of each round.
            struct sigaction start = {}, outside = {};
            start.sa_handler = ignored ? SIG_IGN : SIG_DFL;
            ASSERT_EQ(sigaction(signal, &start, &outside), 0);
            {
                // The inner block ends the instance's life before the handler is looked at again
                // below.
                mb::QuitSignals signals;
                EXPECT_EQ(signals.caught(), 0) << what;
                // In a single thread raise returns only after the handler has run, so caught can
                // be read at once. Without a handler, the default action would end the test
                // process.
                ASSERT_EQ(raise(signal), 0);
                EXPECT_EQ(signals.caught(), ignored ? 0 : signal) << what;
                if (!ignored) {
                    ASSERT_EQ(raise(signal == SIGTERM ? SIGINT : SIGTERM), 0);
                    EXPECT_EQ(signals.caught(), signal) << what << ": the first one stays";
                }
            }
            struct sigaction after = {};
            // One call does both jobs: it puts the outside handler back and reports the one found,
            // which must be the starting one again.
            ASSERT_EQ(sigaction(signal, &outside, &after), 0);
            EXPECT_EQ(after.sa_handler, start.sa_handler) << what;
        }
}

}  // namespace
