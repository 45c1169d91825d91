#pragma once

#include <string>

namespace mb {

// Why the window may not open on the video driver SDL chose, or "" when it may. SDL's
// "offscreen" and "dummy" drivers show nothing: SDL falls back to offscreen when no display
// answers, and the app would play on unseen, sounding and reporting events. Either one serves
// only when the user names it in SDL_VIDEODRIVER (`named`: the comma-separated list of drivers
// SDL tries in order, matched as SDL matches it, ignoring case; null when unset).
std::string unseenVideoDriverRefusal(const std::string& driver, const char* named);

}  // namespace mb
