#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mb {

// A small value tree, the engine's own form of scene-file values and of state dumps, so that game
// code never sees the JSON library.
class Data {
public:
    using Array = std::vector<Data>;
    using Object = std::vector<std::pair<std::string, Data>>;  // members in file order

    Data() = default;
    Data(std::nullptr_t) {}
    Data(bool b) : v_(b) {}
    Data(int i) : v_(static_cast<double>(i)) {}
    Data(std::int64_t i) : v_(static_cast<double>(i)) {}
    Data(float f) : v_(static_cast<double>(f)) {}
    Data(double d) : v_(d) {}
    Data(const char* s) : v_(std::string(s)) {}
    Data(std::string s) : v_(std::move(s)) {}
    Data(Array a) : v_(std::move(a)) {}
    Data(Object o) : v_(std::move(o)) {}
    Data(const Data&) = default;
    Data(Data&&) noexcept = default;
    Data& operator=(const Data&) = default;
    Data& operator=(Data&&) noexcept = default;
    // Takes nested lists and objects apart one level at a time, so that a deep tree does not
    // take one stack frame per level to destroy.
    ~Data();

    bool isNull() const { return v_.index() == 0; }
    bool isBool() const { return v_.index() == 1; }
    bool isNumber() const { return v_.index() == 2; }
    bool isString() const { return v_.index() == 3; }
    bool isArray() const { return v_.index() == 4; }
    bool isObject() const { return v_.index() == 5; }

    bool asBool() const { return std::get<bool>(v_); }
    double asNumber() const { return std::get<double>(v_); }
    const std::string& asString() const { return std::get<std::string>(v_); }
    const Array& asArray() const { return std::get<Array>(v_); }
    const Object& asObject() const { return std::get<Object>(v_); }
    Array& asArray() { return std::get<Array>(v_); }
    Object& asObject() { return std::get<Object>(v_); }

    // Member lookup on an object; nullptr when absent or when this is not an object.
    const Data* find(const std::string& key) const;
    void set(const std::string& key, Data value);

    const char* typeName() const;

private:
    // Moves the members that hold lists or objects of their own into `out`.
    void takeNested(std::vector<Data>& out);

    std::variant<std::monostate, bool, double, std::string, Array, Object> v_;
};

}  // namespace mb
