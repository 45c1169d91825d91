/*
 * Turns member pointers named in describe() functions into type-erased tables that load, dump,
 * copy and call members by name. ClassBuilder fills a ClassInfo for a component class, and
 * RecordBuilder does the same for plain structs nested in fields. The stored functions call
 * loadField(), dumpField() and remapField(), overload sets chosen by the member's type, which
 * recurse through lists and records down to scalars and references. Loading reports bad data as
 * DataError, and lists and records add their index or field name as it passes outward.
 * ComponentRegistry::add() ties this together for one class.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "host/base/Data.h"
#include "host/core/ClassInfo.h"
#include "host/core/Component.h"
#include "host/core/EngineParts.h"
#include "host/core/GameObject.h"
#include "host/core/Math.h"
#include "host/core/Ref.h"
#include "host/scene/LoadContext.h"

// Each component class declares its configured fields and bindable operations in one static
// function beside the class:
//
//   void Fader::describe(ClassBuilder<Fader>& c) {
//       c.op("ChangeScene", &Fader::ChangeScene);
//   }
//
// The scene loader, the bindings, the dumps and the error messages all come from that declaration.

namespace mb {

// --- operations and bindings ------------------------------------------------------------------

// A control binding: an operation of a component, with its argument, fixed by the scene data.
struct Binding {
    // A default binding has no target and a null op.
    Ref<Component> target;
    const OpInfo* op = nullptr;
    OpArg arg;
    void invoke() const;
};

// --- field codecs -----------------------------------------------------------------------------

// Scalar values, as fields and operation arguments read them; they throw DataError.
int readInt(const Data& d);
float readFloat(const Data& d);
bool readBool(const Data& d);
std::string readText(const Data& d);

// One overload per field type, writing into the member in place. A new field type needs a
// loadField() and a dumpField(), and a remapField() too if it holds references.
void loadField(bool& v, const Data& d, LoadContext&);
void loadField(int& v, const Data& d, LoadContext&);
void loadField(float& v, const Data& d, LoadContext&);
void loadField(double& v, const Data& d, LoadContext&);
void loadField(std::string& v, const Data& d, LoadContext&);
void loadField(Vec3& v, const Data& d, LoadContext&);
void loadField(Vec2& v, const Data& d, LoadContext&);
void loadField(Sprite& v, const Data& d, LoadContext&);
void loadField(AudioClip& v, const Data& d, LoadContext&);
void loadField(Ref<GameObject>& v, const Data& d, LoadContext& ctx);
void loadField(Ref<Transform>& v, const Data& d, LoadContext& ctx);
void loadField(Binding& v, const Data& d, LoadContext& ctx);
// The object a reference names (a path, or null for none); throws when the path names nothing.
GameObject* loadObjectRef(const Data& d, LoadContext& ctx);
[[noreturn]] void throwMissingComponent(GameObject& o, const ClassInfo* info);

Data dumpField(bool v);
Data dumpField(int v);
Data dumpField(float v);
Data dumpField(double v);
Data dumpField(const std::string& v);
Data dumpField(Vec3 v);
Data dumpField(Vec2 v);
Data dumpField(const Sprite& v);
Data dumpField(const AudioClip& v);
Data dumpField(const Ref<GameObject>& v);
Data dumpField(const Ref<Transform>& v);
Data dumpField(const Binding& v);
Data dumpComponentRef(const Component* c);

// The fallback for values without references, such as numbers and text. It accepts any type, so a
// type that does hold references but has no overload of its own compiles and keeps pointing at the
// template's objects after a copy.
template <class T>
void remapField(T&, const Remap&) {}
void remapField(Ref<GameObject>& v, const Remap& r);
void remapField(Ref<Transform>& v, const Remap& r);
void remapField(Binding& v, const Remap& r);
Component* remapComponent(Component* c, const Remap& r);

// The data names an object, not a component: the component is looked up on that object by its
// type. No object clears the reference; an object without such a component is an error.
template <class T>
requires std::is_base_of_v<Component, T>
void loadField(Ref<T>& v, const Data& d, LoadContext& ctx) {
    GameObject* o = loadObjectRef(d, ctx);
    if (!o) {
        v = {};
        return;
    }
    T* c = o->getComponent<T>();
    if (!c) throwMissingComponent(*o, ctx.findClass(typeid(T)));
    v = refTo(c);
}
template <class T>
requires std::is_base_of_v<Component, T> Data dumpField(const Ref<T>& v) {
    return dumpComponentRef(v.get());
}
template <class T>
requires std::is_base_of_v<Component, T>
void remapField(Ref<T>& v, const Remap& r) {
    // A null result leaves the reference as it was. The cast is unchecked, so remapComponent() has
    // to return a component of class T here.
    if (Component* c = remapComponent(v.get(), r)) v = refTo(static_cast<T*>(c));
}

// Plain records (per-mode lists and the like) declare their fields the same way as components.
template <class R>
class RecordBuilder;

// A type counts as a record when its static describe() accepts its RecordBuilder. The record
// codecs are more constrained than the generic remapField(), so they win for such types.
template <class R>
concept Record = requires(RecordBuilder<R>& b) {
    R::describe(b);
};

// One member of a record with its type erased, so that members of different types fit in one list.
template <class R>
struct RecordField {
    std::string name;
    bool required = false;
    std::function<void(R&, const Data&, LoadContext&)> load;
    std::function<Data(const R&)> dump;
    std::function<void(R&, const Remap&)> remap;
};

template <class R>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& field(const char* name, M R::*member);
    // A field the scene data must give: it has no sensible default.
    template <class M>
    RecordBuilder& required(const char* name, M R::*member) {
        // field() appends and returns this builder, so back() is the entry just added.
        field(name, member).fields.back().required = true;
        return *this;
    }
    std::vector<RecordField<R>> fields;
};

template <Record R>
const std::vector<RecordField<R>>& recordFields() {
    // Built on first use and then shared, so describe() runs once per record type and its result
    // must not depend on changing state.
    static const std::vector<RecordField<R>> fields = [] {
        RecordBuilder<R> b;
        R::describe(b);
        return b.fields;
    }();
    return fields;
}

std::string withField(const std::string& field, const std::string& message);

// Fields absent from the data keep the value v already has, unless they are required. An unknown
// key is an error, so a misspelt name does not pass unnoticed. After a throw v may be partly
// loaded.
template <Record R>
void loadField(R& v, const Data& d, LoadContext& ctx) {
    if (!d.isObject()) throw DataError("expected an object, got " + std::string(d.typeName()));
    for (const auto& [key, value] : d.asObject()) {
        bool known = false;
        for (const auto& f : recordFields<R>()) {
            if (f.name != key) continue;
            known = true;
            try {
                f.load(v, value, ctx);
            } catch (const DataError& e) {
                // Each level adds its own name: a bad field in the third item of a list is
                // reported with the field, then "[2]", then the list's own field.
                throw DataError(withField(key, e.what()));
            }
        }
        if (!known) throw DataError(withField(key, "no such field"));
    }
    // Checked against the data, not against v, since a default value in v looks the same as a
    // loaded one.
    for (const auto& f : recordFields<R>())
        if (f.required && !d.find(f.name)) throw DataError(withField(f.name, "missing"));
}
template <Record R>
Data dumpField(const R& v) {
    Data out = Data::Object{};
    for (const auto& f : recordFields<R>()) out.set(f.name, f.dump(v));
    return out;
}
template <Record R>
void remapField(R& v, const Remap& r) {
    for (const auto& f : recordFields<R>()) f.remap(v, r);
}

template <class T>
void loadField(std::vector<T>& v, const Data& d, LoadContext& ctx) {
    if (!d.isArray()) throw DataError("expected a list, got " + std::string(d.typeName()));
    // The data replaces the list and does not add to it. If an item fails, those before it stay in
    // v.
    v.clear();
    std::size_t i = 0;
    for (const Data& item : d.asArray()) {
        // Each item starts from its defaults, so nothing carries over from the item before.
        T value{};
        try {
            loadField(value, item, ctx);
        } catch (const DataError& e) {
            throw DataError(withField("[" + std::to_string(i) + "]", e.what()));
        }
        v.push_back(std::move(value));
        ++i;
    }
}
template <class T>
Data dumpField(const std::vector<T>& v) {
    Data::Array out;
    for (const T& item : v) out.push_back(dumpField(item));
    return out;
}
template <class T>
void remapField(std::vector<T>& v, const Remap& r) {
    for (T& item : v) remapField(item, r);
}

// This body has to stay below the codecs. dumpField() gets only the member, and for a type like
// float or std::vector<int> argument-dependent lookup does not search mb, so just the overloads
// declared above are found.
template <class R>
template <class M>
RecordBuilder<R>& RecordBuilder<R>::field(const char* name, M R::*member) {
    fields.push_back(
        {name, false,
         [member](R& r, const Data& d, LoadContext& ctx) { loadField(r.*member, d, ctx); },
         [member](const R& r) { return dumpField(r.*member); },
         [member](R& r, const Remap& m) { remapField(r.*member, m); }});
    return *this;
}

// --- classes ----------------------------------------------------------------------------------

template <class A>
struct OpArgTraits;
// Each specialization pairs an operation's parameter type with its ArgKind and the OpArg member
// that carries it. The primary template has no definition, so an operation with an unsupported
// parameter type does not compile.
template <>
struct OpArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const OpArg& a) { return a.i; }
};
template <>
struct OpArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const OpArg& a) { return a.f; }
};
template <>
struct OpArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const OpArg& a) { return a.b; }
};
template <>
struct OpArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::Text;
    // Refers into the OpArg without copying, so the argument has to outlive the call.
    static const std::string& get(const OpArg& a) { return a.text; }
};
template <>
struct OpArgTraits<GameObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObject* get(const OpArg& a) { return a.object.get(); }
};
template <>
struct OpArgTraits<Transform*> {
    static constexpr ArgKind kind = ArgKind::Transform;
    static Transform* get(const OpArg& a) {
        GameObject* o = a.object.get();
        return o ? &o->transform() : nullptr;
    }
};
// The argument stores an object, and its component is looked up anew on each call. The operation
// receives null when there is no object or it lacks that component, and has to cope with that.
template <class C>
requires std::is_base_of_v<Component, C>
struct OpArgTraits<C*> {
    static constexpr ArgKind kind = ArgKind::Component;
    static C* get(const OpArg& a) {
        GameObject* o = a.object.get();
        return o ? o->getComponent<C>() : nullptr;
    }
};

// Appends to a ClassInfo it does not own, which must outlive the builder. The stored functions
// capture member pointers and not the builder, so the builder itself can be short-lived.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class M>
    ClassBuilder& field(const char* name, M T::*member) {
        info_.fields.push_back(
            {name,
             [member](Component& c, const Data& d, LoadContext& ctx) {
                 // The cast is unchecked: this entry may only be applied to a component of class
                 // T. The same holds for the other functions stored here.
                 loadField(static_cast<T&>(c).*member, d, ctx);
             },
             [member](const Component& c) { return dumpField(static_cast<const T&>(c).*member); },
             [member](const Component& from, Component& to, const Remap& r) {
                 // Copy first, then remap: the copied references still point into the template,
                 // and the second step redirects them. In the other order the copy would undo the
                 // remapping.
                 static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
                 remapField(static_cast<T&>(to).*member, r);
             }});
        return *this;
    }

    // Entries are appended without a check for the name, so overloads sit side by side and are
    // told apart by their ArgKind.
    ClassBuilder& op(const char* name, void (T::*fn)()) {
        info_.ops.push_back({name, ArgKind::None,
                             [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    ClassBuilder& op(const char* name, void (T::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        // Plain drops const and the reference, so a parameter of const std::string& uses the
        // std::string traits.
        info_.ops.push_back({name, OpArgTraits<Plain>::kind, [fn](Component& c, const OpArg& a) {
                                 (static_cast<T&>(c).*fn)(OpArgTraits<Plain>::get(a));
                             }});
        return *this;
    }

private:
    ClassInfo& info_;
};

// Every component class the scene data may name, each declared by its describe() function, and
// the scene-data reader that builds objects of them.
class ComponentRegistry : public EngineParts {
public:
    ComponentRegistry();

    template <class T>
    void add(const std::string& name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->type = typeid(T);
        // Requires T to be default-constructible; configured values are loaded into the fields
        // afterwards.
        info->create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
        ClassBuilder<T> builder(*info);
        // Has to run before addClass(): the builder writes into *info, and the move hands that
        // object over and leaves info null.
        T::describe(builder);
        addClass(std::move(info));
    }
};

}  // namespace mb
