/*
 * Fills the table through which scene data can name a game component by a string, pairing one
 * class with one name per line. launch() calls it after registerHostComponents, on the same
 * registry, and before it makes the Engine from that registry.
 */
#include "launch/GameComponents.h"

#include "corner/CornerGate.h"
#include "corner/CornerGear.h"
#include "corner/CornerPanel.h"
#include "corner/SleepTimer.h"
#include "flow/FPSDisplay.h"
#include "flow/Fader.h"
#include "flow/Player.h"
#include "flow/SceneLoader.h"
#include "flow/SplashScreen.h"
#include "gate/ParentalControl.h"
#include "menu/CategoryManager.h"
#include "menu/TutorialFinger.h"
#include "menu/UiManager.h"
#include "minigames/DragableObject.h"
#include "minigames/Item.h"
#include "minigames/MiniGamesManager.h"
#include "minigames/UiItem.h"
#include "modes/AnimEventManager.h"
#include "modes/CanvasManager.h"
#include "modes/Destroyer.h"
#include "modes/GameManager.h"
#include "modes/Klavishi.h"
#include "modes/Parallax.h"
#include "play/KeyPlay.h"
#include "play/SoundOutlastsLoad.h"
#include "play/TapAnswer.h"
#include "play/WinCheer.h"
#include "reporting/AdController.h"
#include "reporting/AnalyticsEvents.h"

namespace mb {

// The list is written out by hand, so a new component needs its include and its line here before
// scene data can use it. Each string equals its class name, but it is the scene data's key: if a
// class is renamed, the string has to stay as it is, "DragableObject" and "Klavishi" included,
// unless the data changes with it.
void registerGameComponents(ComponentRegistry& r) {
    r.add<AdController>("AdController");
    r.add<AnalyticsEvents>("AnalyticsEvents");
    r.add<AnimEventManager>("AnimEventManager");
    r.add<CanvasManager>("CanvasManager");
    r.add<CategoryManager>("CategoryManager");
    r.add<Destroyer>("Destroyer");
    r.add<CornerGate>("CornerGate");
    r.add<CornerGear>("CornerGear");
    r.add<CornerPanel>("CornerPanel");
    r.add<DragableObject>("DragableObject");
    r.add<FPSDisplay>("FPSDisplay");
    r.add<Fader>("Fader");
    r.add<GameManager>("GameManager");
    r.add<Item>("Item");
    r.add<KeyPlay>("KeyPlay");
    r.add<Klavishi>("Klavishi");
    r.add<MiniGamesManager>("MiniGamesManager");
    r.add<Parallax>("Parallax");
    r.add<ParentalControl>("ParentalControl");
    r.add<Player>("Player");
    r.add<SceneLoader>("SceneLoader");
    r.add<SleepTimer>("SleepTimer");
    r.add<SoundOutlastsLoad>("SoundOutlastsLoad");
    r.add<SplashScreen>("SplashScreen");
    r.add<TapAnswer>("TapAnswer");
    r.add<TutorialFinger>("TutorialFinger");
    r.add<UiItem>("UiItem");
    r.add<UiManager>("UiManager");
    r.add<WinCheer>("WinCheer");
}

}  // namespace mb
