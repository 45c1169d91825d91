/*
 * Converts single values between scene data and the C++ types of fields, and redirects references
 * after a template is copied. The load functions check the data's type and range and throw
 * DataError with a message that lacks the field's name, which the callers prepend. The dump
 * functions write references as object paths, the form in which loading reads them. The remap
 * functions run on an already copied value and swap references to template objects for their
 * counterparts in the copy.
 */
#include "host/scene/Reflect.h"

#include "host/scene/EnumField.h"
#include "host/scene/OperationCall.h"
#include "host/scene/SceneFiles.h"

namespace mb {

namespace {

double number(const Data& d) {
    if (!d.isNumber()) throw DataError("expected a number, got " + std::string(d.typeName()));
    return d.asNumber();
}

std::string text(const Data& d) {
    if (!d.isString()) throw DataError("expected a text, got " + std::string(d.typeName()));
    return d.asString();
}

Data pathOf(const GameObject* o) {
    return o ? Data(o->path()) : Data();
}

}  // namespace

// Joins the known texts with commas and a final "or": bool, float and trigger give "bool, float or
// trigger".
void throwUnknownValue(const std::string& text, const std::vector<std::string_view>& known) {
    std::string list;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (i > 0) list += i + 1 == known.size() ? " or " : ", ";
        list += known[i];
    }
    throw DataError("unknown value \"" + text + "\" (" + list + ")");
}

std::string withField(const std::string& field, const std::string& message) {
    return field + ": " + message;
}

// Does nothing when the target reference yields null or no operation was bound, so a default
// Binding can be invoked.
void Binding::invoke() const {
    Component* c = target.get();
    if (c && op) op->call(*c, arg);
}

// The range test comes before the cast because converting an out-of-range double to int is
// undefined. NaN fails the floor comparison, since it is unequal to itself, and infinity fails the
// range test. So 3.0 gives 3, while 2.5 and 3e9 throw.
int readInt(const Data& d) {
    const double n = number(d);
    if (n != std::floor(n) || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max())
        throw DataError("expected a whole number, got " + std::to_string(n));
    return static_cast<int>(n);
}

// Checked as a double first, because a value such as 1e39 has no finite float.
float readFloat(const Data& d) {
    const double n = number(d);
    if (!std::isfinite(n) || std::fabs(n) > std::numeric_limits<float>::max())
        throw DataError("number out of range");
    return static_cast<float>(n);
}

bool readBool(const Data& d) {
    if (!d.isBool()) throw DataError("expected true or false, got " + std::string(d.typeName()));
    return d.asBool();
}

std::string readText(const Data& d) {
    return text(d);
}

void loadField(bool& v, const Data& d, LoadContext&) {
    v = readBool(d);
}
void loadField(int& v, const Data& d, LoadContext&) {
    v = readInt(d);
}
void loadField(float& v, const Data& d, LoadContext&) {
    v = readFloat(d);
}

void loadField(double& v, const Data& d, LoadContext&) {
    v = number(d);
}
void loadField(std::string& v, const Data& d, LoadContext&) {
    v = text(d);
}

void loadField(Vec3& v, const Data& d, LoadContext& ctx) {
    if (!d.isArray() || d.asArray().size() < 2 || d.asArray().size() > 3)
        throw DataError("expected [x, y] or [x, y, z]");
    const auto& a = d.asArray();
    loadField(v.x, a[0], ctx);
    loadField(v.y, a[1], ctx);
    // Resets z so that a two-element list gives a flat position whatever the field held before:
    // [1, 2] becomes (1, 2, 0).
    v.z = 0;
    if (a.size() == 3) loadField(v.z, a[2], ctx);
}

void loadField(Vec2& v, const Data& d, LoadContext& ctx) {
    if (!d.isArray() || d.asArray().size() != 2) throw DataError("expected [x, y]");
    loadField(v.x, d.asArray()[0], ctx);
    loadField(v.y, d.asArray()[1], ctx);
}

void loadField(Sprite& v, const Data& d, LoadContext&) {
    v.name = d.isNull() ? "" : text(d);
}

// Null means no clip. A name must exist in the loader's clip list, so a misspelled one stops the
// load here; sprite names above get no such check.
void loadField(AudioClip& v, const Data& d, LoadContext& ctx) {
    v.name = d.isNull() ? "" : text(d);
    if (!v.name.empty() && !ctx.clipExists(v.name))
        throw DataError("no sound clip named \"" + v.name + "\" in the clip list");
}

GameObject* loadObjectRef(const Data& d, LoadContext& ctx) {
    if (d.isNull()) return nullptr;
    const std::string path = text(d);
    GameObject* o = ctx.findObject(path);
    if (!o) throw DataError("no object at \"" + path + "\"");
    return o;
}

// The class info may be null when the type isn't registered; the message then says "such" in place
// of a class name.
void throwMissingComponent(GameObject& o, const ClassInfo* info) {
    throw DataError("object \"" + o.path() + "\" has no " + (info ? info->name : "such") +
                    " component");
}

