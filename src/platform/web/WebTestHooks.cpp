/*
 * Answers the page's questions about the running scene as JSON text. watch stores the engine,
 * letterbox and pixel ratio in one shared record; the queries read it and turn object centres into
 * CSS pixels. The exported C functions keep the latest result in one shared string and return a
 * pointer into it.
 */
#include "platform/web/WebTestHooks.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "host/base/JsonData.h"
#include "host/components/ScreenView.h"
#include "host/core/Engine.h"

namespace mb {

namespace {

struct Watched {
    const Engine* engine = nullptr;
    Letterbox box;
    double pixelRatio = 1;
};
Watched watched;

// A host screen point (from the bottom left) as the page's CSS pixels (from the top left).
std::string pagePoint(Vec2 screen) {
    // Flips y before the letterbox is applied: 700 up a 720-high screen is 20 from the top.
    // Dividing by the ratio then gives CSS pixels, so canvas x 300 at ratio 2 reads 150.
    const Vec2 window =
        watched.box.toWindow({screen.x, static_cast<float>(watched.box.logicalHeight) - screen.y});
    return toJson(Data(Data::Array{static_cast<double>(window.x) / watched.pixelRatio,
                                   static_cast<double>(window.y) / watched.pixelRatio}));
}

// Edges count as on the screen; tagged passes centres, so an object whose centre is outside is
// left out.
bool onScreen(Vec2 p, const Engine& engine) {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(engine.screenWidth()) &&
           p.y <= static_cast<float>(engine.screenHeight());
}

// Handed to the page as its return value; kept until the next call.
std::string answer;

}  // namespace

void WebTestHooks::watch(const Engine& engine, const Letterbox& box, double pixelRatio) {
    // Keeps the engine's address, not a copy, so that engine must outlive any later query.
    watched = {&engine, box, pixelRatio};
}

std::string WebTestHooks::centreOf(const std::string& name) {
    if (!watched.engine) return "null";
    const GameObject* o = watched.engine->find(name);
    return o ? pagePoint(ScreenView(*watched.engine).centreOf(*o)) : "null";
}

std::string WebTestHooks::tagged(const std::string& tag) {
    if (!watched.engine) return "[]";
    const Engine& engine = *watched.engine;
    const ScreenView view(engine);
    std::vector<const GameObject*> found;
    engine.forEachObject([&](GameObject& o) {
        if (o.compareTag(tag) && o.activeInHierarchy() && !o.destroyPending() &&
            onScreen(view.centreOf(o), engine))
            found.push_back(&o);
    });
    std::sort(found.begin(), found.end(),
              [](const GameObject* a, const GameObject* b) { return a->id() < b->id(); });
    std::string out = "[";
    for (const GameObject* o : found)
        out += (out.size() > 1 ? "," : "") + pagePoint(view.centreOf(*o));
    return out + "]";
}

std::string WebTestHooks::dump() {
    return watched.engine ? toJson(watched.engine->dumpScene()) : "null";
}

}  // namespace mb

// The page's calls (web/pre.js, through ccall).
extern "C" {
// The pointer holds until any of the three hooks next assigns the shared answer.
EMSCRIPTEN_KEEPALIVE const char* mb_hook_centre_of(const char* name) {
    return (mb::answer = mb::WebTestHooks::centreOf(name)).c_str();
}
EMSCRIPTEN_KEEPALIVE const char* mb_hook_tagged(const char* tag) {
    return (mb::answer = mb::WebTestHooks::tagged(tag)).c_str();
}
EMSCRIPTEN_KEEPALIVE const char* mb_hook_dump() {
    return (mb::answer = mb::WebTestHooks::dump()).c_str();
}
}
