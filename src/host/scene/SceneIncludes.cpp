/*
 * Replaces include entries in scene data with the objects of the part files they name. Resolver
 * does this by mutual recursion: resolveList hands an include entry to include, which reads the
 * part, resolves its list in turn, applies the overrides and marks the top objects with an index
 * into chains. Once the whole scene is resolved, collectOrigins takes the marks off, since the
 * builder refuses unknown keys, and fills SceneOrigins. locate later uses that to turn a scene
 * path in a message into the place in the part. Errors are thrown as Failure and become a string
 * in resolveIncludes or sceneOfPart.
 */
#include "host/scene/SceneIncludes.h"

#include <algorithm>
#include <vector>

#include "host/base/JsonData.h"

namespace mb {

namespace {

constexpr std::size_t kMaxDepth = 8;         // parts inside parts
constexpr int kMaxIncludes = 1000;           // in one scene, counting every nested include
const std::string kOriginKey = "\xff@part";  // no JSON text holds the byte 0xFF, so no file can
                                             // forge the mark an included top object carries
const std::vector<std::string> kReplaceable = {"name",     "tag",   "active", "position",
                                               "rotation", "scale", "rect"};

// Carries the finished message, place included, so the catching functions pass it on unchanged.
struct Failure {
    std::string message;
};

// A place in a file, after the chain of includes that reached the file.
std::string at(const std::string& chain, const std::string& where) {
    if (chain.empty()) return where;
    // Chain "objects[2] includes hud.json: hud.json" and where "Bar: children[0]" are joined by ":
    // " into one trail that reads from the scene inwards.
    return where.empty() ? chain : chain + ": " + where;
}

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Failure{where.empty() ? what : where + ": " + what};
}

// Returns a pointer into the object itself, so don't keep it across a change to that object's
// keys.
Data* member(Data& d, const std::string& key) {
    if (!d.isObject()) return nullptr;
    for (auto& [k, v] : d.asObject())
        if (k == key) return &v;
    return nullptr;
}

// A missing, empty or non-text name all give null, matching what the builder refuses as a name.
const std::string* nameOf(const Data& object) {
    const Data* name = object.find("name");
    return name && name->isString() && !name->asString().empty() ? &name->asString() : nullptr;
}

// The builder's object paths: "Canvas/Return_btn", and "@Ball/Shine" for templates.
std::string childPath(const std::string& parent, const std::string& name) {
    // Must stay in step with the path rule in SceneBuilder::makeObject, because locate compares
    // these paths with the ones the builder reports.
    return parent.empty() || parent == "@" ? parent + name : parent + "/" + name;
}

// A relative path of plain names inside the scenes folder, ending in ".json".
bool insideScenesFolder(const std::string& path) {
    // The length test refuses a bare ".json", which has no name before the ending.
    if (path.size() <= 5 || path.compare(path.size() - 5, 5, ".json") != 0) return false;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string part = path.substr(from, to - from);
        // An empty step comes from a leading or doubled slash, so "/hud.json" and "ui//hud.json"
        // are refused. Backslash separates folders on Windows, where "..\hud.json" would otherwise
        // count as one plain name.
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos)
            return false;
        // After the last step this is one past the size, which ends the loop.
        from = to + 1;
    }
    return true;
}

// The object at a path of names ("FadeCanvas/BlackScreen") in a list of objects, as indices.
bool findPath(const Data::Array& objects, const std::string& path, std::vector<std::size_t>& out) {
    // If Canvas is the second top object and Title its first child, "Canvas/Title" gives [1, 0].
    // Among siblings of the same name the first is taken. When the search fails, out may already
    // hold the leading indices.
    const Data::Array* list = &objects;
    std::size_t from = 0;
    while (true) {
        std::size_t to = path.find('/', from);
        const std::string name = path.substr(from, to == std::string::npos ? to : to - from);
        auto it = std::find_if(list->begin(), list->end(), [&](const Data& o) {
            const std::string* n = nameOf(o);
            return n && *n == name;
        });
        if (it == list->end()) return false;
        out.push_back(static_cast<std::size_t>(it - list->begin()));
        if (to == std::string::npos) return true;
        const Data* children = it->find("children");
        if (!children || !children->isArray()) return false;
        list = &children->asArray();
        from = to + 1;
    }
}

