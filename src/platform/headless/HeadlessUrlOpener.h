#pragma once

#include <string>
#include <vector>

#include "host/base/Log.h"
#include "host/ports/UrlOpener.h"

namespace mb {

// The headless device opens nothing: it writes "open-url: " and the address as one diagnostic
// line for a store page, and one line telling the refusal for anything else.
class HeadlessUrlOpener : public UrlOpener {
public:
    HeadlessUrlOpener(std::string storeBaseAddress, Log& diagnostics)
        : storeBaseAddress_(std::move(storeBaseAddress)), diagnostics_(diagnostics) {}

    bool open(const std::string& address) override;
    // The addresses it would have opened.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::string storeBaseAddress_;
    Log& diagnostics_;
    std::vector<std::string> opened_;
};

}  // namespace mb
