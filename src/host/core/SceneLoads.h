#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/EngineParts.h"

namespace mb {

class Data;
class Engine;
class SceneOrigins;

// The done flag of a background scene load.
struct SceneLoad {
    std::string sceneName;
    bool done = false;
};

// Scene loads: the ones asked for wait for a frame boundary (a background one for at least one
// frame), then the engine's scene reader builds the scene file and the new scene replaces the old
// one, keeping the objects that survive loads.
class SceneLoads {
public:
    SceneLoads(Engine& engine, const std::vector<std::unique_ptr<FrameSystem>>& systems)
        : engine_(engine), systems_(systems) {}

    // Opens the first scene of the scene list, or the named one after the services the first
    // scene would have created (the scene list's services part).
    bool start(const std::string& sceneName);
    void loadAtFrameEnd(const std::string& name);
    std::shared_ptr<SceneLoad> loadInBackground(const std::string& name);
    std::shared_ptr<SceneLoad> loadInBackground(int sceneListIndex);
    // At the frame boundary: the first load that is due replaces the scene.
    void processDue();

    bool loadNow(const std::string& name);
    bool loadData(const std::string& name, const Data& data, const std::string& source,
                  const SceneOrigins* origins);
    const std::string& currentScene() const { return current_; }
    // A load was asked for and has not replaced the scene yet.
    bool anyPending() const { return !pending_.empty(); }
    // The scene the next swap brings in; empty when no load is asked for.
    const std::string& nextScene() const {
        static const std::string none;
        return pending_.empty() ? none : pending_.front().name;
    }

private:
    struct Pending {
        std::string name;
        std::uint64_t dueAfterFrame;
        std::shared_ptr<SceneLoad> handle;
    };

    // Builds with the reader while new components wait for their created moment, then swaps.
    template <class Build>
    bool buildAndSwap(const std::string& name, Build&& build);
    void swap(const std::string& name, SceneObjects scene);

    Engine& engine_;
    const std::vector<std::unique_ptr<FrameSystem>>& systems_;
    std::vector<Pending> pending_;
    std::string current_;
};

}  // namespace mb
