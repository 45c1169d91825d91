/*
 * Opens an address in a browser tab only after isStorePage accepts it against base_, and writes a
 * diagnostics line for each outcome.
 */
#include "platform/web/WebUrlOpener.h"

#include "host/base/Log.h"
#include "platform/web/WebGlue.h"

namespace mb {

bool WebUrlOpener::open(const std::string& address) {
    if (!isStorePage(address, base_)) {
        diagnostics_.write("refused to open \"" + printable(address) +
                           "\": only https pages of the store at " + printable(base_) +
                           " are opened");
        return false;
    }
    // Returning false here means the address was accepted but no tab opened.
    if (!mb_open_tab(address.c_str())) {
        diagnostics_.write("open-url: the browser opened no tab for " + address);
        return false;
    }
    diagnostics_.write("open-url: " + address);
    return true;
}

}  // namespace mb
