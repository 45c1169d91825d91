#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "FileText.h"
#include "flow/Player.h"
#include "gate/ParentalControl.h"
#include "host/components/AudioChannel.h"
#include "host/components/HitBox.h"
#include "host/components/ScreenView.h"
#include "host/components/UiButton.h"
#include "menu/UiManager.h"
#include "reporting/AdController.h"

// The real main menu scene, opened after the services that survive scene loads, as the splash
// creates them. Screen pixels: 108 per world unit, the world origin at (960, 540).
class MenuTest : public EngineTest {
protected:
    static constexpr float kPixelsPerUnit = 108;
    static inline const mb::DateTime kClockStart = *mb::DateTime::parseIso("2026-03-02T09:00:00");

    struct MenuSetUp {
        int lastOpened = 0;
        int miniGamesPanel = 0;
        bool withAdController = true;
        int timerValue = 60;
        // Hours from the stored prompt moment to the menu's start.
        double hoursSincePrompt = 1;
        // Scenes besides the project's own that the menu may load (name, JSON text).
        std::vector<std::pair<std::string, std::string>> extraScenes = {};
        std::uint64_t seed = 1;
    };

    MenuTest() {
        mb::BuildConfig config;
        config.storeBaseAddress = "https://play.google.com";
        config.packageId = "com.musicbox.toddlers";
        mb::ParentalControl::configure(config);
    }

    // Runs the menu's first frame; its start comes in it.
    void openMenu() { openMenu(MenuSetUp{}); }
    void openMenu(const MenuSetUp& s) {
        if (s.extraScenes.empty()) {
            makeEngine(60, s.seed);
        } else {
            // A copy of the project's assets with the extra scenes added.
            const auto project = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";
            std::filesystem::copy(project / "clips", assets.path() / "clips",
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
            std::vector<std::pair<std::string, std::string>> scenes;
            for (const char* name : {"SplashScreen", "MainScene", "Piano"})
                scenes.emplace_back(name,
                                    readText(project / "scenes" / (std::string(name) + ".json")));
            for (const auto& extra : s.extraScenes) scenes.push_back(extra);
            std::vector<std::pair<std::string, std::string>> parts;
            for (const auto& part :
                 std::filesystem::directory_iterator(project / "scenes" / "parts"))
                parts.emplace_back("parts/" + part.path().filename().string(),
                                   readText(part.path()));
            makeEngineWithScenes(scenes, parts);
        }
        engine->setClockStart(kClockStart);
        std::string services = R"({"objects": [
            {"name": "Services", "components": [{"type": "Player"}, {"type": "AnalyticsEvents"}]})";
        if (s.withAdController)
            services += R"(, {"name": "AdController", "components": [{"type": "AdController",
                "timerValuePerinterestial": 60, "timerValue": )" +
                        std::to_string(s.timerValue) + "}]}";
        loadScene(services + "]}", "SplashScreen");
        engine->settings().setInt("LastOpenedIndex", s.lastOpened);
        engine->settings().setInt("MiniGamesPanel", s.miniGamesPanel);
        mb::Player::instance->savedData =
            startMoment().addTicks(-std::llround(s.hoursSincePrompt * 3600 * 1e7));
        ASSERT_TRUE(engine->loadSceneNow("MainScene")) << *engine->fatalError();
        engine->log().clear();
        frames(1);
    }

    // The local time the menu's start sees: the clock start plus the first frame.
    mb::DateTime startMoment() const {
        return kClockStart.addTicks(std::llround(engine->fixedStep() * 1e7));
    }

    mb::UiManager& menu() { return *mb::UiManager::instance.get(); }
    mb::Transform& slots() { return object("Slots").transform(); }
    mb::Transform& dragLayer() { return object("CategoriesObj").transform(); }
    mb::UiButton& button(const std::string& name) {
        return *object(name).getComponent<mb::UiButton>();
    }
    int clicksPlayed() {
        return object("ClickSound").getComponent<mb::AudioChannel>()->timesStarted();
    }

    std::vector<std::string> slotOrder() {
        std::vector<std::string> names;
        for (const auto& slot : slots().children()) names.push_back(slot->name());
        return names;
    }
    std::vector<float> slotWorldX() {
        std::vector<float> xs;
        for (const auto& slot : slots().children()) xs.push_back(slot->transform().position().x);
        return xs;
    }
    bool logHas(const std::string& line) const {
        for (const std::string& l : engine->log().lines())
            if (l == line) return true;
        return false;
    }

    // The pointer, one frame per call; x and y in screen pixels.
    void press(float x, float y = 540) { pointer(true, x, y); }
    void move(float x, float y = 540) { pointer(true, x, y); }
    void release() { pointer(false, at_.x, at_.y); }
    void tapAt(float x, float y = 540) {
        press(x, y);
        release();
    }
    void pointer(bool down, float x, float y) {
        at_ = {x, y};
        engine->input().setPointer(down, at_);
        engine->step();
    }
    // Presses and releases at the centre of the shown object, where it is drawn.
    void click(const std::string& name) {
        mb::GameObject* o = engine->find(name);
        ASSERT_NE(o, nullptr) << name;
        const mb::Vec3 at = o->transform().position();
        const mb::Vec3 screen = mb::underCanvas(*o) ? at : mb::ScreenView(*engine).toScreen(at);
        tapAt(screen.x, screen.y);
    }
    static float screenX(float worldX) { return 960 + worldX * kPixelsPerUnit; }

private:
    mb::Vec2 at_{960, 540};
};
