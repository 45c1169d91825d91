/*
 * Decides whether an address counts as a store page, and escapes text for a log line; both
 * functions depend on their arguments alone.
 */
#include "host/ports/UrlOpener.h"

#include <algorithm>
#include <cstdio>

namespace mb {

bool isStorePage(std::string_view address, std::string_view storeBaseAddress) {
    constexpr std::string_view kScheme = "https://";
    if (!storeBaseAddress.starts_with(kScheme) || storeBaseAddress.size() == kScheme.size())
        return false;
    if (!address.starts_with(storeBaseAddress)) return false;
    const std::string_view path = address.substr(storeBaseAddress.size());
    if (!path.starts_with('/')) return false;
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (too large).
    return std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            // Room for four characters, such as \x0A for a line feed, and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

}  // namespace mb
