/*
 * Shows the engine's scenes in an SDL window and feeds mouse, touch and keys back to it. open must
 * succeed first, since it creates the window, renderer and painter that the rest uses. After that
 * play runs its own loop of events, step, draw and rest, while runScript lets the script runner
 * advance the engine and does the window's share in a hook after each frame. Closing, a completed
 * Escape hold and a signal all end in leaving_, which both ways of running watch.
 */
#include "platform/desktop/DesktopWindow.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <thread>

#include "host/core/Engine.h"
#include "host/ports/AdService.h"
#include "platform/desktop/FullScreen.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/UnseenVideoDriver.h"
#include "script/ScriptRunner.h"

namespace mb {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

}  // namespace

DesktopWindow::DesktopWindow(Engine& engine, WindowOptions options, std::ostream& errors)
    : engine_(engine),
      options_(std::move(options)),
      errors_(errors),
      lock_(!options_.windowed, SDL_SCANCODE_ESCAPE) {
    // With a fallback in place, the leave tune can be asked for without a null test.
    if (!options_.sounds) options_.sounds = &silence_;
}

// Teardown runs against the order of creation: the painter was built on the renderer, and the
// renderer on the window. Each step tests what exists, because open may have failed halfway.
DesktopWindow::~DesktopWindow() {
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
}

// Each failure writes a line to errors_ and returns false, leaving the destructor to release
// whatever was already made. The hints come before SDL_Init so that they are in place when the
// video system starts.
bool DesktopWindow::open() {
    std::string error;
    art_ = ArtCatalogue::load(options_.artFile, error);
    if (!art_) {
        errors_ << "musicbox: " << error << "\n";
        return false;
    }
    drawing_ = std::make_unique<SceneDrawing>(*art_);
    if (!options_.frameLog.empty()) {
        if (std::string e = frameLog_.open(options_.frameLog); !e.empty()) {
            errors_ << "musicbox: " << e << "\n";
            return false;
        }
    }

    // The software renderer draws this app's few pictures quickly on any machine and starts at
    // once; SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still choose.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Fingers are read as fingers; the mouse is the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL may otherwise minimise a full-screen window when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SIGTERM and SIGINT are QuitSignals', not SDL's quit event, which the lock refuses.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (lock_.engaged()) {
        // With the keyboard grabbed, Super, Alt+Tab and Alt+Space reach the app, not the desktop.
        SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
        SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        errors_ << "musicbox: cannot open a window: " << SDL_GetError()
                << " (without a display, run with --headless)\n";
        return false;
    }
    // Set as soon as SDL runs, so that a failure further down still shuts it down.
    sdlStarted_ = true;
    // SDL knows which video driver it chose only after SDL_Init, so this question cannot come
    // earlier.
    if (std::string unseen = unseenVideoDriverRefusal(SDL_GetCurrentVideoDriver(),
                                                      SDL_GetHint(SDL_HINT_VIDEODRIVER));
        !unseen.empty()) {
        errors_ << "musicbox: " << unseen << "\n";
        return false;
    }
    if (TTF_Init() != 0) {
        errors_ << "musicbox: cannot start SDL2_ttf: " << TTF_GetError() << "\n";
        return false;
    }
    IMG_Init(IMG_INIT_PNG);

    window_ = openAppWindow(lock_.engaged(), options_.windowWidth, options_.windowHeight);
    if (!window_) {
        errors_ << "musicbox: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        errors_ << "musicbox: cannot draw in the window: " << SDL_GetError() << "\n";
        return false;
    }
    if (lock_.engaged()) {
        bringToFront(window_, true);
        // Said where the one who started it looks, as the window shows it too.
        errors_ << "musicbox: the child lock is on. " << kLeaveHint << "\n";
    }

    const PainterFiles files{findTextFont(), findEmojiFont(), options_.cacheDir,
                             options_.stampsDir};
    painter_ = std::make_unique<Painter>(renderer_, files, engine_.diagnostics());
    return true;
}

// Holds, the leave time and screenshots are all measured on the engine's clock, not on the wall
// clock.
double DesktopWindow::clock() const {
    return engine_.time().realTime;
}

Letterbox DesktopWindow::letterbox() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Letterbox::fit(engine_.screenWidth(), engine_.screenHeight(), w, h);
}

// With a window 800 points wide and an output of 1600 pixels, kx is 2 and x = 100 becomes 200. A
// window size of 0 gives a factor of 1 rather than a division by zero.
Vec2 DesktopWindow::windowPixels(float x, float y) const {
    // Mouse positions come in window points; on a dense display the drawing has more pixels.
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    const float kx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1;
    const float ky = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1;
    return {x * kx, y * ky};
}

