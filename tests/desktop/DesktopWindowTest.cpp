// The desktop backend in a real window (under Xvfb in the test run), on the fixed step.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "RunProgram.h"
#include "SceneDumps.h"
#include "TempFolder.h"
#include "flow/SplashScreen.h"
#include "host/base/JsonData.h"
#include "host/components/HostComponents.h"
#include "host/core/ClipCatalogue.h"
#include "host/core/Engine.h"
#include "launch/GameComponents.h"
#include "platform/desktop/DesktopSounds.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FullScreen.h"
#include "platform/desktop/Painter.h"
#include "reporting/AdController.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";

class DesktopWindow : public ::testing::Test {
protected:
    // The registry is filled here because open() passes it to the engine, which goes on to start a
    // scene.
    DesktopWindow() {
        mb::registerHostComponents(registry);
        mb::registerGameComponents(registry);
    }

    // A window (or, locked, full screen) on an engine with the project's scenes.
    void open(bool windowed, int width = 1280, int height = 720) {
        // Each test launches afresh, splash included.
        mb::SplashScreen::splashScreenAnimEnd = false;
        mb::EngineOptions options;
        options.assetsDir = kAssets;
        options.dataDir = data.path();
        options.seed = 1;
        engine = std::make_unique<mb::Engine>(options, registry, devices);
        mb::WindowOptions desktop;
        desktop.windowed = windowed;
        desktop.windowWidth = width;
        desktop.windowHeight = height;
        desktop.artFile = kAssets / "art" / "sprites.json";
        desktop.cacheDir = cache.path();
        backend = std::make_unique<mb::DesktopWindow>(*engine, desktop, errors);
        ASSERT_TRUE(backend->open()) << errors.str();
        ASSERT_TRUE(engine->start());
    }
    // One frame as the window plays it, on the fixed step.
    void frame() {
        backend->handleEvents();
        backend->feedPointer();
        engine->step();
        backend->drawFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void untilScene(const std::string& name, int most = 600) {
        for (int i = 0; i < most && engine->currentSceneName() != name; ++i) frame();
        ASSERT_EQ(engine->currentSceneName(), name);
    }
    const mb::DrawItem* drawn(const std::string& name) const {
        for (const mb::DrawItem& i : backend->drawing().items())
            if (i.object && i.object->name() == name) return &i;
        return nullptr;
    }
    // Where an object is drawn, in window pixels.
    mb::Vec2 onWindow(const std::string& name) const {
        const mb::DrawItem* item = drawn(name);
        if (!item) throw std::runtime_error("nothing drawn for " + name);
        return backend->letterbox().toWindow({item->centreX, item->centreY});
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The left mouse button going down or up at a window point.
    SDL_Event button(SDL_EventType type, mb::Vec2 at) const {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(backend->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        return e;
    }
    void click(mb::Vec2 at) {
        push(button(SDL_MOUSEBUTTONDOWN, at));
        frame();
        push(button(SDL_MOUSEBUTTONUP, at));
        frame();
    }
    // A finger event at a window pixel; SDL gives fingers in fractions of the window.
    void finger(SDL_EventType type, SDL_FingerID id, mb::Vec2 at) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(backend->renderer(), &w, &h);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / static_cast<float>(w);
        e.tfinger.y = at.y / static_cast<float>(h);
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
        e.tfinger.windowID = SDL_GetWindowID(backend->window());
        push(e);
    }
    void key(SDL_EventType type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(backend->window());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        push(e);
    }
    // The screenshot's pixel as red, green and blue.
    // How bright a square around a point is on average, 0 to 765.
    static int brightness(SDL_Surface* shot, mb::Vec2 at, int half) {
        long sum = 0, n = 0;
        for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
            for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
                const SDL_Color c = pixel(shot, x, y);
                sum += c.r + c.g + c.b;
                ++n;
            }
        return static_cast<int>(sum / n);
    }
    static SDL_Color pixel(SDL_Surface* shot, int x, int y) {
        SDL_Color c{};
        const Uint8* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch +
                         x * shot->format->BytesPerPixel;
        Uint32 value = 0;
        std::memcpy(&value, p, shot->format->BytesPerPixel);
        SDL_GetRGB(value, shot->format, &c.r, &c.g, &c.b);
        return c;
    }
    SDL_Surface* screenshot(const std::string& name) {
        const auto file = shots.path() / name;
        const std::string error = backend->saveScreenshot(file);
        if (!error.empty()) throw std::runtime_error(error);
        if (const char* keep = std::getenv("MUSICBOX_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        SDL_Surface* s = IMG_Load(file.c_str());
        if (!s) throw std::runtime_error(IMG_GetError());
        return s;
    }

    TempFolder data, cache, shots;
    mb::ComponentRegistry registry;
    // The services the next engine opened is built with; the network outlives the engine.
    std::unique_ptr<mb::SimulatedAdNetwork> network;
    mb::DeviceServices devices;
    std::unique_ptr<mb::Engine> engine;
    std::ostringstream errors;
    std::unique_ptr<mb::DesktopWindow> backend;
};

TEST_F(DesktopWindow, LaunchesToTheMenuAndShowsItsPictures) {
    open(true);
    frames(60);  // the fade-in is over
    SDL_Surface* splash = screenshot("splash.png");
    EXPECT_EQ(splash->w, 1280);
    EXPECT_EQ(splash->h, 720);
    EXPECT_GT(brightness(splash, {640, 360}, 200), 300) << "the splash is a picture, not black";
    SDL_FreeSurface(splash);

    untilScene("MainScene");
    frames(60);  // the fade-in is over
    SDL_Surface* menu = screenshot("menu.png");
    const int slot = brightness(menu, onWindow("PianoSlot"), 40);
    const int between = brightness(menu, {640, 120}, 20);
    EXPECT_NE(slot, between) << "the piano slot's picture shows where it is";
    EXPECT_GT(between, 100) << "over the menu's background picture";
    SDL_FreeSurface(menu);
    EXPECT_EQ(errors.str(), "");
    // The two runs of 60 frames alone make 120, so this holds however soon the menu came.
    EXPECT_GT(backend->framesDrawn(), 100);
}

TEST_F(DesktopWindow, TheCentreSlotIsDrawnLargerThanItsNeighboursInTheMiddle) {
    open(true);
    untilScene("MainScene");
    frames(60);
    const mb::DrawItem* centre = drawn("PianoSlot");
    ASSERT_TRUE(centre);
    // Positions in the drawing list are in host units, so the middle is 960, 540 whatever the
    // window's size.
    EXPECT_NEAR(centre->centreX, 960, 1);
    EXPECT_NEAR(centre->centreY, 540, 1);
    for (const char* neighbour : {"InstrumentsSlot", "LullabiesSlot"}) {
        const mb::DrawItem* n = drawn(neighbour);
        ASSERT_TRUE(n) << neighbour;
        // An item's width is its size before scaling, so the sizes seen on screen are compared by
        // multiplying in each item's scale.
        EXPECT_GT(centre->width * centre->scale, 1.5f * n->width * n->scale) << neighbour;
        EXPECT_NEAR(n->centreY, 540, 1) << neighbour;
        // 3.5 * 108 is 378, which puts the neighbours' centres at 582 and 1338; fabs lets one
        // check serve both sides.
        EXPECT_NEAR(std::fabs(n->centreX - 960), 3.5f * 108, 1) << neighbour;
    }
}

TEST_F(DesktopWindow, AClickAtACategorysScreenPositionOpensIt) {
    open(true);
    untilScene("MainScene");
    frames(60);
    click(onWindow("PianoSlot"));
    untilScene("Piano", 120);
}

// A quick tap can press and lift between two frames; the host still sees it pressed for one.
TEST_F(DesktopWindow, ATapThatLiftsBeforeTheNextFrameStillOpensTheCategory) {
    open(true);
    untilScene("MainScene");
    frames(60);
    const mb::Vec2 at = onWindow("PianoSlot");
    // Both events are queued before any frame runs, so one handleEvents() can take them together.
    // The engine must still get the press in one frame and the lift in the next, or a quick tap
    // would be lost.
    push(button(SDL_MOUSEBUTTONDOWN, at));
    push(button(SDL_MOUSEBUTTONUP, at));
    frame();
    EXPECT_TRUE(engine->input().pointerPressed()) << "pressed for the frame of the tap";
    frame();
    EXPECT_TRUE(engine->input().pointerReleased()) << "and lifted the frame after";
    untilScene("Piano", 120);
}

TEST_F(DesktopWindow, AFingerTapOnACategoryOpensItAsAClickDoes) {
    open(true);
    untilScene("MainScene");
    frames(60);
    const mb::Vec2 at = onWindow("PianoSlot");
    finger(SDL_FINGERDOWN, 7, at);
    frame();
    EXPECT_TRUE(engine->input().pointerHeld());
    EXPECT_EQ(engine->input().touchCount(), 1);
    finger(SDL_FINGERUP, 7, at);
    frame();
    EXPECT_FALSE(engine->input().pointerHeld());
    untilScene("Piano", 120);
}

TEST_F(DesktopWindow, FingersCountAsTouchesAndTheFirstOneDownIsThePointer) {
    open(true);
    untilScene("MainScene");
    frames(60);
    const mb::Letterbox box = backend->letterbox();
    // Allows a difference of less than one unit, because a finger's position goes through
    // fractions of the window and back.
    const auto near = [](mb::Vec2 a, mb::Vec2 b) {
        return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1;
    };
    const mb::Vec2 first{300, 200}, second{900, 500}, moved{350, 260};
    finger(SDL_FINGERDOWN, 1, first);
    frame();
    EXPECT_EQ(engine->input().touchCount(), 1);
    finger(SDL_FINGERDOWN, 2, second);
    frame();
    EXPECT_EQ(engine->input().touchCount(), 2);
    EXPECT_TRUE(near(engine->input().pointerPosition(), box.toPointer(first)));
    // The second finger moving leaves the pointer; the first one moving takes it along.
    finger(SDL_FINGERMOTION, 2, {950, 520});
    frame();
    EXPECT_TRUE(near(engine->input().pointerPosition(), box.toPointer(first)));
    finger(SDL_FINGERMOTION, 1, moved);
    frame();
    EXPECT_TRUE(near(engine->input().pointerPosition(), box.toPointer(moved)));
    // The first finger up: the one still down is the pointer, which stays held.
    finger(SDL_FINGERUP, 1, moved);
    frame();
    EXPECT_EQ(engine->input().touchCount(), 1);
    EXPECT_TRUE(engine->input().pointerHeld());
    // The pointer passes from one finger to the other without a release, which would otherwise
    // count as a lift in the middle of a touch.
    EXPECT_FALSE(engine->input().pointerReleased());
    // The new place is where the second finger moved to while it was not yet the pointer, so the
    // positions of waiting fingers must be kept up to date too.
    EXPECT_TRUE(near(engine->input().pointerPosition(), box.toPointer({950, 520})));
    finger(SDL_FINGERUP, 2, {950, 520});
    frame();
    EXPECT_EQ(engine->input().touchCount(), 0);
    EXPECT_TRUE(engine->input().pointerReleased());
}

// The interstitial's close button answers the first tap after the interstitial shows, whatever
// the pointer did just before: a press right after another one, or a finger tapping while
// another rests on the screen. The tap never reaches the menu under the interstitial.
TEST_F(DesktopWindow, TheInterstitialsCloseButtonWorksFromTheFirstFrameItShows) {
    enum class Before { Nothing, AClickElsewhere, AFingerResting };
    for (const Before before : {Before::Nothing, Before::AClickElsewhere, Before::AFingerResting}) {
        SCOPED_TRACE(static_cast<int>(before));
        backend.reset();
        engine.reset();
        network = std::make_unique<mb::SimulatedAdNetwork>(mb::AdNetworkConfig{}, 1);
        devices.ads = network.get();
        open(true);
        engine->addFrameBoundaryHook([this](double t) { network->pump(t); });
        untilScene("MainScene");
        frames(90);
        ASSERT_TRUE(mb::AdController::instance->IsInterstitialReady());
        const mb::Vec2 elsewhere{100, 100};
        if (before == Before::AFingerResting) {
            finger(SDL_FINGERDOWN, 1, elsewhere);
            frame();
        }
        mb::AdController::instance->ShowInterstitial();
        if (before == Before::AClickElsewhere) {
            push(button(SDL_MOUSEBUTTONDOWN, elsewhere));
            push(button(SDL_MOUSEBUTTONUP, elsewhere));
        }
        frame();  // the interstitial goes up at the end of this frame, and is drawn
        ASSERT_TRUE(network->screen().interstitialShowing);

        const mb::ScreenRect c = mb::SceneDrawing::interstitialCloseButton(engine->screenWidth());
        const mb::Vec2 close =
            backend->letterbox().toWindow({c.x + c.width / 2, c.y + c.height / 2});
        if (before == Before::AFingerResting) {
            finger(SDL_FINGERDOWN, 2, close);
            finger(SDL_FINGERUP, 2, close);
        } else {
            push(button(SDL_MOUSEBUTTONDOWN, close));
            push(button(SDL_MOUSEBUTTONUP, close));
        }
        frame();
        EXPECT_FALSE(network->screen().interstitialShowing) << "closed by the first tap";
        EXPECT_FALSE(engine->input().pointerPressed()) << "the tap stays on the interstitial";
        if (before == Before::AFingerResting) finger(SDL_FINGERUP, 1, elsewhere);
        frames(2);
    }
    backend.reset();
    engine.reset();
}

TEST_F(DesktopWindow, AResizeKeepsTheLayout) {
    open(true);
    untilScene("MainScene");
    frames(60);
    // A copy, because the frames played below replace the drawing.
    const mb::DrawItem before = *drawn("InstrumentsSlot");
    // 4:3: the host's screen is letterboxed with bars above and below.
    SDL_SetWindowSize(backend->window(), 1000, 750);
    SDL_Event e;
    // The window system may take a while to resize the window, so this waits up to 50 times 100
    // ms. SDL_WaitEventTimeout takes the event off the queue; it is pushed back so that
    // handleEvents() sees it.
    for (int i = 0; i < 50 && backend->letterbox().scale != 1000.0f / 1920; ++i) {
        if (SDL_WaitEventTimeout(&e, 100)) SDL_PushEvent(&e);
        backend->handleEvents();
    }
    ASSERT_FLOAT_EQ(backend->letterbox().scale, 1000.0f / 1920);
    // The drawing list and the screenshot need a frame drawn at the new size.
    frames(1);
    const mb::DrawItem after = *drawn("InstrumentsSlot");
    EXPECT_FLOAT_EQ(after.centreX, before.centreX);
    EXPECT_FLOAT_EQ(after.centreY, before.centreY);
    EXPECT_FLOAT_EQ(after.width, before.width);
    SDL_Surface* shot = screenshot("resized.png");
    EXPECT_EQ(shot->h, 750);
    // At a scale of 1000 / 1920 the 1080 units take 562.5 of the 750 rows, leaving bars of about
    // 94 rows each; row 20 is well inside the upper one.
    const SDL_Color bar = pixel(shot, 500, 20);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "a black bar above the screen";
    SDL_FreeSurface(shot);
    // onWindow() uses the new letterbox, so this shows that clicks are mapped by the new size as
    // well.
    click(onWindow("PianoSlot"));
    untilScene("Piano", 120);
}

TEST_F(DesktopWindow, TheChildLockIgnoresACloseRequestAndLeavesAfterAThreeSecondEscapeHold) {
    open(false);
    EXPECT_TRUE(backend->childLock().engaged());
    EXPECT_TRUE(SDL_GetWindowFlags(backend->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    frames(1);
    EXPECT_EQ(SDL_GetWindowKeyboardGrab(backend->window()), SDL_TRUE);
    // The splash tells a grown-up how to leave.
    const auto& items = backend->drawing().items();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const mb::DrawItem& i) {
        return i.text == mb::DesktopWindow::kLeaveHint;
    }));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    frames(2);
    EXPECT_FALSE(backend->leaving()) << "the close button does not leave";
    // A single key, and Escape while a child leans on another key, do not leave either.
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    frames(240);
    EXPECT_FALSE(backend->leaving());
    key(SDL_KEYUP, SDL_SCANCODE_A);
    frames(179);
    EXPECT_FALSE(backend->leaving()) << "just short of three seconds alone";
    frames(2);
    EXPECT_TRUE(backend->leaving());
}

// The test display has no window manager, as a kiosk session has none: the locked window still
// covers the whole display, draws at its size, and tells a grown-up the way out, on standard
// error, on the splash and again whenever one key is held alone for a second.
TEST_F(DesktopWindow, LockedItFillsTheDisplayAndTellsTheWayOutWhereAGrownUpLooks) {
    open(false);
    frames(1);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    EXPECT_TRUE(mb::coversItsDisplay(backend->window()));
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(backend->renderer(), &w, &h);
    EXPECT_EQ(w, display.w);
    EXPECT_EQ(h, display.h);
    EXPECT_NE(errors.str().find(mb::DesktopWindow::kLeaveHint), std::string::npos) << errors.str();

    const auto hintShown = [this]() -> const mb::DrawItem* {
        for (const mb::DrawItem& i : backend->drawing().items())
            if (i.text == mb::DesktopWindow::kLeaveHint) return &i;
        return nullptr;
    };
    const mb::DrawItem* hint = hintShown();
    ASSERT_TRUE(hint) << "on the splash";
    EXPECT_LT(hint->centreY, 100.0f) << "across the top";
    EXPECT_EQ(&backend->drawing().items().back(), hint) << "over everything, ads included";
    untilScene("MainScene");
    frames(1);
    EXPECT_FALSE(hintShown());
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    frames(50);
    EXPECT_FALSE(hintShown()) << "a key pressed for less than a second";
    frames(15);
    EXPECT_TRUE(hintShown()) << "a key held alone for a second";
    key(SDL_KEYUP, SDL_SCANCODE_A);
    frames(2);
    EXPECT_TRUE(hintShown()) << "it stays a while after the key is let go";
}

// The window's key events reach the engine as held keys: down until their key-up, and all let go
// when the window loses the keyboard, since no key-up comes then.
TEST_F(DesktopWindow, KeysAreHeldFromTheirPressToTheirReleaseOrALostFocus) {
    open(true);
    untilScene("MainScene");
    const auto held = [&] { return engine->input().keysHeld(); };
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    frames(2);
    EXPECT_EQ(held(), (std::set<std::string>{"A"}));
    key(SDL_KEYDOWN, SDL_SCANCODE_B);
    frames(1);
    EXPECT_EQ(held(), (std::set<std::string>{"A", "B"}));
    key(SDL_KEYUP, SDL_SCANCODE_A);
    frames(1);
    EXPECT_EQ(held(), (std::set<std::string>{"B"}));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = SDL_GetWindowID(backend->window());
    push(lost);
    frames(1);
    EXPECT_TRUE(held().empty());
}

// The goodbye tune sounds once, and the app closes when it is over.
TEST_F(DesktopWindow, AfterTheEscapeHoldTheGoodbyeTunePlaysBeforeTheAppCloses) {
    // Counts the calls and claims a length of half a second, which is 30 frames, without making
    // any sound.
    struct Tune : mb::DesktopSounds {
        int played = 0;
        double playLeaveTune() override {
            ++played;
            return 0.5;
        }
    } tune;
    open(false);
    backend->setSounds(&tune);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    // The hold is complete at about frame 180, so at 182 the tune has started but not ended; the
    // 30 frames below carry the count to 212, past its end at about 210.
    frames(182);
    EXPECT_EQ(tune.played, 1);
    EXPECT_FALSE(backend->leaving()) << "the tune is still playing";
    frames(30);
    EXPECT_TRUE(backend->leaving());
    // Escape is still down here, so a hold that goes on must not start the tune again.
    EXPECT_EQ(tune.played, 1);
    // The backend belongs to the fixture and outlives this local object, so its pointer is cleared
    // before the object goes.
    backend->setSounds(nullptr);
}

TEST_F(DesktopWindow, WithoutTheLockTheCloseButtonLeaves) {
    open(true);
    EXPECT_FALSE(backend->childLock().engaged());
    EXPECT_EQ(SDL_GetWindowKeyboardGrab(backend->window()), SDL_FALSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    frames(1);
    EXPECT_TRUE(backend->leaving());
}

TEST_F(DesktopWindow, TheFrameRateReadoutIsDrawnAcrossTheTop) {
    open(true);
    const auto part = mb::readJsonFile(kAssets / "scenes" / "parts" / "FPSDisplay.json");
    ASSERT_TRUE(part) << part.error();
    ASSERT_TRUE(engine->loadSceneData("FPSDisplay", *part, "FPSDisplay.json"));
    ASSERT_TRUE(engine->start());
    frames(1);
    const mb::DrawItem& readout = backend->drawing().items().back();
    EXPECT_EQ(readout.text, "1.7 ms (600 fps)");
    EXPECT_EQ(readout.fontSize, 72);
    EXPECT_FLOAT_EQ(readout.centreY, 10.5f);
    SDL_Surface* shot = screenshot("readout.png");
    // Somewhere along the top rows, the readout's red.
    bool red = false;
    for (int y = 0; y < 40 && !red; ++y)
        for (int x = 500; x < 780 && !red; ++x) {
            const SDL_Color c = pixel(shot, x, y);
            red = c.r > 200 && c.g < 110 && c.b < 120;
        }
    EXPECT_TRUE(red);
    SDL_FreeSurface(shot);
}

TEST_F(DesktopWindow, EveryEmojiOfTheCatalogueIsInTheEmojiFont) {
    // TTF_OpenFont needs SDL_ttf started, which this test leaves to open().
    open(true);
    std::string error;
    const auto art = mb::ArtCatalogue::load(kAssets / "art" / "sprites.json", error);
    ASSERT_TRUE(art) << error;
    TTF_Font* font = TTF_OpenFont(mb::findEmojiFont().c_str(), 109);
    ASSERT_TRUE(font) << "install fonts-noto-color-emoji";
    for (const std::string& emoji : art->emojiTexts()) {
        // The first code point of each: a sequence's later ones join or modify it.
        const auto* b = reinterpret_cast<const unsigned char*>(emoji.data());
        // Decodes UTF-8 by the lead byte: F0 and up starts four bytes, E0 and up three. Each later
        // byte gives its low six bits. For example F0 9F 90 B6 gives 1F000 + 400 + 36, which is
        // 1F436.
        Uint32 cp = b[0];
        if (b[0] >= 0xF0)
            cp = ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) |
                 (b[3] & 0x3Fu);
        else if (b[0] >= 0xE0)
            cp = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
        // The 32-bit call is needed because many emoji lie above FFFF, beyond the 16-bit one.
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << std::hex << cp;
    }
    TTF_CloseFont(font);
}

TEST(DesktopRun, AScriptPlaysInAWindowAndWritesItsScreenshots) {
    TempFolder folder;
    // The waits add up to five seconds, so the screenshots at 1, 3 and 5 seconds fall during the
    // splash, at the menu and after the click has opened the piano.
    const auto script = folder.write("s.txt",
                                     "wait 3\nexpect-scene MainScene\nclick Piano_btn\n"
                                     "wait 2\nexpect-scene Piano\n");
    const auto shot = [&](const char* name) { return (folder.path() / name).string(); };
    const ProgramRun run = runMusicBoxWith(
        folder, "--windowed --fast --seed 1 --data-dir '" + (folder.path() / "data").string() +
                    "' --script '" + script.string() + "' --screenshot-at 1 '" +
                    shot("splash.png") + "' --screenshot-at 3 '" + shot("menu.png") +
                    "' --screenshot-at 5 '" + shot("piano.png") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"splash.png", "menu.png", "piano.png"}) {
        SDL_Surface* s = IMG_Load(shot(name).c_str());
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->w, 1280);
        SDL_FreeSurface(s);
    }
    // A screenshot after the run's end is a failure.
    const ProgramRun late = runMusicBoxWith(
        folder, "--windowed --fast --data-dir '" + (folder.path() / "data").string() +
                    "' --script '" + script.string() + "' --screenshot-at 60 '" +
                    shot("never.png") + "'");
    // The script ends long before 60 seconds, so that picture cannot be taken and the run must
    // report it.
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.err.find("no screenshot at 60 s"), std::string::npos) << late.err;
}

