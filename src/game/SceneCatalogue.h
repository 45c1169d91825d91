#pragma once

#include <string>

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

}  // namespace mb::scenes
