/*
 * Takes deep value trees apart without deep recursion, and looks up and replaces object members by
 * a linear search in their stored order. The destructor and takeNested share one work list, to
 * which each popped value adds its own nested children.
 */
#include "host/base/Data.h"

namespace mb {

namespace {

bool holdsMore(const Data& d) {
    return (d.isArray() && !d.asArray().empty()) || (d.isObject() && !d.asObject().empty());
}

}  // namespace

Data::~Data() {
    if (!holdsMore(*this)) return;
    std::vector<Data> nested;
    takeNested(nested);
    while (!nested.empty()) {
        // For [[1],[2,[3]]] the list starts as [1] and [2,[3]]; popping the latter adds [3]. Each
        // d dies with no filled list or object left inside, so its destruction stays shallow.
        Data d = std::move(nested.back());
        nested.pop_back();
        d.takeNested(nested);
    }
}

void Data::takeNested(std::vector<Data>& out) {
    if (isArray()) {
        for (Data& item : asArray())
            if (holdsMore(item)) out.push_back(std::move(item));
    } else if (isObject()) {
        for (auto& member : asObject())
            if (holdsMore(member.second)) out.push_back(std::move(member.second));
    }
}

const Data* Data::find(const std::string& key) const {
    if (!isObject()) return nullptr;
    for (const auto& [k, v] : asObject())
        if (k == key) return &v;
    return nullptr;
}

void Data::set(const std::string& key, Data value) {
    // A value of another kind held so far is dropped here.
    if (!isObject()) v_ = Object{};
    for (auto& [k, v] : asObject()) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    asObject().emplace_back(key, std::move(value));
}

const char* Data::typeName() const {
    // The indices follow the order of the variant's alternatives, so both must change together.
    switch (v_.index()) {
        case 0:
            return "null";
        case 1:
            return "a boolean";
        case 2:
            return "a number";
        case 3:
            return "a text";
        case 4:
            return "a list";
        default:
            return "an object";
    }
}

}  // namespace mb