// The grown-ups' corner in a window: the gear held for three seconds, the gate's sum typed on its
// pad, and the panel drawn over the menu with its red close button in the top right corner.
TEST(DesktopRun, TheGrownUpsCornerOpensInAWindowByTheHoldAndTheGate) {
    TempFolder folder;
    const auto dump = folder.path() / "corner.json";
    const auto script = folder.write("s.txt",
                                     "wait 3\nexpect-scene MainScene\nhold CornerGear 3\n"
                                     "corner-answer correct\nwait 1.5\ndump " +
                                         dump.string() + "\n");
    const auto shot = (folder.path() / "corner.png").string();
    const ProgramRun run = runMusicBoxWith(
        folder, "--windowed --fast --seed 1 --data-dir '" + (folder.path() / "data").string() +
                    "' --script '" + script.string() + "' --screenshot-at 7 '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto scene = mb::readJsonFile(dump);
    ASSERT_TRUE(scene) << scene.error();
    const mb::Data* panel = dumpedObjectAt(*scene, "CornerPanels/CornerPanel");
    EXPECT_TRUE(panel && panel->find("shownInHierarchy")->asBool());
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_TRUE(s) << IMG_GetError();
    if (const char* keep = std::getenv("MUSICBOX_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "corner.png",
                                   std::filesystem::copy_options::overwrite_existing);
    SDL_Color close{}, card{};
    const auto at = [&](int x, int y, SDL_Color& c) {
        const Uint8* p =
            static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        Uint32 value = 0;
        std::memcpy(&value, p, s->format->BytesPerPixel);
        SDL_GetRGB(value, s->format, &c.r, &c.g, &c.b);
    };
    // The close button's face left of its label, and the card between the rows.
    at(1078, 67, close);
    at(640, 470, card);
    SDL_FreeSurface(s);
    EXPECT_GT(close.r, 180);
    EXPECT_LT(close.g, 100);
    EXPECT_LT(card.r + card.g + card.b, 200) << "the panel's dark card over the pastel menu";
}

// The app in a window is the app as a parent installs it: its ad network has no ads to give, so
// neither a banner nor an interstitial ever shows, though the ad flow runs and its requests say
// they are for a child. `--ads fill` brings them back for development.
TEST(DesktopRun, InAWindowNoAdShowsUnlessAnAdModeIsGiven) {
    struct Case {
        std::string options;
        bool shown;
    };
    for (const Case& c : {Case{"", false}, Case{"--ads fill", true}}) {
        SCOPED_TRACE(c.options);
        TempFolder folder;
        const auto dump = folder.path() / "state.json";
        const auto script = folder.write("s.txt",
                                         "wait 3\nexpect-scene MainScene\n"
                                         "call AdController AdController ShowInterstitial\n"
                                         "frames 2\ndump " +
                                             dump.string() + "\n");
        const ProgramRun run = runMusicBoxWith(
            folder, "--windowed --fast --seed 1 --data-dir '" + (folder.path() / "data").string() +
                        "' --script '" + script.string() + "' " + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto state = mb::readJsonFile(dump);
        ASSERT_TRUE(state) << state.error();
        const mb::Data& ads = *state->find("ads");
        EXPECT_TRUE(ads.find("bannerCreated")->asBool()) << "the ad flow runs";
        EXPECT_EQ(ads.find("bannerLoaded")->asBool(), c.shown);
        EXPECT_EQ(ads.find("interstitialShowing")->asBool(), c.shown);
        EXPECT_TRUE(ads.find("requestConfiguration")->find("childDirectedTreatment")->asBool());
        const std::string sent = readText(folder.path() / "data/analytics.jsonl");
        EXPECT_EQ(sent.find("\"ad_type\":\"banner\"") != std::string::npos, c.shown)
            << "a banner watched is reported only where one showed";
    }
}

TEST(DesktopRun, TheFrameLogHasALineForEveryFrameShown) {
    TempFolder folder;
    const auto script = folder.write("s.txt", "wait 1.5\nclick Piano_btn\nwait 2\n");
    const auto log = folder.path() / "frames.txt";
    const std::string common = "--windowed --fast --scene MainScene --data-dir '" +
                               (folder.path() / "data").string() + "' --script '" +
                               script.string() + "' --frame-log ";
    const ProgramRun run = runMusicBoxWith(folder, common + "'" + log.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(readText(log));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "# frame scene shown_s cpu_s peak_rss_kib");
    // Frame numbers start at 1. After the loop this is one more than the number of lines, hence
    // the subtraction below.
    long long expected = 1;
    double shown = 0, cpu = 0;
    std::vector<std::string> scenes;
    for (; std::getline(lines, line); ++expected) {
        std::istringstream words(line);
        long long n = 0, peak = 0;
        std::string scene;
        double s = 0, c = 0;
        ASSERT_TRUE(words >> n >> scene >> s >> c >> peak) << line;
        EXPECT_EQ(n, expected);
        // Both times are running totals, so they may stay equal from one line to the next but must
        // not fall.
        EXPECT_GE(s, shown);
        EXPECT_GE(c, cpu);
        EXPECT_GT(peak, 1000);
        shown = s;
        cpu = c;
        // Repeats in a row are dropped, leaving the order in which the scenes were shown.
        if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
    }
    // At 60 steps a second, 1.5 s gives 90 frames and 2 s gives 120; with the click's two that
    // makes 212 lines.
    EXPECT_EQ(expected - 1, 90 + 120 + 2) << "the waits and the click's two frames";
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScene", "Piano"}));

    // A folder cannot be opened as a file for writing, which makes the log fail.
    const ProgramRun bad = runMusicBoxWith(folder, common + "'" + folder.path().string() + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("cannot write the frame log \"" + folder.path().string() + "\""),
              std::string::npos)
        << bad.err;
}

// SDL's disk driver stands in for a sound card: it writes what the card would play, in real time.
// A tap on the dog in the Sounds scene, in real time, with what the sound card was given.
struct TapRun {
    ProgramRun run;
    std::vector<float> card;  // 48 kHz stereo floats
};

TapRun tapOnTheDog(const TempFolder& folder, const std::string& tapAt,
                   const std::string& environment = "") {
    const auto script = folder.write("s.txt", "wait " + tapAt + "\nclick Sound_0\nwait 1.5\n");
    const auto sound = folder.path() / "card.raw";
    TapRun tap;
    tap.run = runMusicBoxWith(
        folder,
        "--windowed --scene Sounds --seed 1 --data-dir '" + (folder.path() / "data").string() +
            "' --script '" + script.string() + "'",
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + sound.string() + "' " + environment);
    std::ifstream in(sound, std::ios::binary);
    for (float f; in.read(reinterpret_cast<char*>(&f), sizeof f);) tap.card.push_back(f);
    return tap;
}

// Nothing sounds in the first `silentSeconds`, the bark comes later.
void expectTheDogBarksAfterTheTapOnly(const TapRun& tap, double silentSeconds) {
    ASSERT_EQ(tap.run.exitCode, 0) << tap.run.err;
    ASSERT_GT(tap.card.size(), 2u * 48000) << "at least a second of sound";
    float before = 0, peak = 0;
    const auto silent = static_cast<std::size_t>(2 * 48000 * silentSeconds);
    for (std::size_t i = 0; i < tap.card.size(); ++i) {
        const float a = std::fabs(tap.card[i]);
        if (i < silent) before = std::max(before, a);
        peak = std::max(peak, a);
    }
    EXPECT_EQ(before, 0.0f) << "nothing sounds before the tap";
    EXPECT_GT(peak, 0.05f) << "the dog barks";
    EXPECT_LE(peak, 0.4f) << "never above the volume cap";
}

TEST(DesktopRun, ATapOnAnAnimalPlaysItsSound) {
    TempFolder folder;
    expectTheDogBarksAfterTheTapOnly(tapOnTheDog(folder, "1.5"), 0.5);
}

// A first start makes the clips while the window shows; a tap as soon as the scene has faded in,
// before they are all made on a small machine, waits for them rather than going unheard, and
// they are all kept for the next start.
TEST(DesktopRun, OnAFirstStartATapSoundsThoughTheClipsAreStillBeingMade) {
    TempFolder folder;
    const auto cache = folder.path() / "cache";
    expectTheDogBarksAfterTheTapOnly(
        tapOnTheDog(folder, "0.6", "XDG_CACHE_HOME='" + cache.string() + "'"), 0.3);
    const auto loaded =
        mb::loadClipCatalogue(std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets" / "clips");
    ASSERT_TRUE(loaded) << loaded.error();
    const mb::ClipSources& catalogue = *loaded;
    std::size_t kept = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(cache))
        kept += e.path().extension() == ".wav";
    EXPECT_EQ(kept, catalogue.size());
}

}  // namespace
