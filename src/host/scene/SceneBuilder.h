#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/base/Data.h"
#include "host/core/SceneReader.h"
#include "host/scene/Reflect.h"
#include "host/scene/SceneIncludes.h"

namespace mb {

class Engine;

// Builds the objects of one scene file: first every object and component, then the configured
// fields (references may point anywhere in the file), then each component's own check. Template
// objects are named "@Name/child/..." in references. Messages about objects that includes brought
// in name the part they were written in.
class SceneBuilder : public LoadContext {
public:
    // Objects nested deeper than this (a root is level 1) are refused.
    static constexpr int kMaxObjectDepth = 100;

    SceneBuilder(Engine& engine, std::string source, const SceneOrigins* origins = nullptr)
        : engine_(engine), source_(std::move(source)), origins_(origins) {}

    // On failure returns false with one message naming the file, object path, component and field.
    bool build(const Data& scene, std::string& error);

    SceneObjects built;

    GameObject* findObject(const std::string& path) override;
    const ClassInfo* findClass(const std::string& name) override;
    const ClassInfo* findClass(std::type_index type) override;
    bool clipExists(const std::string& name) override;

private:
    struct PendingComponent {
        Component* component;
        const Data* data;
        std::string objectPath;
    };

    // Children are linked to their parent once they are built.
    std::shared_ptr<GameObject> makeObject(const Data& d, const std::string& prefix, int depth);
    [[noreturn]] void failAt(const std::string& where, const std::string& what) const;

    Engine& engine_;
    std::string source_;
    const SceneOrigins* origins_;
    std::map<std::string, GameObject*> paths_;
    std::vector<PendingComponent> pending_;
};

}  // namespace mb
