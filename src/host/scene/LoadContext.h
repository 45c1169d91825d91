#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "host/core/GameObject.h"

// What the field codecs get from the scene loader: the context that resolves a file's references,
// the error they throw, the map that points a template copy's references into the copy, and the
// asset references they read.

namespace mb {

class ClassInfo;

// A failure while reading scene data; the loader adds the file, object, component and field.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolves the references of a scene file while it loads.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // The object at a path ("Canvas/Piano/Piano_btn") of the scene being loaded, or nullptr.
    virtual GameObject* findObject(const std::string& path) = 0;
    virtual const ClassInfo* findClass(const std::string& name) = 0;
    virtual const ClassInfo* findClass(std::type_index type) = 0;
    virtual bool clipExists(const std::string& name) = 0;
};

// Maps template objects to their copies, so that copied references inside a template point into
// the copy.
struct Remap {
    std::unordered_map<const GameObject*, GameObject*> objects;
    GameObject* map(GameObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
};

// Asset references are names; the engine and the backends look them up.
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};
struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

}  // namespace mb
