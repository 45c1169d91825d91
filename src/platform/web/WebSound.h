#pragma once

namespace mb {

class Engine;

// How the web backend makes sound: told once the first tap has unlocked the page's audio, and
// after every frame, as the desktop's live mix is. The web plays silently until a Web Audio
// output fed by the host's mixer takes this place.
class WebSound {
public:
    virtual ~WebSound() = default;
    virtual void unlocked() {}
    virtual void afterFrame(Engine&) {}
};

}  // namespace mb
