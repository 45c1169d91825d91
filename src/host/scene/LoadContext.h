#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>

#include "host/core/ClassInfo.h"
#include "host/core/GameObject.h"

// What the field codecs get from the scene loader: the context that resolves a file's references,
// the error they throw and the asset references they read. (The map that points a template copy's
// references into the copy, Remap, is the core's: host/core/ClassInfo.h.)

namespace mb {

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
