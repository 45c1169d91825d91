#include "platform/web/WebKeys.h"

#include <array>
#include <cctype>
#include <utility>

namespace mb {

namespace {

// Keys whose browser name is not the desktop's. Modifiers take their side from `code`.
constexpr std::array<std::pair<const char*, const char*>, 18> kRenamed{{
    {" ", "Space"},
    {"Enter", "Return"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ShiftLeft", "Left Shift"},
    {"ShiftRight", "Right Shift"},
    {"ControlLeft", "Left Ctrl"},
    {"ControlRight", "Right Ctrl"},
    {"AltLeft", "Left Alt"},
    {"AltRight", "Right Alt"},
    {"MetaLeft", "Left GUI"},
    {"MetaRight", "Right GUI"},
    {"PageUp", "PageUp"},
    {"PageDown", "PageDown"},
    {"ContextMenu", "Menu"},
    {"AudioVolumeMute", "Mute"},
}};

bool oneCharacter(const std::string& key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return key.size() == length;
}

}  // namespace

std::string WebKeys::name(const std::string& key, const std::string& code) {
    for (const auto& [web, desktop] : kRenamed)
        if (key == web || code == web) return desktop;
    // The keypad's keys by their place, as the desktop names them.
    if (code.rfind("Numpad", 0) == 0 && code.size() == 7) return "Keypad " + code.substr(6);
    if (key == "Dead" || key == "Unidentified" || key == "Process") return "";
    if (oneCharacter(key)) {
        std::string upper = key;
        if (upper.size() == 1) upper[0] = static_cast<char>(std::toupper(upper[0]));
        return upper;
    }
    return key;  // Escape, Backspace, Tab, Delete, Home, End, F1...: the same on both
}

std::string WebKeys::down(const std::string& key, const std::string& code) {
    std::string named = name(key, code);
    if (named.empty()) return named;
    // A key the browser gives no code for lifts under its own name.
    down_[code.empty() ? named : code] = named;
    return named;
}

std::string WebKeys::up(const std::string& key, const std::string& code) {
    const auto it = down_.find(code.empty() ? name(key, code) : code);
    if (it == down_.end()) return {};
    std::string named = std::move(it->second);
    down_.erase(it);
    return named;
}

}  // namespace mb