void DesktopWindow::closeRequested() {
    if (lock_.allowsClose()) {
        leaving_ = true;
        return;
    }
    engine_.diagnostics().write(
        "child lock: the window stays open; a grown-up holds Escape for 3 seconds to leave");
}

void DesktopWindow::pointerInput(const SDL_Event& e) {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A mouse event that SDL made from a touch is dropped, since the finger events already
            // report that touch.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 at =
                windowPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN)
                pointer_.mouseDown(at);
            else
                pointer_.mouseUp(at);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer_.mouseMoved(
                windowPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so 0.5 on an output 1600
            // pixels wide is 800. They need no windowPixels.
            const Vec2 at{e.tfinger.x * static_cast<float>(pw),
                          e.tfinger.y * static_cast<float>(ph)};
            if (e.type == SDL_FINGERDOWN)
                pointer_.fingerDown(e.tfinger.fingerId, at);
            else if (e.type == SDL_FINGERMOTION)
                pointer_.fingerMoved(e.tfinger.fingerId, at);
            else
                pointer_.fingerUp(e.tfinger.fingerId, at);
            break;
        }
        default:
            break;
    }
}

// The lock identifies keys by their physical position (scancode), the engine by name. A key
// without a name is therefore not pressed in the engine but still counts as down for the lock, and
// so spoils an Escape hold.
void DesktopWindow::keyInput(const SDL_Event& e) {
    if (e.key.repeat) return;
    const std::string name = SDL_GetKeyName(e.key.keysym.sym);  // SDL resets keys on focus loss
    if (e.type == SDL_KEYUP) {
        lock_.keyUp(e.key.keysym.scancode, clock());
        return engine_.input().releaseKey(name);
    }
    lock_.keyDown(e.key.keysym.scancode, clock());
    if (!name.empty()) engine_.input().keyDown(name);
}

void DesktopWindow::windowInput(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A running Escape hold is dropped too and has to start over once the window has the
            // keyboard again.
            lock_.releaseAll();
            engine_.input().releaseAllKeys();
            break;
        default:
            break;
    }
}

// The queue is emptied before the lock is asked, so a key that went up or down since the last
// frame already counts in the hold.
void DesktopWindow::handleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested();
                break;
            case SDL_WINDOWEVENT:
                windowInput(e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                keyInput(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                pointerInput(e);
                break;
            default:
                break;
        }
    }
    if (options_.raiseAsked && options_.raiseAsked()) {
        engine_.diagnostics().write("window: another start asked for Music Box; to the front");
        bringToFront(window_, lock_.engaged());
    }
    // leaveAt_ makes this happen once, although Escape usually stays down for more frames. If the
    // hold completes at 13 s and the tune lasts 1.5 s, the app leaves at 14.5 s; a tune of length
    // 0 leaves in this same pass. Letting go of Escape during the tune does not cancel it.
    if (lock_.holdComplete(clock()) && !leaveAt_) {
        engine_.diagnostics().write("child lock: Escape held for 3 seconds; leaving");
        leaveAt_ = clock() + options_.sounds->playLeaveTune();
    }
    if (leaveAt_ && clock() + 1e-6 >= *leaveAt_) leaving_ = true;
    // A signal ends the run even while the child lock is engaged, and without the tune.
    if (const int signal = quitSignals_.caught(); signal && !leaving_) {
        engine_.diagnostics().write("signal: " + QuitSignals::name(signal) + " received; leaving");
        leaving_ = true;
    }
}

void DesktopWindow::feedPointer() {
    pointer_.feed(engine_, letterbox());
}

// The order matters: trim before the pictures of a new scene are composed, screenshots after
// drawing but before presenting, and the log line after presenting, so that its time is when the
// frame was shown.
void DesktopWindow::drawFrame() {
    const auto& scenes = engine_.sceneList();
    // The first scene of the list is taken as the splash.
    const bool splash = !scenes.empty() && engine_.currentSceneName() == scenes.front();
    const bool hint = leaveHint_.shows(lock_, splash, clock());
    const auto& items = drawing_->build(engine_, hint ? kLeaveHint : "");
    for (const std::string& sprite : drawing_->takeUnknownSprites())
        engine_.diagnostics().write("art: no picture for the sprite \"" + sprite + "\" in " +
                                    options_.artFile.string() + "; a grey placeholder shows");
    if (engine_.currentSceneName() != lastScene_) {
        lastScene_ = engine_.currentSceneName();
        framesInScene_ = 0;
    }
    // What the old scene showed goes before the new one composes its pictures.
    if (++framesInScene_ == 1) painter_->trim();
    painter_->draw(items, letterbox());
    ++framesDrawn_;
    for (Screenshot& s : options_.screenshots) {
        if (s.taken || clock() + 1e-6 < s.seconds) continue;
        // Marked before saving, so a failed write is not tried again each frame; its error text is
        // kept for finish.
        s.taken = true;
        s.failure = saveScreenshot(s.file);
    }
    // SDL does not promise that the drawn pixels can still be read after this call.
    SDL_RenderPresent(renderer_);
    frameLog_.frameShown(framesDrawn_, engine_.currentSceneName());
}

