/*
 * Finds a component class's fields and operations by name, in declaration order, or gives null.
 * The pointers lead into the record's own vectors, so they hold only until those change.
 */
#include "host/core/ClassInfo.h"

#include "host/base/Data.h"

namespace mb {

const FieldInfo* ClassInfo::field(const std::string& n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::op(const std::string& n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const OpInfo* ClassInfo::op(const std::string& n, const Data* arg) const {
    // Overloads share a name; the argument's kind picks one.
    const OpInfo* first = nullptr;
    for (const auto& o : ops) {
        if (o.name != n) continue;
        if (!first) first = &o;
        // A number fits Int and Float alike, and a string fits four kinds, so the overload
        // declared first wins.
        const bool fits = !arg              ? o.arg == ArgKind::None
                          : arg->isNumber() ? (o.arg == ArgKind::Int || o.arg == ArgKind::Float)
                          : arg->isBool()   ? o.arg == ArgKind::Bool
                          : arg->isString()
                              ? (o.arg == ArgKind::Text || o.arg == ArgKind::Object ||
                                 o.arg == ArgKind::Transform || o.arg == ArgKind::Component)
                              : false;
        if (fits) return &o;
    }
    // The name exists but no overload fits: a non-null result does not prove that the kinds match.
    return first;
}

}  // namespace mb
