/*
 * Registers component classes and finds them by name or type; classes_ owns what both maps point
 * to.
 */
#include "host/core/EngineParts.h"

namespace mb {

void EngineParts::addClass(std::unique_ptr<ClassInfo> info) {
    // Both maps are filled before the move below empties info.
    byType_[info->type] = info.get();
    byName_[info->name] = info.get();
    classes_.push_back(std::move(info));
}

const ClassInfo* EngineParts::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo* EngineParts::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace mb
