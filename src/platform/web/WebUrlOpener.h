#pragma once

#include <string>

#include "host/ports/UrlOpener.h"

namespace mb {

class Log;

// Opens store pages in a new tab of the browser, and only store pages, as the desktop does.
class WebUrlOpener final : public UrlOpener {
public:
    WebUrlOpener(std::string storeBaseAddress, Log& diagnostics)
        : base_(std::move(storeBaseAddress)), diagnostics_(diagnostics) {}
    bool open(const std::string& address) override;

private:
    std::string base_;
    Log& diagnostics_;
};

}  // namespace mb
