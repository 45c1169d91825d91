#pragma once

#include <map>
#include <string>

namespace mb {

// The browser's keys under the names the desktop gives them (SDL's key names: "A", "Space",
// "Return", "Left", "Left Shift"), so that the logic, its scripts and its developer keys read the
// same keys on both. A key lifts under the name it went down with, whatever the modifiers did in
// between ("1" stays "1" when Shift made it "!").
class WebKeys {
public:
    // The name of a key that went down, from the event's `key` and `code`; empty for a key that
    // names nothing (a dead key, a composing one).
    std::string down(const std::string& key, const std::string& code);
    // The name the key went down with; empty when it was not down.
    std::string up(const std::string& key, const std::string& code);
    // Every key let go at once (the page lost the keyboard).
    void clear() { down_.clear(); }

    // The desktop's name for the event's `key` and `code`, without remembering it.
    static std::string name(const std::string& key, const std::string& code);

private:
    std::map<std::string, std::string> down_;  // by code
};

}  // namespace mb
