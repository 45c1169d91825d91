#pragma once

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <istream>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/FrameLog.h"
#include "platform/desktop/ChildLock.h"
#include "platform/desktop/DesktopSounds.h"
#include "platform/desktop/LeaveHint.h"
#include "platform/desktop/QuitSignals.h"
#include "platform/desktop/Screenshot.h"
#include "platform/drawing/ArtCatalogue.h"
#include "platform/drawing/Letterbox.h"
#include "platform/drawing/SceneDrawing.h"
#include "platform/drawing/ScreenPointer.h"
#include "script/ScriptRunner.h"

namespace mb {

class Engine;
class Painter;

struct WindowOptions {
    // Full screen with the child lock, or a window for development.
    bool windowed = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    std::vector<Screenshot> screenshots;
    // A scripted run keeps to real time, so that a person can watch it; unpaced it runs as fast
    // as it draws.
    bool paced = true;
    std::filesystem::path artFile;    // the art catalogue
    std::filesystem::path cacheDir;   // emoji glyphs between runs; never the data folder
    std::filesystem::path stampsDir;  // what the art catalogue's image files are named from
    std::filesystem::path frameLog;   // "": no line per shown frame
    DesktopSounds* sounds = nullptr;
    // Whether a second start asked for this window since the last call; nothing: none can.
    std::function<bool()> raiseAsked;
};

// The desktop window: an SDL2 window showing the host's screen letterboxed at 16:9, the mouse
// and fingers as the pointer, keys, and the child lock. While it lives, SIGTERM, SIGHUP and
// SIGINT quit the app on the frame loop, as leaving does. It plays on the real clock, or runs a
// script on the fixed step with the same lines as a headless run.
class DesktopWindow {
public:
    static constexpr const char* kLeaveHint = "Grown-ups: hold Esc for 3 seconds to leave";

    DesktopWindow(Engine& engine, WindowOptions options, std::ostream& errors);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens the window; false, with a message on the error stream, when there is no display
    // (SDL's drivers that show nothing serve only when SDL_VIDEODRIVER names them) or the art
    // catalogue is broken.
    bool open();
    // What plays the app's own sounds (the goodbye tune); nothing means silence.
    void setSounds(DesktopSounds* sounds) { options_.sounds = sounds ? sounds : &silence_; }
    // Plays on the real clock until a grown-up leaves (or, without the lock, the window closes).
    // Returns the exit code.
    int play();
    // Runs a script with that runner in the window on the fixed step, the window drawn after
    // every frame. Returns the exit code.
    int runScript(ScriptRunner& runner, std::istream& script, const std::string& name);

    // --- one frame, in parts (tests drive these) --------------------------------------------
    // Takes the window's events: pointer, keys, the close button, size changes.
    void handleEvents();
    // Hands the pointer as the window saw it to the host for the next frame.
    void feedPointer();
    // Draws the host's state, writes screenshots that are due, shows the frame.
    void drawFrame();
    // True once the app should close: the lock's hold and its tune are over, the window was
    // closed without the lock, or a signal asked the app to end (the lock does not hold then:
    // the one who sends it is a grown-up or the system).
    bool leaving() const { return leaving_; }

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    const SceneDrawing& drawing() const { return *drawing_; }
    const ChildLock& childLock() const { return lock_; }
    Letterbox letterbox() const;
    int framesDrawn() const { return framesDrawn_; }
    // Writes what the window shows now as a PNG file; returns an error text, or "".
    std::string saveScreenshot(const std::filesystem::path& file);
    // Screenshots asked for but not taken; the run reports them as failures.
    std::vector<Screenshot> missedScreenshots() const;

private:
    double clock() const;
    void pointerInput(const SDL_Event& e);
    void keyInput(const SDL_Event& e);
    void windowInput(const SDL_Event& e);
    void closeRequested();
    Vec2 windowPixels(float x, float y) const;
    void afterFrame();
    // Waits for the next frame's time, or less when a press or a lift comes.
    void restUntil(std::chrono::steady_clock::time_point due);
    static bool pressWaiting();
    int finish();

    Engine& engine_;
    WindowOptions options_;
    std::ostream& errors_;
    std::optional<ArtCatalogue> art_;
    std::unique_ptr<SceneDrawing> drawing_;
    std::unique_ptr<Painter> painter_;
    SilentSounds silence_;
    QuitSignals quitSignals_;  // caught while the window lives
    FrameLog frameLog_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool sdlStarted_ = false;
    bool scripted_ = false;
    ChildLock lock_;
    LeaveHint leaveHint_;
    bool leaving_ = false;
    std::optional<double> leaveAt_;

    // The pointer as the window saw it, in window pixels.
    ScreenPointer pointer_;

    int framesDrawn_ = 0;
    std::string lastScene_;
    int framesInScene_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    double clockAtStart_ = 0;
};

}  // namespace mb
