#pragma once

#include <string>

#include "platform/drawing/Letterbox.h"

namespace mb {

class Engine;

// What `window.musicbox` answers a browser test about the scene on the screen, in the page's
// CSS pixels (from the top left), the way a finger would find it: where a shown object is, the
// objects with a tag on the screen oldest first (the items of a mini-game), and the whole scene's
// dump. The backend tells it after each frame which engine runs and how the screen sits in the
// canvas; the page's calls (web/pre.js) read it between frames.
class WebTestHooks {
public:
    static void watch(const Engine& engine, const Letterbox& box, double pixelRatio);

    // "[x,y]", or "null" when no shown object has the name.
    static std::string centreOf(const std::string& name);
    // "[[x,y],...]", oldest first; "[]" when none is on the screen.
    static std::string tagged(const std::string& tag);
    // The scene's dump, as the script runner's `dump` writes it; "null" before the first frame.
    static std::string dump();
};

}  // namespace mb