std::string DesktopWindow::saveScreenshot(const std::filesystem::path& file) {
    return Screenshot::write(renderer_, file);
}

std::vector<Screenshot> DesktopWindow::missedScreenshots() const {
    std::vector<Screenshot> out;
    // Covers both the shots whose time never came and those that could not be written.
    for (const Screenshot& s : options_.screenshots)
        if (!s.taken || !s.failure.empty()) out.push_back(s);
    return out;
}

// Any missed screenshot turns the exit code into 1, even when the run itself went well.
int DesktopWindow::finish() {
    int code = 0;
    for (const Screenshot& s : missedScreenshots()) {
        if (!s.failure.empty())
            errors_ << "musicbox: " << s.failure << "\n";
        else
            errors_ << "musicbox: no screenshot at " << s.seconds << " s (" << s.file.string()
                    << "): the run ended at " << clock() << " s\n";
        code = 1;
    }
    return code;
}

void DesktopWindow::afterFrame() {
    handleEvents();
    // In a scripted run the script supplies the input, so presses made on the window are dropped
    // instead of being fed to the engine.
    pointer_.forgetPresses();
    drawFrame();
    if (!options_.paced) return;
    // Each frame is due at a time counted from the start of the run: 2.5 s on the engine's clock
    // means 2.5 s after wallStart_. Delays thus do not add up, and after a slow frame the due time
    // has passed, so the sleep returns at once until the run has caught up.
    const auto due = wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(clock() - clockAtStart_));
    std::this_thread::sleep_until(due);
}

int DesktopWindow::runScript(ScriptRunner& runner, std::istream& script, const std::string& name) {
    scripted_ = true;
    runner.setFrameHook([this] {
        afterFrame();
        // False tells the runner that the window wants to leave.
        return !leaving_;
    });
    wallStart_ = std::chrono::steady_clock::now();
    clockAtStart_ = clock();
    const int code = runner.run(script, name);
    const int shots = finish();
    // The script's own failure code wins over that of the screenshots.
    return code != 0 ? code : shots;
}

bool DesktopWindow::pressWaiting() {
    // A button acts on release, so a lift counts as much as a press.
    SDL_Event e;
    for (const Uint32 type :
         {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYDOWN})
        if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, type, type) > 0) return true;
    return false;
}

void DesktopWindow::restUntil(std::chrono::steady_clock::time_point due) {
    // A press or a lift ends the rest at once, so that a tap sounds without waiting out the
    // frame; other events (the mouse moving) are taken as they come, so they do not wake the
    // loop again.
    while (!leaving_) {
        // Rounded down to whole milliseconds, so a remainder under one millisecond ends the rest.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            due - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        // Passing null waits for an event without removing it. On a timeout the loop measures the
        // time left again.
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count())) == 0) continue;
        if (pressWaiting()) return;
        // The waiting events must be taken out here, or the next wait would return immediately for
        // the same ones.
        handleEvents();
    }
}

int DesktopWindow::play() {
    scripted_ = false;
    auto last = std::chrono::steady_clock::now();
    double frame = kFrameSeconds;
    while (!engine_.fatalError()) {
        handleEvents();
        // Tested again after the events, so that a request to leave does not run another step.
        if (leaving_) break;
        feedPointer();
        engine_.step(frame);
        drawFrame();
        // The software renderer does not wait for the display: keep to about 60 frames a second.
        restUntil(last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(kFrameSeconds)));
        const auto now = std::chrono::steady_clock::now();
        // The engine steps by the time the last frame really took, within limits: a stall of 2 s
        // counts as 0.1 s, and a rest cut short after 0.2 ms counts as 1 ms.
        frame = std::clamp(std::chrono::duration<double>(now - last).count(), 0.001, 0.1);
        last = now;
    }
    // A fatal error returns before quit and before missed screenshots are reported.
    if (engine_.fatalError()) {
        errors_ << *engine_.fatalError() << "\n";
        return 1;
    }
    engine_.quit();
    return finish();
}

}  // namespace mb