// Expects indices from findPath, which has checked that the lists exist. They stay right while
// overrides are applied, because an override can set neither "children" nor the order of a list; a
// pointer into a changed object might not.
Data& objectAt(Data::Array& objects, const std::vector<std::size_t>& indices) {
    Data* o = &objects[indices.front()];
    for (std::size_t i = 1; i < indices.size(); ++i)
        o = &member(*o, "children")->asArray()[indices[i]];
    return *o;
}

// Full paths of the objects of that name, for a hint when an override names a bare object.
void pathsNamed(const Data::Array& objects, const std::string& name, const std::string& parent,
                std::vector<std::string>& out) {
    // A nameless object is skipped with all its children, since findPath could not reach them by a
    // path either.
    for (const Data& o : objects) {
        const std::string* n = nameOf(o);
        if (!n) continue;
        const std::string path = childPath(parent, *n);
        if (*n == name) out.push_back(path);
        if (const Data* children = o.find("children"); children && children->isArray())
            pathsNamed(children->asArray(), name, path, out);
    }
}

// One resolver serves a whole scene, so the include count and the chains run on from its objects
// to its templates. A Failure leaves stack_ and depth_ as they were at the throw; the resolver
// must not be used after it.
class Resolver {
public:
    Resolver(const PartReader& read, const std::string& sceneFile) : read_(read) {
        // With the scene itself at the bottom of the stack, a part that includes the scene is
        // reported as a cycle. It does not count towards depth_.
        if (!sceneFile.empty()) stack_.push_back(sceneFile);
    }

    // Resolves the includes of a list of objects, in place. `chain` tells how the file holding
    // the list was reached ("" for the scene itself), `where` is the list's place in that file.
    void resolveList(Data& list, const std::string& chain, const std::string& where,
                     const std::string& parentPath, bool inPart) {
        if (!list.isArray()) return;  // the builder names the wrong type
        // An include may bring in no object, one or several, so the list is built anew in order:
        // A, an include of X and Y, then B becomes A, X, Y, B.
        Data::Array out;
        for (std::size_t i = 0; i < list.asArray().size(); ++i) {
            Data& entry = list.asArray()[i];
            // The index counts entries as written in the file, before includes widen the list.
            const std::string place = where + "[" + std::to_string(i) + "]";
            if (entry.find("include")) {
                for (Data& o : include(entry, chain, place)) out.push_back(std::move(o));
                continue;
            }
            // collectOrigins uses the mark as an index into chains, so data that arrives with one
            // is refused. Objects from a nested include don't come through here; they were added
            // above with their marks on.
            if (entry.find(kOriginKey)) fail(at(chain, place), "unknown key");
            const std::string* name = nameOf(entry);
            if (!name) {
                // A part's nameless object is reported here, where the part is still known.
                const std::string parent = parentPath.empty() ? "objects" : parentPath;
                if (inPart && !entry.isObject())
                    fail(at(chain, parent),
                         "expected an object, got " + std::string(entry.typeName()));
                if (inPart) fail(at(chain, parent), "every object needs a \"name\" text");
                out.push_back(std::move(entry));
                continue;
            }
            const std::string path = childPath(parentPath, *name);
            // Children are resolved in place before the entry is moved to the new list. Inside a
            // part, path starts at the part's own top objects, not at the scene's.
            if (Data* children = member(entry, "children"))
                resolveList(*children, chain, path + ": children", path, inPart);
            out.push_back(std::move(entry));
        }
        list = std::move(out);
    }

