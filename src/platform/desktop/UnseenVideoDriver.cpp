/*
 * Decides whether a window may open on the given SDL video driver, answering with a finished
 * refusal text or an empty string.
 */
#include "platform/desktop/UnseenVideoDriver.h"

#include <strings.h>

#include <sstream>

namespace mb {

std::string unseenVideoDriverRefusal(const std::string& driver, const char* named) {
    if (strcasecmp(driver.c_str(), "offscreen") != 0 && strcasecmp(driver.c_str(), "dummy") != 0)
        return "";
    // A null list becomes an empty one, which yields no names, so the refusal follows.
    std::istringstream list(named ? named : "");
    for (std::string name; std::getline(list, name, ',');)
        if (strcasecmp(name.c_str(), driver.c_str()) == 0) return "";
    return "no display to open a window on (SDL found only its \"" + driver +
           "\" video driver, which shows nothing; without a display, run with --headless, or "
           "set SDL_VIDEODRIVER=" +
           driver + " to play unseen)";
}

}  // namespace mb
