#pragma once

#include <string>
#include <string_view>

namespace mb {

// Opening a web address on the device: the store page, after a five-star rating. Only store pages
// are ever opened (see isStorePage); a backend hands the address to the device's opener as one
// argument, never through a shell.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the address, or refuses it with one diagnostic line; returns whether it was opened.
    virtual bool open(const std::string& address) = 0;
};

// Whether the address is a page of the store: an https store base address (scheme and host, no
// trailing '/') followed by '/' and a path of printable characters without spaces. The '/' keeps
// look-alike hosts out ("https://play.google.com.example" is not a page of
// "https://play.google.com").
bool isStorePage(std::string_view address, std::string_view storeBaseAddress);

// The text as it can go into one log line: control characters and bytes outside ASCII become
// \xNN.
std::string printable(std::string_view text);

}  // namespace mb
