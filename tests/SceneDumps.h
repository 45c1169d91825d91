#pragma once

#include <string>

#include "host/base/Data.h"

// Lookups in what a script's `dump` line writes: the objects of the scene, each with its path,
// name and components.

// The dumped object at that path ("Canvas/Hero"), or nullptr.
inline const mb::Data* dumpedObjectAt(const mb::Data& dump, const std::string& path) {
    for (const mb::Data& o : dump.find("objects")->asArray())
        if (o.find("path")->asString() == path) return &o;
    return nullptr;
}

// The first dumped object of that name, or nullptr.
inline const mb::Data* dumpedObjectNamed(const mb::Data& dump, const std::string& name) {
    for (const mb::Data& o : dump.find("objects")->asArray())
        if (o.find("name")->asString() == name) return &o;
    return nullptr;
}

// The first component of that type on the dumped object at that path, or nullptr.
inline const mb::Data* dumpedComponent(const mb::Data& dump, const std::string& path,
                                       const std::string& type) {
    const mb::Data* o = dumpedObjectAt(dump, path);
    if (!o) return nullptr;
    for (const mb::Data& c : o->find("components")->asArray())
        if (c.find("type")->asString() == type) return &c;
    return nullptr;
}