    // The objects of the part an include entry names, resolved, overridden and marked with the
    // chain that brought them in.
    Data::Array include(const Data& entry, const std::string& chain, const std::string& place) {
        const std::string here = at(chain, place);
        for (const auto& [key, value] : entry.asObject())
            if (key != "include" && key != "override")
                fail(here, "unknown key \"" + key + "\" beside \"include\"");
        const Data& path = *entry.find("include");
        if (!path.isString())
            fail(here, "include: expected the path of a part, got " + std::string(path.typeName()));
        const std::string& part = path.asString();
        if (!insideScenesFolder(part))
            fail(here, "include: \"" + part +
                           "\" is not a .json file inside the scenes folder (a relative path "
                           "without \".\" or \"..\" steps)");
        const std::string link = here + " includes " + part;
        // The depth limit alone doesn't bound the work: ten includes in each part would make 10^8
        // reads at the eighth level. The 1000th include still passes, the next one fails.
        if (++includes_ > kMaxIncludes)
            fail(link, "more than " + std::to_string(kMaxIncludes) + " includes in one scene");
        // With menu.json, a.json and b.json on the stack, an include of a.json in b.json is
        // reported as "a.json -> b.json -> a.json". The names are compared as written.
        if (auto it = std::find(stack_.begin(), stack_.end(), part); it != stack_.end()) {
            std::string cycle;
            for (; it != stack_.end(); ++it) cycle += *it + " -> ";
            fail(link, "include cycle: " + cycle + part);
        }
        // depth_ counts the parts now being resolved, so eight may be nested and an include inside
        // the eighth fails.
        if (depth_ == kMaxDepth)
            fail(link, "parts nest more than " + std::to_string(kMaxDepth) + " deep");

        const std::string inner = link + ": " + part;
        // Each include reads the part again, because overrides and marks change the data and its
        // objects are moved out at the end.
        Result<Data> file = read_(part);
        if (!file) fail(inner, file.error());
        if (!file->isObject()) fail(inner, "expected an object with \"objects\"");
        for (const auto& [key, value] : file->asObject())
            if (key != "objects")
                fail(inner, "unknown key \"" + key + "\" (a part holds only \"objects\")");
        Data* objects = member(*file, "objects");
        // A part without "objects" is accepted and adds nothing.
        if (!objects) return {};
        if (!objects->isArray()) fail(at(inner, "objects"), "expected a list");

        // The part is on the stack only while its own list is resolved. Two includes of one part
        // side by side are therefore no cycle.
        stack_.push_back(part);
        ++depth_;
        resolveList(*objects, inner, "objects", "", true);
        --depth_;
        stack_.pop_back();

        Data::Array& list = objects->asArray();
        // Applied after the nested includes are resolved, so an override can reach objects that an
        // inner part brought in, and the outermost override of a key wins.
        if (const Data* overrides = entry.find("override"))
            applyOverrides(list, *overrides, here + ": override", part);
        // Objects a nested part brought in keep the chain through that part.
        const Data mark = static_cast<double>(chains.size());
        // The mark above is the index this chain is about to get, so it has to be taken before the
        // push: with two chains stored the mark is 2 and this one becomes chains[2].
        chains.push_back(inner);
        // Top objects alone need a mark; for an object below them, locate falls back on the
        // nearest recorded path above it.
        for (Data& o : list)
            if (o.isObject() && !o.find(kOriginKey)) o.set(kOriginKey, mark);
        // list refers into file, which ends with this call, and a returned reference is copied
        // unless it is moved explicitly.
        return std::move(list);
    }

