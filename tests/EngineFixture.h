#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "host/base/JsonData.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "launch/GameComponents.h"

// Files of a test's own assets folder: (name or path, JSON text).
using SceneFiles = std::vector<std::pair<std::string, std::string>>;

// An engine on the headless virtual clock, with every component class registered, the project's
// assets and a fresh data folder.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        mb::registerHostComponents(registry);
        mb::registerGameComponents(registry);
    }

    mb::Engine& makeEngine(double fps = 60, std::uint64_t seed = 1) {
        mb::EngineOptions options;
        options.assetsDir = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";
        options.dataDir = data.path();
        options.fixedStep = 1.0 / fps;
        options.seed = seed;
        engine.reset();
        engine = std::make_unique<mb::Engine>(options, registry, devices);
        return *engine;
    }

    // An engine whose own assets folder lists and holds the given scene files (name, JSON text)
    // and part files (path in the scenes folder, JSON text), for tests that load scenes by name.
    // `services` is the scene list's services part, if any.
    mb::Engine& makeEngineWithScenes(const SceneFiles& scenes, const SceneFiles& parts = {},
                                     const std::string& services = "") {
        const auto folder = assets.path() / "scenes";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string list;
        for (const auto& [name, json] : scenes) {
            std::ofstream(folder / (name + ".json"), std::ios::binary) << json;
            list += (list.empty() ? "\"" : ", \"") + name + "\"";
        }
        for (const auto& [path, json] : parts) {
            std::filesystem::create_directories((folder / path).parent_path());
            std::ofstream(folder / path, std::ios::binary) << json;
        }
        std::ofstream(folder / "scenes.json", std::ios::binary)
            << "{\"scenes\": [" << list << "]"
            << (services.empty() ? "" : ", \"services\": \"" + services + "\"") << "}";
        mb::EngineOptions options;
        options.assetsDir = assets.path();
        options.dataDir = data.path();
        engine.reset();
        engine = std::make_unique<mb::Engine>(options, registry, devices);
        return *engine;
    }

    // Builds a scene from a JSON text, as if it were a scene file; fails the test on errors.
    void loadScene(const std::string& json, const std::string& name = "TestScene") {
        auto parsed = mb::parseJson(json);
        ASSERT_TRUE(parsed) << parsed.error();
        ASSERT_TRUE(engine->loadSceneData(name, *parsed, name + ".json")) << *engine->fatalError();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->step();
    }
    void seconds(double s) { frames(static_cast<int>(s / engine->fixedStep() + 0.5)); }

    mb::GameObject& object(const std::string& name) {
        mb::GameObject* o = nullptr;
        engine->forEachObject([&](mb::GameObject& g) {
            if (!o && g.name() == name) o = &g;
        });
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }

    TempFolder data;
    TempFolder assets;
    mb::ComponentRegistry registry;
    // The device services the next engine made is built with.
    mb::DeviceServices devices;
    std::unique_ptr<mb::Engine> engine;
};
