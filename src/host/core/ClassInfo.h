#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/core/Ref.h"

namespace mb {

class Component;
class Data;
class GameObject;
class LoadContext;

// What the engine knows of a component class: its name in scene data, how to make one, its
// configured fields and its bindable operations. Classes declare themselves with a ClassBuilder
// (host/scene/Reflect.h); the engine copies, dumps and names components through this record.

enum class ArgKind { None, Int, Float, Bool, Text, Object, Transform, Component };

struct OpArg {
    int i = 0;
    float f = 0;
    bool b = false;
    std::string text;
    Ref<GameObject> object;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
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

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Data&, LoadContext&)> load;
    std::function<Data(const Component&)> dump;
    std::function<void(const Component& from, Component& to, const Remap&)> copy;
};

class ClassInfo {
public:
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(const std::string& n) const;
    const OpInfo* op(const std::string& n) const;
    const OpInfo* op(const std::string& n, const Data* arg) const;
};

}  // namespace mb
