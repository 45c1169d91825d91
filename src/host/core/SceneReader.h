#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mb {

class Data;
class Engine;
class GameObject;
class SceneOrigins;

// The objects read from one scene's data, not yet part of the tree.
struct SceneObjects {
    std::vector<std::shared_ptr<GameObject>> roots;
    std::vector<std::shared_ptr<GameObject>> templates;  // kept aside for copies
};

// Turns scene files and scene data into objects. The scene layer provides it (ComponentRegistry
// brings one); the engine's scene loads put what it builds into the tree. Each returns false with
// one message naming the file, object, component and field when something is wrong. `origins`
// (the scene layer's own record, passed through) says where objects brought in by shared parts
// were written.
class SceneReader {
public:
    virtual ~SceneReader() = default;
    virtual bool build(Engine& engine, const Data& scene, const std::string& source,
                       const SceneOrigins* origins, SceneObjects& out,
                       std::string& error) const = 0;
    // A scene file of the scenes folder, its shared parts in place.
    virtual bool buildFile(Engine& engine, const std::filesystem::path& file, SceneObjects& out,
                           std::string& error) const = 0;
    // The objects of one part of the scenes folder, as a scene of their own; `place` names what
    // brings them in and `source` the file that asks for them, for messages.
    virtual bool buildPart(Engine& engine, const std::filesystem::path& scenesDir,
                           const std::string& part, const std::string& place,
                           const std::string& source, SceneObjects& out,
                           std::string& error) const = 0;
};

}  // namespace mb
