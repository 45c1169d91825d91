/*
 * Turns parsed scene data into live objects. makeObject walks the data depth first, entering each
 * object in paths_ and each component in pending_; build then runs over pending_ twice, to load
 * fields and to validate, so a field may name an object that stands later in the scene. Errors
 * travel as DataError and end as one string in build. pending_ points into the scene data, which
 * must stay alive and unchanged until build returns. Nothing is cleared afterwards, so a builder
 * serves a single build call.
 */
#include "host/scene/SceneBuilder.h"

#include "host/core/Engine.h"

namespace mb {

namespace {

// A key outside this list fails the build, so a misspelt "positon" is reported instead of being
// passed over. "include" is absent because includes must be resolved before the data gets here.
const std::vector<std::string> kObjectKeys = {"name",  "tag",  "active",     "position", "rotation",
                                              "scale", "rect", "components", "children"};

// The fallbacks live as long as the program: member() hands back a reference that callers keep.
const Data kNoList = Data::Array{};
const Data kNoTag = "";
const Data kShown = true;

// Falls back only when the key is absent. A value of the wrong type comes back as it is, so the
// caller has to check it.
const Data& member(const Data& d, const std::string& key, const Data& fallback) {
    const Data* v = d.find(key);
    return v ? *v : fallback;
}

}  // namespace

void SceneBuilder::failAt(const std::string& where, const std::string& what) const {
    const std::string place = origins_ ? origins_->locate(where) : where;
    throw DataError(source_ + ": " + (place.empty() ? "" : place + ": ") + what);
}

// The map is full only after all roots and templates are made. Fields loaded by makeObject itself
// see just the objects made so far.
GameObject* SceneBuilder::findObject(const std::string& path) {
    auto it = paths_.find(path);
    return it == paths_.end() ? nullptr : it->second;
}

const ClassInfo* SceneBuilder::findClass(const std::string& name) {
    return engine_.registry().find(name);
}
const ClassInfo* SceneBuilder::findClass(std::type_index type) {
    return engine_.registry().find(type);
}
bool SceneBuilder::clipExists(const std::string& name) {
    return engine_.clipLength(name).has_value();
}

std::shared_ptr<GameObject> SceneBuilder::makeObject(const Data& d, const std::string& prefix,
                                                     int depth) {
    const std::string at = prefix.empty() ? "objects" : prefix;
    // Building, copying and destroying an object each take a few stack frames per level.
    if (depth > kMaxObjectDepth)
        failAt(at, "children nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (!d.isObject()) failAt(at, "expected an object, got " + std::string(d.typeName()));
    const Data* name = d.find("name");
    if (!name || !name->isString() || name->asString().empty())
        failAt(at, "every object needs a \"name\" text");
    // "" and "Ball" give "Ball", "@" and "Ball" give "@Ball", "Canvas" and "Title" give
    // "Canvas/Title". SceneIncludes.cpp builds its paths by the same rule; if the two differed,
    // origins_ would not find the object.
    const std::string path = prefix.empty() || prefix == "@" ? prefix + name->asString()
                                                             : prefix + "/" + name->asString();
    // References look objects up by path, so a second object with the same one could not be told
    // from the first.
    if (paths_.count(path)) failAt(path, "two objects have this path; sibling names must differ");
    for (const auto& [key, value] : d.asObject())
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end())
            failAt(path, "unknown key \"" + key + "\"");

    auto o = std::make_shared<GameObject>(engine_, name->asString());
    paths_[path] = o.get();
    // A failure names the key it came from.
    auto load = [this](const char* key, const Data& value, auto& into) {
        try {
            loadField(into, value, *this);
        } catch (const DataError& e) {
            throw DataError(withField(key, e.what()));
        }
    };
    // Code in this block throws a plain DataError. failAt would be caught below and put the source
    // and path in front twice.
    try {
        const Data& tag = member(d, "tag", kNoTag);
        if (!tag.isString()) throw DataError("tag: expected a text");
        o->setTag(tag.asString());
        bool active = true;
        load("active", member(d, "active", kShown), active);
        o->setActive(active);
        Vec3 position, scale{1, 1, 1};
        float rotation = 0;
        if (const Data* p = d.find("position")) load("position", *p, position);
        if (const Data* s = d.find("scale")) {
            load("scale", *s, scale);
            // A flat [x, y] scale leaves depth alone; a zero z would make the object's
            // space singular and break world placement of its children.
            if (s->asArray().size() == 2) scale.z = 1;
        }
        if (const Data* r = d.find("rotation")) load("rotation", *r, rotation);
        Transform& t = o->transform();
        t.setLocalPosition(position);
        t.setLocalScale(scale);
        t.setLocalRotation(rotation);
        // An empty rect still marks the transform as having one; its size is then left as it was.
        if (const Data* rect = d.find("rect")) {
            if (!rect->isObject()) throw DataError("rect: expected {\"size\": [w, h]}");
            t.setHasRect(true);
            if (const Data* size = rect->find("size")) {
                Vec2 s;
                load("rect: size", *size, s);
                t.setSize(s);
            }
        }
    } catch (const DataError& e) {
        failAt(path, e.what());
    }

    const Data& components = member(d, "components", kNoList);
    if (!components.isArray()) failAt(path, "components: expected a list");
    for (const Data& c : components.asArray()) {
        const Data* type = c.find("type");
        if (!type || !type->isString())
            failAt(path, "components: every component needs a \"type\"");
        const ClassInfo* info = engine_.registry().find(type->asString());
        if (!info) failAt(path, "no component class named \"" + type->asString() + "\"");
        std::shared_ptr<Component> component = info->create();
        // Taken first, because the next call gives the shared pointer away.
        Component* raw = component.get();
        o->addComponent(std::move(component));
        pending_.push_back({raw, &c, path});
    }

    const Data& children = member(d, "children", kNoList);
    if (!children.isArray()) failAt(path, "children: expected a list");
    // With A holding B and C, pending_ receives the components of A, then B, then C; build loads
    // and validates them in that order.
    for (const Data& child : children.asArray())
        engine_.objects().appendChild(o->transform(), makeObject(child, path, depth + 1));
    return o;
}

bool SceneBuilder::build(const Data& scene, std::string& error) {
    try {
        if (!scene.isObject()) failAt("", "expected an object with \"objects\"");
        for (const auto& [key, value] : scene.asObject())
            if (key != "objects" && key != "templates") failAt("", "unknown key \"" + key + "\"");
        const Data& objects = member(scene, "objects", kNoList);
        const Data& tmpl = member(scene, "templates", kNoList);
        if (!objects.isArray()) failAt("objects", "expected a list");
        if (!tmpl.isArray()) failAt("templates", "expected a list");
        for (const Data& o : objects.asArray()) built.roots.push_back(makeObject(o, "", 1));
        for (const Data& t : tmpl.asArray()) built.templates.push_back(makeObject(t, "@", 1));

        for (const PendingComponent& p : pending_) {
            Component& c = *p.component;
            const std::string where = p.objectPath + ": " + c.className();
            for (const auto& [key, value] : p.data->asObject()) {
                // makeObject has already used the type to create the component.
                if (key == "type") continue;
                if (key == "enabled") {
                    if (!value.isBool()) failAt(where, "enabled: expected true or false");
                    c.setEnabled(value.asBool());
                    continue;
                }
                const FieldInfo* f = c.classInfo()->field(key);
                if (!f) failAt(where, key + ": no such field");
                try {
                    f->load(c, value, *this);
                } catch (const DataError& e) {
                    failAt(where, key + ": " + e.what());
                }
            }
        }
        // A loop of its own, so that a check looking at another component finds its fields loaded.
        for (const PendingComponent& p : pending_) {
            if (const Status valid = p.component->validate(); !valid)
                failAt(p.objectPath + ": " + p.component->className(), valid.error());
        }
    } catch (const DataError& e) {
        // built may hold part of the scene here; SceneFiles::build takes it only on success.
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace mb