void loadField(Ref<GameObject>& v, const Data& d, LoadContext& ctx) {
    GameObject* o = loadObjectRef(d, ctx);
    v = o ? o->ref() : Ref<GameObject>();
}

void loadField(Ref<Transform>& v, const Data& d, LoadContext& ctx) {
    GameObject* o = loadObjectRef(d, ctx);
    v = o ? o->transform().ref() : Ref<Transform>();
}

// Resolves from the outside in: object, then component on it, then operation with its argument. A
// null object is refused here, though plain reference fields accept one, because the operation is
// looked up through the target's class.
void loadField(Binding& v, const Data& d, LoadContext& ctx) {
    if (!d.isObject())
        throw DataError("expected a binding {\"object\", \"component\", \"op\", \"arg\"}");
    const Data* objectPath = d.find("object");
    const Data* className = d.find("component");
    const Data* opName = d.find("op");
    if (!objectPath || !className || !opName)
        throw DataError("a binding needs \"object\", \"component\" and \"op\"");
    GameObject* o = loadObjectRef(*objectPath, ctx);
    if (!o) throw DataError("a binding needs an object");
    const std::string cls = text(*className);
    Component* target = componentOfClass(*o, cls);
    if (!target) throw DataError("object \"" + o->path() + "\" has no " + cls + " component");
    // A missing "arg" reaches bindOperation as a null pointer, meaning no argument. An object
    // argument given as null passes the lookup and leaves the argument's reference empty, while a
    // path that names nothing throws.
    const std::string error = bindOperation(
        *target, text(*opName), d.find("arg"),
        [&ctx](const Data& arg) { return loadObjectRef(arg, ctx); }, v);
    if (!error.empty()) throw DataError(error);
}

Data dumpField(bool v) {
    return v;
}
Data dumpField(int v) {
    return v;
}
Data dumpField(float v) {
    return v;
}
Data dumpField(double v) {
    return v;
}
Data dumpField(const std::string& v) {
    return v;
}
Data dumpField(Vec3 v) {
    return Data::Array{v.x, v.y, v.z};
}
Data dumpField(Vec2 v) {
    return Data::Array{v.x, v.y};
}
// An empty name is written as null, which loadField turns back into an empty name.
Data dumpField(const Sprite& v) {
    return v.empty() ? Data() : Data(v.name);
}
Data dumpField(const AudioClip& v) {
    return v.empty() ? Data() : Data(v.name);
}
Data dumpField(const Ref<GameObject>& v) {
    return pathOf(v.get());
}
Data dumpField(const Ref<Transform>& v) {
    return pathOf(v.get() ? &v.get()->gameObject() : nullptr);
}
Data dumpComponentRef(const Component* c) {
    return pathOf(c ? &c->gameObject() : nullptr);
}

Data dumpField(const Binding& v) {
    Data out = Data::Object{};
    Component* c = v.target.get();
    out.set("object", pathOf(c ? &c->gameObject() : nullptr));
    out.set("component", c ? Data(c->className()) : Data());
    out.set("op", v.op ? Data(v.op->name) : Data());
    // An operation without an argument gets no "arg" key at all, since bindOperation rejects an
    // argument given to one. Object, transform and component arguments share the default case
    // because OpArg holds an object for each of them.
    if (v.op) {
        switch (v.op->arg) {
            case ArgKind::None:
                break;
            case ArgKind::Int:
                out.set("arg", v.arg.i);
                break;
            case ArgKind::Float:
                out.set("arg", v.arg.f);
                break;
            case ArgKind::Bool:
                out.set("arg", v.arg.b);
                break;
            case ArgKind::Text:
                out.set("arg", v.arg.text);
                break;
            default:
                out.set("arg", pathOf(v.arg.object.get()));
                break;
        }
    }
    return out;
}

// The result of map is used without a null check, so it must give an object for a live reference,
// also for one outside the template.
void remapField(Ref<GameObject>& v, const Remap& r) {
    if (GameObject* o = v.get()) v = r.map(o)->ref();
}

void remapField(Ref<Transform>& v, const Remap& r) {
    if (Transform* t = v.get()) v = r.map(&t->gameObject())->transform().ref();
}

// Finds the counterpart by position: the third component of the template object maps to the third
// of its copy. This holds only while both carry the same components in the same order. A reference
// whose object maps to itself stays as it is, and null means that there is no counterpart.
Component* remapComponent(Component* c, const Remap& r) {
    if (!c) return nullptr;
    GameObject* to = r.map(&c->gameObject());
    if (to == &c->gameObject()) return c;
    const auto& from = c->gameObject().components();
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i].get() == c && i < to->components().size()) return to->components()[i].get();
    return nullptr;
}

// Target and argument are remapped separately, since either may point into the template while the
// other doesn't. The operation pointer stays: the counterpart is taken to be of the same class.
void remapField(Binding& v, const Remap& r) {
    if (Component* c = remapComponent(v.target.get(), r))
        v.target = Ref<Component>(c->weak_from_this());
    remapField(v.arg.object, r);
}

ComponentRegistry::ComponentRegistry() {
    setSceneReader(std::make_shared<SceneFiles>());
}

}  // namespace mb