    std::vector<std::string> chains;  // indexed by the marks on included top objects

private:
    static void applyOverrides(Data::Array& objects, const Data& overrides,
                               const std::string& where, const std::string& part) {
        if (!overrides.isObject())
            fail(where, "expected {\"object path\": {keys to set}}, got " +
                            std::string(overrides.typeName()));
        // Every path is found before any is applied, so that a renamed object is still found by
        // the name the part gives it.
        std::vector<std::vector<std::size_t>> targets;
        for (const auto& [path, changes] : overrides.asObject()) {
            std::vector<std::size_t> indices;
            if (!findPath(objects, path, indices)) {
                std::string hint;
                // An override of "Title" that misses is answered with "Canvas/Title" if that is
                // the one object of the name. With several matches no hint is given, as none would
                // be better than another.
                if (path.find('/') == std::string::npos) {
                    std::vector<std::string> named;
                    pathsNamed(objects, path, "", named);
                    if (named.size() == 1)
                        hint =
                            " (paths start at the part's top objects: \"" + named.front() + "\")";
                }
                fail(where + ": \"" + path + "\"", "no object at this path in " + part + hint);
            }
            targets.push_back(std::move(indices));
        }
        // Both loops run over the same unchanged overrides, so targets[i] belongs to the i-th
        // path.
        std::size_t i = 0;
        for (const auto& [path, changes] : overrides.asObject())
            applyChanges(objectAt(objects, targets[i++]), changes, where + ": \"" + path + "\"");
    }

    static void applyChanges(Data& object, const Data& changes, const std::string& where) {
        if (!changes.isObject())
            fail(where,
                 "expected an object of keys to set, got " + std::string(changes.typeName()));
        // A plain key is replaced whole, or added if the part lacks it, and its value is not
        // checked until the builder loads it. "components" is merged field by field instead.
        for (const auto& [key, value] : changes.asObject()) {
            if (key == "components") {
                overrideComponents(object, value, where + ": components");
            } else if (std::find(kReplaceable.begin(), kReplaceable.end(), key) !=
                       kReplaceable.end()) {
                object.set(key, value);
            } else {
                fail(where, "unknown key \"" + key +
                                "\" (an override sets name, tag, active, position, rotation, "
                                "scale, rect or components)");
            }
        }
    }

    static void overrideComponents(Data& object, const Data& entries, const std::string& where) {
        if (!entries.isArray()) fail(where, "expected a list");
        for (std::size_t i = 0; i < entries.asArray().size(); ++i) {
            const Data& entry = entries.asArray()[i];
            const Data* type = entry.find("type");
            if (!type || !type->isString())
                fail(where + "[" + std::to_string(i) + "]", "every entry needs a \"type\"");
            // An entry changes the first component of its type and cannot add one. With {"type":
            // "Image", "alpha": 0.5} just alpha is set and the other fields keep the part's
            // values. Whether the class has such a field is checked by the builder.
            Data* components = member(object, "components");
            Data* component = nullptr;
            if (components && components->isArray())
                for (Data& c : components->asArray())
                    if (const Data* t = c.find("type");
                        t && t->isString() && t->asString() == type->asString()) {
                        component = &c;
                        break;
                    }
            if (!component)
                fail(where + "[" + std::to_string(i) + "]",
                     "the object has no " + type->asString() + " component");
            for (const auto& [key, value] : entry.asObject())
                if (key != "type") component->set(key, value);
        }
    }

    // Held by reference, so the reader must outlive the resolver.
    const PartReader& read_;
    std::vector<std::string> stack_;  // the files being read, outermost first
    std::size_t depth_ = 0;           // parts among them
    int includes_ = 0;
};

// Takes the marks off the included top objects and records where each was written.
void collectOrigins(Data& list, const std::string& parentPath,
                    const std::vector<std::string>& chains, SceneOrigins& origins) {
    if (!list.isArray()) return;
    for (Data& o : list.asArray()) {
        if (!o.isObject()) continue;
        const Data* mark = o.find(kOriginKey);
        // An index one past the end stands for "no mark".
        std::size_t chain = chains.size();
        if (mark) {
            chain = static_cast<std::size_t>(mark->asNumber());
            auto& members = o.asObject();
            // Done before the name is looked at, so the mark also goes from an object that an
            // override left with an empty name.
            members.erase(std::remove_if(members.begin(), members.end(),
                                         [](const auto& m) { return m.first == kOriginKey; }),
                          members.end());
        }
        const std::string* name = nameOf(o);
        if (!name) continue;
        const std::string path = childPath(parentPath, *name);
        // For a part's HUD placed under Canvas this records "Canvas/HUD" with its chain and "HUD"
        // as the path in the part. Unmarked objects get no entry of their own.
        if (chain < chains.size()) origins.add(path, chains[chain], *name);
        if (Data* children = member(o, "children"))
            collectOrigins(*children, path, chains, origins);
    }
}

}  // namespace

