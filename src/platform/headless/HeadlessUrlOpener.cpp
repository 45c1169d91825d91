/*
 * Tests an address against the store's base address and, if it passes, records and logs it instead
 * of opening it; a refused address is logged but not recorded.
 */
#include "platform/headless/HeadlessUrlOpener.h"

namespace mb {

bool HeadlessUrlOpener::open(const std::string& address) {
    if (!isStorePage(address, storeBaseAddress_)) {
        diagnostics_.write("refused to open \"" + printable(address) +
                           "\": only https pages of the store at " + printable(storeBaseAddress_) +
                           " are opened");
        return false;
    }
    opened_.push_back(address);
    diagnostics_.write("open-url: " + address);
    return true;
}

}  // namespace mb
