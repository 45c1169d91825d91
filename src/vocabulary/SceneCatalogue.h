#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

// The scenes of the app and how their names are formed. Names compare exactly.
namespace mb::scenes {

inline const std::string kSplashScreen = "SplashScreen";
inline const std::string kMainScene = "MainScene";
inline const std::string kPiano = "Piano";
inline const std::string kInstruments = "Instruments";
inline const std::string kSounds = "Sounds";
inline const std::string kLullabies = "Lullabies";
inline const std::string kIntroScene = "IntroScene";  // never loaded; level reporting ignores it
inline const std::string kMiniGamePrefix = "MiniGame_";

// Mini-game scenes are recognised by the name containing "MiniGame".
inline bool isMiniGame(const std::string& sceneName) {
    return sceneName.find("MiniGame") != std::string::npos;
}

// "MiniGame_" followed by the number in plain decimal.
inline std::string miniGame(int number) {
    return kMiniGamePrefix + std::to_string(number);
}

// Names compared "in any capitalisation" are compared lower-cased.
inline std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The scene a menu button opens: the part of the button's object name before the first "_"
// (the whole name if it has none), unchanged in case.
inline std::string sceneOfButton(const std::string& buttonName) {
    return buttonName.substr(0, buttonName.find('_'));
}

// A menu button whose scene part is "games", in any capitalisation, opens the mini-games panel
// instead of a scene.
inline bool isMiniGamesButton(const std::string& sceneName) {
    return lowerCase(sceneName) == "games";
}

// The number a mini-game's object in the menu is named with: decimal digits only, within the
// range of an int.
inline std::optional<int> miniGameNumber(std::string_view objectName) {
    if (objectName.empty() || !std::all_of(objectName.begin(), objectName.end(),
                                           [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int number = 0;
    const auto [end, error] =
        std::from_chars(objectName.data(), objectName.data() + objectName.size(), number);
    if (error != std::errc() || end != objectName.data() + objectName.size()) return std::nullopt;
    return number;
}

}  // namespace mb::scenes