// emplace keeps the first entry if a path comes twice; the builder refuses such a scene anyway.
void SceneOrigins::add(const std::string& scenePath, std::string chain, std::string pathInPart) {
    byPath_.emplace(scenePath, Origin{std::move(chain), std::move(pathInPart)});
}

// With "Canvas/HUD" recorded as "HUD", the text "Canvas/HUD/Bar: Image" becomes the chain, ": "
// and "HUD/Bar: Image". Text that matches no entry was written in the scene itself and is returned
// unchanged.
std::string SceneOrigins::locate(const std::string& where) const {
    const std::pair<const std::string, Origin>* best = nullptr;
    for (const auto& entry : byPath_) {
        const std::string& path = entry.first;
        if (where.compare(0, path.size(), path) != 0) continue;
        const std::string rest = where.substr(path.size());
        // The match must end at a step or at the ": " before a component, or "Canvas/HUD" would
        // also claim "Canvas/HUD2".
        if (!rest.empty() && rest[0] != '/' && rest.compare(0, 2, ": ") != 0) continue;
        // The longest path wins: if HUD and HUD/Clock came from different parts, an error in
        // HUD/Clock/Hand belongs to the inner one.
        if (!best || path.size() > best->first.size()) best = &entry;
    }
    if (!best) return where;
    return best->second.chain + ": " + best->second.pathInPart + where.substr(best->first.size());
}

// The reader keeps its own copy of the folder and joins the part to it unchecked; include tests
// the path before calling.
PartReader partsIn(std::filesystem::path scenesDir) {
    return
        [dir = std::move(scenesDir)](const std::string& part) { return readJsonFile(dir / part); };
}

// Resolves in place by moving entries out, so after a false return the scene is incomplete and
// must not be built.
bool resolveIncludes(Data& scene, const std::string& sceneFile, const PartReader& read,
                     SceneOrigins& origins, std::string& error) {
    Resolver resolver(read, sceneFile);
    try {
        if (Data* objects = member(scene, "objects"))
            resolver.resolveList(*objects, "", "objects", "", false);
        if (Data* templates = member(scene, "templates"))
            resolver.resolveList(*templates, "", "templates", "@", false);
    } catch (const Failure& f) {
        error = f.message;
        return false;
    }
    // Runs after both lists are resolved. The "@" for templates repeats the prefix the builder
    // gives them, so their paths match too.
    if (Data* objects = member(scene, "objects"))
        collectOrigins(*objects, "", resolver.chains, origins);
    if (Data* templates = member(scene, "templates"))
        collectOrigins(*templates, "@", resolver.chains, origins);
    return true;
}

bool sceneOfPart(const std::string& part, const std::string& place, const PartReader& read,
                 Data& scene, SceneOrigins& origins, std::string& error) {
    Resolver resolver(read, "");
    Data objects;
    try {
        // A made-up include entry takes the part through the same checks and limits as one in a
        // scene, with place standing for its position in messages.
        objects = resolver.include(Data::Object{{"include", part}}, "", place);
    } catch (const Failure& f) {
        error = f.message;
        return false;
    }
    collectOrigins(objects, "", resolver.chains, origins);
    // scene is set only on success and has the shape the builder expects, with the part's top
    // objects as roots.
    scene = Data::Object{{"objects", std::move(objects)}};
    return true;
}

}  // namespace mb
