#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/Backend.h"
#include "platform/drawing/ArtCatalogue.h"
#include "platform/drawing/SceneDrawing.h"
#include "platform/drawing/ScreenPointer.h"
#include "platform/web/WebKeys.h"
#include "platform/web/WebPainter.h"
#include "platform/web/WebSound.h"

namespace mb {

struct WebRunOptions {
    std::filesystem::path artFile;      // the art catalogue: the pictures' sizes in the world
    std::filesystem::path atlasFile;    // where the sprites sit in the web's atlases
    std::string atlasAddress = "web/";  // where the page fetches the atlas pictures from
};

// The web backend: the app in a full-page canvas of a browser tab, built with emscripten. The
// browser's requestAnimationFrame drives the frame loop on the measured clock as the desktop's
// window does; fingers and the mouse are the pointer, the keyboard plays under the desktop's key
// names; the draw list is painted with Canvas 2D,
// letterboxed at 16:9 at the device's pixel ratio. The app starts at the page's first tap, which
// unlocks its sound. Files live in emscripten's file system: the scene data packed with the
// build at /assets, the data folder at /data.
class WebBackend final : public Backend {
public:
    static constexpr const char* kDataFolder = "/data";
    static constexpr const char* kCacheFolder = "/cache";

    WebBackend(WebRunOptions options, std::ostream& errors);

    bool reachableBySecondStart() const override { return false; }
    StoragePaths storage(const StoragePaths&) const override { return {kDataFolder, kCacheFolder}; }
    std::unique_ptr<UrlOpener> urlOpener(const std::string& storeBaseAddress,
                                         Log& diagnostics) const override;
    // Hands the frame loop to the browser and returns to its caller only when the app cannot
    // start: what the caller built (the engine and its services) stays on the stack as it is
    // while the page lives, and each frame runs below it.
    int run(RunRequest& request) override;

    // What makes the app's sound; silent until one is set.
    void setSound(std::unique_ptr<WebSound> sound) { sound_ = std::move(sound); }

private:
    static void frameThunk(void* self);
    void frame();
    void listen();
    void stop(const std::string& fault);
    Vec2 canvasPoint(long clientX, long clientY) const;

    WebRunOptions options_;
    std::ostream& errors_;
    std::unique_ptr<WebSound> sound_;
    RunRequest* request_ = nullptr;
    std::optional<ArtCatalogue> art_;
    std::unique_ptr<SceneDrawing> drawing_;
    std::unique_ptr<WebPainter> painter_;
    ScreenPointer pointer_;
    WebKeys keys_;
    double pixelRatio_ = 1;
    bool started_ = false;
    double last_ = 0;
    double frameSeconds_ = 1.0 / 60;
    int framesDrawn_ = 0;
    bool toldStandIns_ = false;
};

}  // namespace mb
