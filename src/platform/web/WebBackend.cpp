#include "platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <exception>

#include "host/core/Engine.h"
#include "platform/web/WebGlue.h"
#include "platform/web/WebTestHooks.h"
#include "platform/web/WebUrlOpener.h"

namespace mb {

WebBackend::WebBackend(WebRunOptions options, std::ostream& errors)
    : options_(std::move(options)), errors_(errors), sound_(std::make_unique<WebSound>()) {}

std::unique_ptr<UrlOpener> WebBackend::urlOpener(const std::string& storeBaseAddress,
                                                 Log& diagnostics) const {
    return std::make_unique<WebUrlOpener>(storeBaseAddress, diagnostics);
}

Vec2 WebBackend::canvasPoint(long clientX, long clientY) const {
    // The canvas fills the page from its top left; events come in CSS pixels.
    return {static_cast<float>(static_cast<double>(clientX) * pixelRatio_),
            static_cast<float>(static_cast<double>(clientY) * pixelRatio_)};
}

void WebBackend::listen() {
    const auto touches = [](int type, const EmscriptenTouchEvent* e, void* data) -> EM_BOOL {
        auto* self = static_cast<WebBackend*>(data);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vec2 at = self->canvasPoint(t.clientX, t.clientY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
                self->pointer_.fingerDown(t.identifier, at);
            else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
                self->pointer_.fingerMoved(t.identifier, at);
            else
                self->pointer_.fingerUp(t.identifier, at);
        }
        return EM_TRUE;  // no scrolling, zooming, long-press menu or mouse events after it
    };
    const auto mouse = [](int type, const EmscriptenMouseEvent* e, void* data) -> EM_BOOL {
        auto* self = static_cast<WebBackend*>(data);
        const Vec2 at = self->canvasPoint(e->clientX, e->clientY);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            self->pointer_.mouseMoved(at);
            return EM_FALSE;
        }
        if (e->button != 0) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
            self->pointer_.mouseDown(at);
        else
            self->pointer_.mouseUp(at);
        return EM_TRUE;
    };
    const auto keys = [](int type, const EmscriptenKeyboardEvent* e, void* data) -> EM_BOOL {
        auto* self = static_cast<WebBackend*>(data);
        // The browser's own shortcuts (reload, back, its menus) stay a grown-up's.
        const bool shortcut = e->ctrlKey || e->altKey || e->metaKey ||
                              (e->key[0] == 'F' && e->key[1] >= '1' && e->key[1] <= '9');
        if (!self->started_) return EM_FALSE;  // the key that tapped to play is not play
        Input& input = self->request_->engine.input();
        if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
            if (e->repeat) return !shortcut;
            const std::string name = self->keys_.down(e->key, e->code);
            if (!name.empty()) input.keyDown(name);
        } else {
            const std::string name = self->keys_.up(e->key, e->code);
            if (!name.empty()) input.releaseKey(name);
        }
        return !shortcut;  // no scrolling by Space or the arrows
    };
    // No key-up comes for keys held while the page loses the keyboard.
    const auto blur = [](int, const EmscriptenFocusEvent*, void* data) -> EM_BOOL {
        auto* self = static_cast<WebBackend*>(data);
        self->keys_.clear();
        self->request_->engine.input().releaseAllKeys();
        return EM_FALSE;
    };
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, keys);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, keys);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, blur);
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, this, EM_FALSE, touches);
    emscripten_set_touchmove_callback(canvas, this, EM_FALSE, touches);
    emscripten_set_touchend_callback(canvas, this, EM_FALSE, touches);
    emscripten_set_touchcancel_callback(canvas, this, EM_FALSE, touches);
    emscripten_set_mousedown_callback(canvas, this, EM_FALSE, mouse);
    // A press that leaves the canvas still lifts.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, mouse);
}

int WebBackend::run(RunRequest& request) {
    if (request.script) {
        errors_ << "musicbox: the web build runs no scripts\n";
        return 2;
    }
    std::string error;
    art_ = ArtCatalogue::load(options_.artFile, error);
    if (!art_) {
        errors_ << "musicbox: " << error << "\n";
        mb_show_fault(error.c_str());
        return 1;
    }
    Result<SpriteAtlas> atlas = SpriteAtlas::load(options_.atlasFile);
    if (!atlas)  // said on the page, and in its console as the app's other lines are
        mb_show_notice((atlas.error() + "; every picture shows as a named box").c_str());
    drawing_ = std::make_unique<SceneDrawing>(*art_);
    painter_ = std::make_unique<WebPainter>(atlas ? std::move(*atlas) : SpriteAtlas{},
                                            options_.atlasAddress);
    request_ = &request;
    listen();
    mb_frame_loop(&WebBackend::frameThunk, this);
    // Back to the browser without unwinding: no destructor runs, and the stack keeps the run's
    // objects for the frames.
    emscripten_unwind_to_js_event_loop();
}

void WebBackend::frameThunk(void* self) {
    // Nothing thrown in a frame goes on into the browser: the page says what stopped the app.
    auto* backend = static_cast<WebBackend*>(self);
    try {
        backend->frame();
    } catch (const std::exception& e) {
        backend->stop(std::string("Music Box stopped: ") + e.what());
    } catch (...) {
        backend->stop("Music Box stopped: an unknown fault");
    }
}

void WebBackend::stop(const std::string& fault) {
    mb_frame_loop_stop();
    errors_ << fault << "\n" << std::flush;
    mb_show_fault(fault.c_str());
}

void WebBackend::frame() {
    Engine& engine = request_->engine;
    int width = 0, height = 0;
    mb_canvas_size(engine.screenWidth(), engine.screenHeight(), &width, &height, &pixelRatio_);
    const double now = emscripten_get_now() / 1000;
    if (!started_) {
        // The first frames wait for the tap that lets the page make sound.
        if (!mb_tapped()) return;
        started_ = true;
        sound_->unlocked();
        engine.start(request_->scene);
    } else {
        // A frame lasts from the last one to this, within the bounds the desktop keeps.
        frameSeconds_ = std::clamp(now - last_, 0.001, 0.1);
    }
    last_ = now;
    const Letterbox box =
        Letterbox::fit(engine.screenWidth(), engine.screenHeight(), width, height);
    pointer_.feed(engine, box);
    engine.step(frameSeconds_);
    if (engine.fatalError()) return stop("Music Box stopped: " + *engine.fatalError());
    sound_->afterFrame(engine);

    const auto& items = drawing_->build(engine);
    for (const std::string& sprite : drawing_->takeUnknownSprites())
        engine.diagnostics().write("art: no picture for the sprite \"" + sprite + "\" in " +
                                   options_.artFile.string() + "; a grey placeholder shows");
    painter_->draw(items, box);
    WebTestHooks::watch(engine, box, pixelRatio_);
    const std::vector<std::string> standIns = painter_->takeStandIns();
    if (!standIns.empty() && !toldStandIns_) {
        toldStandIns_ = true;
        engine.diagnostics().write("art: the web's atlases have no picture for \"" +
                                   standIns.front() +
                                   "\"; it and any other sprite they lack show as named boxes");
    }
    mb_report(engine.currentSceneName().c_str(), ++framesDrawn_);
}

}  // namespace mb
