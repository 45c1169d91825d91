#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/core/ClassInfo.h"
#include "host/core/FrameSystem.h"
#include "host/core/SceneReader.h"

namespace mb {

class Engine;

// What an engine is built from besides its options: the component classes that scene data may
// name, the reader of scene data, and the frame-loop systems of the host. The scene layer fills it
// in (ComponentRegistry); the core only looks things up.
class EngineParts {
public:
    void addClass(std::unique_ptr<ClassInfo> info);
    const ClassInfo* find(const std::string& name) const;
    const ClassInfo* find(std::type_index type) const;

    using SystemMaker = std::function<std::unique_ptr<FrameSystem>(Engine&)>;
    // Every engine built from these parts makes one of each system, in the order added.
    void addSystem(SystemMaker make) { systems_.push_back(std::move(make)); }
    template <class S>
    void addSystem() {
        addSystem([](Engine& e) -> std::unique_ptr<FrameSystem> { return std::make_unique<S>(e); });
    }
    const std::vector<SystemMaker>& systems() const { return systems_; }

    void setSceneReader(std::shared_ptr<const SceneReader> reader) {
        sceneReader_ = std::move(reader);
    }
    // Nullptr until the scene layer has set one.
    const SceneReader* sceneReader() const { return sceneReader_.get(); }

private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, const ClassInfo*> byName_;
    std::unordered_map<std::type_index, const ClassInfo*> byType_;
    std::vector<SystemMaker> systems_;
    std::shared_ptr<const SceneReader> sceneReader_;
};

}  // namespace mb
