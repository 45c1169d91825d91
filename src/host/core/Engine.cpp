#include "host/core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "host/components/Camera.h"
#include "host/components/Canvas.h"
#include "host/components/HitBox.h"
#include "host/components/TriggerVolume.h"
#include "host/components/UiImage.h"
#include "host/components/UiText.h"
#include "host/device/AdService.h"
#include "host/device/UrlOpener.h"
#include "host/scene/ClipCatalogue.h"
#include "host/scene/SceneBuilder.h"
#include "host/services/JsonData.h"

namespace mb {

namespace {

Engine* gEngine = nullptr;

// A template rather than a std::function, so that a visit with a few captures allocates nothing.
template <class Fn>
void forEachIn(const std::vector<std::shared_ptr<GameObject>>& list, bool shownOnly, Fn&& fn) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        GameObject& o = *list[i];
        if (shownOnly && !o.activeSelf()) continue;
        fn(o);
        forEachIn(o.transform().children(), shownOnly, fn);
    }
}

}  // namespace

Engine& engine() {
    return *gEngine;
}
bool hasEngine() {
    return gEngine != nullptr;
}

Engine::Engine(EngineOptions options, const ComponentRegistry& registry)
    : options_(std::move(options)),
      registry_(registry),
      random_(options_.seed),
      overlay_(options_.screenWidth, options_.screenHeight),
      dataFolder_(options_.dataDir) {
    gEngine = this;
    loadCatalogue();
    loadSettings();
}

Engine::~Engine() {
    flushSettings();
    std::vector<std::shared_ptr<GameObject>> roots = std::move(roots_);
    roots_.clear();
    roots.clear();
    templates_.clear();
    if (gEngine == this) gEngine = nullptr;
}

void Engine::fail(std::string message) {
    if (!fatal_) fatal_ = std::move(message);
}

// --- catalogue and settings -------------------------------------------------------------------

void Engine::loadCatalogue() {
    if (options_.assetsDir.empty()) return;
    std::string error;
    const auto listFile = options_.assetsDir / "scenes" / "scenes.json";
    if (std::filesystem::exists(listFile)) {
        auto data = readJsonFile(listFile, error);
        const Data* scenes = data ? data->find("scenes") : nullptr;
        if (!scenes || !scenes->isArray()) {
            fail(listFile.string() + ": " + (data ? "expected {\"scenes\": [names...]}" : error));
            return;
        }
        for (const Data& s : scenes->asArray()) {
            if (!s.isString()) {
                fail(listFile.string() + ": scenes: every entry must be a scene name");
                return;
            }
            sceneList_.push_back(s.asString());
        }
        if (const Data* services = data->find("services")) {
            if (!services->isString()) {
                fail(listFile.string() + ": services: expected the path of a part");
                return;
            }
            servicesPart_ = services->asString();
        }
    }
    std::map<std::string, ClipSource> clips;
    if (std::string e = loadClipCatalogue(options_.assetsDir / "clips", clips); !e.empty()) {
        fail(e);
        return;
    }
    for (const auto& [name, clip] : clips) clips_[name] = clip.seconds();
}

std::optional<double> Engine::clipLength(const std::string& clip) const {
    auto it = clips_.find(clip);
    if (it == clips_.end()) return std::nullopt;
    return it->second;
}

void Engine::loadSettings() {
    if (options_.dataDir.empty()) return;
    const auto file = options_.dataDir / "settings.json";
    if (!std::filesystem::exists(file)) return;
    std::string error;
    auto data = readJsonFile(file, error);
    std::map<std::string, int> values;
    if (data && data->isObject()) {
        for (const auto& [k, v] : data->asObject()) {
            if (!v.isNumber() ||
                v.asNumber() != static_cast<double>(static_cast<int>(v.asNumber()))) {
                error = k + ": expected a whole number";
                data.reset();
                break;
            }
            values[k] = static_cast<int>(v.asNumber());
        }
    } else if (data) {
        error = "expected an object of whole numbers";
        data.reset();
    }
    if (!data) {
        // Keep the unreadable file for inspection rather than overwriting it.
        std::error_code ec;
        std::filesystem::rename(file, file.string() + ".bad", ec);
        diagnostics_.write(file.string() + ": " + error +
                           "; kept as settings.json.bad, starting with no stored settings");
        return;
    }
    settings_.replaceAll(std::move(values));
}

void Engine::flushSettings() {
    if (!settings_.dirty() || options_.dataDir.empty()) return;
    settings_.markClean();
    Data out = Data::Object{};
    for (const auto& [k, v] : settings_.values()) out.set(k, v);
    const std::string text = toJson(out, 2) + "\n";
    std::string error;
    if (!dataFolder_.writeAtomically(
            "settings.json", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
            &error))
        diagnostics_.write(error + "; the settings are kept in memory");
}

DateTime Engine::now() const {
    if (clockStart_)
        return clockStart_->addTicks(static_cast<std::int64_t>(time_.realTime * 1e7 + 0.5));
    const auto elapsed = std::chrono::duration<double>(time_.realTime);
    return DateTime::fromSystemLocal(
        systemStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed));
}

// --- objects ----------------------------------------------------------------------------------

GameObject& Engine::createObject(const std::string& name, Transform* parent) {
    auto o = std::make_shared<GameObject>(*this, name);
    GameObject& ref = *o;
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(std::move(o));
    } else {
        roots_.push_back(std::move(o));
    }
    return ref;
}

void Engine::attach(GameObject& object, Component& component) {
    component.object_ = &object;
    component.classInfo_ = registry_.find(typeid(component));
    if (dynamic_cast<Canvas*>(&component)) canvases_.push_back(component.weak_from_this());
    if (dynamic_cast<TriggerVolume*>(&component)) triggers_.push_back(component.weak_from_this());
    if (dynamic_cast<HitBox*>(&component)) hitBoxes_.push_back(component.weak_from_this());
    if (constructing_ || !object.activeInHierarchy()) return;
    component.awakened_ = true;
    component.awake();
    if (component.enabled_ && object.activeInHierarchy()) component.onEnable();
}

void Engine::awakeTree(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (!c->awakened_) {
            c->awakened_ = true;
            c->awake();
        }
        if (c->enabled_ && object.activeInHierarchy()) c->onEnable();
    }
    const auto children = object.transform_.children_;
    for (const auto& child : children) awakeTree(*child);
}

void Engine::activationChanged(GameObject& object, bool nowActive) {
    if (nowActive) {
        awakeTree(object);
        return;
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->awakened_ && c->enabled_) c->onDisable();
        c->stopAllSequences();
    }
    const auto children = object.transform_.children_;
    for (const auto& child : children)
        if (child->activeSelf()) activationChanged(*child, false);
}

void Engine::componentEnabledChanged(Component& c) {
    if (!c.object_ || !c.object_->activeInHierarchy() || !c.awakened_) return;
    if (c.enabled_)
        c.onEnable();
    else
        c.onDisable();
}

GameObject* Engine::find(const std::string& name) const {
    GameObject* found = nullptr;
    forEachIn(roots_, true, [&](GameObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn) const {
    forEachIn(roots_, false, fn);
}

GameObject* Engine::sceneTemplate(const std::string& name) const {
    for (const auto& t : templates_)
        if (t->name() == name) return t.get();
    return nullptr;
}

std::shared_ptr<GameObject> Engine::cloneTree(
    const GameObject& from, Remap& remap,
    std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto to = std::make_shared<GameObject>(*this, from.name());
    to->setTag(from.tag());
    to->setActive(from.activeSelf());
    Transform& t = to->transform();
    t.setLocalPosition(from.transform().localPosition());
    t.setLocalRotation(from.transform().localRotation());
    t.setLocalScale(from.transform().localScale());
    t.setHasRect(from.transform().hasRect());
    t.setSize(from.transform().size());
    remap.objects[&from] = to.get();
    for (const auto& c : from.components()) {
        if (!c->classInfo()) continue;  // only declared classes can be copied
        std::shared_ptr<Component> copy = c->classInfo()->create();
        copy->setEnabled(c->enabled());
        pairs.emplace_back(c.get(), copy.get());
        to->addComponent(std::move(copy));
    }
    for (const auto& child : from.transform().children()) {
        auto childCopy = cloneTree(*child, remap, pairs);
        childCopy->transform_.parent_ = &to->transform_;
        to->transform_.children_.push_back(std::move(childCopy));
    }
    return to;
}

GameObject& Engine::instantiate(GameObject& original, Transform* parent, bool worldPositionStays) {
    Remap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    const bool wasConstructing = constructing_;
    constructing_ = true;
    std::shared_ptr<GameObject> copy = cloneTree(original, remap, pairs);
    for (auto& [from, to] : pairs)
        for (const FieldInfo& f : from->classInfo()->fields) f.copy(*from, *to, remap);
    constructing_ = wasConstructing;

    GameObject& ref = *copy;
    const WorldPlacement placement = original.transform().worldPlacement();
    if (parent) {
        copy->transform_.parent_ = parent;
        parent->children_.push_back(std::move(copy));
    } else {
        roots_.push_back(std::move(copy));
    }
    if (worldPositionStays) ref.transform().setWorldPlacement(placement);
    awakeTree(ref);
    return ref;
}

void Engine::destroy(GameObject& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyObjects_.push_back(object.ref());
}

void Engine::destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    destroyComponents_.push_back(component.weak_from_this());
}

void Engine::destroyAfter(GameObject& object, double scaledSeconds) {
    timedDestroys_.push_back({object.ref(), time_.time + scaledSeconds, time_.frame});
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    root->persistent_ = true;
}

void Engine::removeObject(GameObject& object) {
    std::vector<GameObject*> tree;
    forEachIn({object.shared_from_this()}, false, [&](GameObject& o) { tree.push_back(&o); });
    for (GameObject* o : tree) {
        const bool shown = o->activeInHierarchy();
        for (const auto& c : o->components_) {
            if (shown && c->awakened_ && c->enabled_) c->onDisable();
            c->stopAllSequences();
            if (c->awakened_) c->onDestroy();
        }
    }
    std::shared_ptr<GameObject> keep = object.shared_from_this();
    std::erase(object.transform_.siblings(), keep);
    object.transform_.parent_ = nullptr;
    hierarchyChanged();
}

void Engine::processDestroys() {
    for (Component* c : all_) c->reapSequences();
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& weak : components) {
        std::shared_ptr<Component> c = weak.lock();
        if (!c || !c->object_) continue;
        if (c->object_->activeInHierarchy() && c->awakened_ && c->enabled_) c->onDisable();
        c->stopAllSequences();
        if (c->awakened_) c->onDestroy();
        std::erase(c->object_->components_, c);
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects)
        if (GameObject* o = ref.get()) removeObject(*o);
}

// --- frame loop -------------------------------------------------------------------------------

void Engine::collectComponents(std::vector<Component*>& out) const {
    out.clear();
    forEachIn(roots_, true, [&](GameObject& o) {
        for (const auto& c : o.components_) out.push_back(c.get());
    });
}

void Engine::layoutCanvases() {
    const float w = static_cast<float>(options_.screenWidth),
                h = static_cast<float>(options_.screenHeight);
    std::erase_if(canvases_, [](const std::weak_ptr<Component>& c) { return c.expired(); });
    // Hidden canvases too, so that they are in place when they are shown.
    for (const auto& weak : canvases_) {
        auto* canvas = static_cast<Canvas*>(weak.lock().get());
        GameObject& o = canvas->gameObject();
        if (canvas->worldSpace) continue;  // placed by its own transform, in the world
        const Transform* p = o.transform().parent();
        if (p && p->gameObject().getComponentInParent<Canvas>())
            continue;  // nested canvases follow their parent
        const float sf = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.0f;
        Transform& t = o.transform();
        t.setHasRect(true);
        t.setSize({w / sf, h / sf});
        t.setLocalRotation(0);
        t.setLocalScale({sf, sf, 1});
        t.setPosition({w / 2, h / 2, 0});
    }
}

void Engine::runStarts(const std::vector<Component*>& all) {
    for (Component* c : all) {
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
}

void Engine::runUpdates(const std::vector<Component*>& all) {
    for (Component* c : all)
        if (c->started_ && c->isActiveAndEnabled()) c->update();
}

void Engine::step() {
    if (fatal_) return;
    ++fixedFrames_;
    runFrame(options_.fixedStep);
}

void Engine::step(double realSeconds) {
    if (fatal_) return;
    measuredSeconds_ += realSeconds;
    runFrame(realSeconds);
}

void Engine::runFrame(double realSeconds) {
    ++time_.frame;
    time_.realDeltaTime = realSeconds;
    time_.realTime = static_cast<double>(fixedFrames_) * options_.fixedStep + measuredSeconds_;
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.time += time_.deltaTime;

    input_.beginFrame();
    layoutCanvases();
    dispatchPointer();

    collectComponents(all_);
    runStarts(all_);
    runUpdates(all_);

    for (Component* c : all_) {
        c->runSequences();
        c->runDelayed();
    }
    std::erase_if(timedDestroys_, [this](const TimedDestroy& d) {
        if (time_.frame <= d.frame || time_.time + kTimeEpsilon < d.until) return false;
        if (GameObject* o = d.object.get()) destroy(*o);
        return true;
    });
    for (Component* c : all_) c->reapSequences();

    for (Component* c : all_)
        if (c->isActiveAndEnabled()) c->animate(time_);
    tweens_.update(time_.deltaTime);
    runTriggers();

    overlay_ = Overlay(options_.screenWidth, options_.screenHeight);
    for (Component* c : all_)
        if (c->started_ && c->isActiveAndEnabled()) c->onOverlay(overlay_);

    for (Component* c : all_) c->runEndOfFrame();

    processDestroys();
    all_.clear();
    flushSettings();
    processSceneLoads();
    for (const auto& hook : frameHooks_) hook(time_.realTime);
}

void Engine::quit() {
    if (quitting_) return;
    quitting_ = true;
    std::vector<Component*> all;
    collectComponents(all);
    for (Component* c : all)
        if (c->isActiveAndEnabled()) c->onApplicationQuit();
    flushSettings();
}

void Engine::addFrameBoundaryHook(std::function<void(double)> hook) {
    frameHooks_.push_back(std::move(hook));
}

void Engine::openUrl(const std::string& url) {
    openedUrls_.push_back(url);
    if (urlOpener_)
        urlOpener_->open(url);
    else
        diagnostics_.write("no URL opener on this device; not opened: " + printable(url));
}

// --- pointer ----------------------------------------------------------------------------------

GameObject* Engine::uiHit(Vec2 screen) const {
    struct Hit {
        GameObject* object = nullptr;
        bool screenSpace = false;
        int order = 0;
    } best;
    // Converted once, and only when a world-space canvas has a target: the main camera is
    // looked up in the whole tree.
    std::optional<Vec2> world;
    forEachIn(roots_, true, [&](GameObject& o) {
        if (!o.transform().hasRect()) return;
        const UiImage* image = o.getComponent<UiImage>();
        const UiText* text = o.getComponent<UiText>();
        const bool target = (image && image->enabled() && image->raycastTarget) ||
                            (text && text->enabled() && text->raycastTarget);
        if (!target) return;
        const CanvasChain canvases = canvasesOf(o);
        const Canvas* canvas = canvases.nearest;
        if (!canvas) return;
        // A world-space canvas takes presses where the camera shows it.
        const bool screenSpace = !canvases.root->worldSpace;
        if (!screenSpace && !world) {
            const Vec3 w = screenToWorld({screen.x, screen.y, 0});
            world = Vec2{w.x, w.y};
        }
        const Vec2 at = screenSpace ? screen : *world;
        const Transform& t = o.transform();
        if (!worldBox(t, t.size(), {}).contains(at.x, at.y)) return;
        // Screen-space canvases draw above the world; within a space a higher canvas order draws
        // above a lower one, and later in the hierarchy draws on top.
        const bool better = !best.object || (screenSpace && !best.screenSpace) ||
                            (screenSpace == best.screenSpace && canvas->sortingOrder >= best.order);
        if (better) best = {&o, screenSpace, canvas->sortingOrder};
    });
    return best.object;
}

const std::vector<GameObject*>& Engine::chainOf(GameObject* hit) {
    // One buffer for the whole run: the pointer moves in most frames of a drag.
    chain_.clear();
    for (GameObject* o = hit; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        chain_.push_back(o);
    return chain_;
}

GameObject* Engine::handlerFor(const std::vector<GameObject*>& chain, unsigned kind) const {
    for (GameObject* o : chain)
        for (const auto& c : o->components())
            if (c->enabled() && (c->pointerEvents() & kind)) return o;
    return nullptr;
}

void Engine::sendPointer(GameObject& object, unsigned kind, const PointerEvent& e) {
    if (!object.activeInHierarchy()) return;
    // By position, holding each component while it runs: a handler may add components, and a
    // copy of the list would cost an allocation at every hover change of a drag.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        const std::shared_ptr<Component> c = object.components()[i];
        if (!c->enabled() || !(c->pointerEvents() & kind)) continue;
        switch (kind) {
            case kPointerDown:
                c->onPointerDown(e);
                break;
            case kPointerUp:
                c->onPointerUp(e);
                break;
            case kPointerEnter:
                c->onPointerEnter(e);
                break;
            case kPointerExit:
                c->onPointerExit(e);
                break;
            case kPointerDrag:
                c->onPointerDrag(e);
                break;
            case kPointerClick:
                c->onPointerClick(e);
                break;
            default:
                break;
        }
    }
}

void Engine::dispatchPointer() {
    const Vec2 pos = input_.pointerPosition();
    PointerEvent e{pos, {}};
    auto updateHover = [&](const std::vector<GameObject*>& chain) {
        for (const auto& h : hovered_) {
            GameObject* o = h.get();
            if (o && std::find(chain.begin(), chain.end(), o) == chain.end())
                sendPointer(*o, kPointerExit, e);
        }
        for (GameObject* o : chain) {
            const bool was = std::any_of(hovered_.begin(), hovered_.end(),
                                         [o](const Ref<GameObject>& h) { return h.get() == o; });
            if (!was) sendPointer(*o, kPointerEnter, e);
        }
        hovered_.clear();
        for (GameObject* o : chain) hovered_.push_back(o->ref());
    };

    if (input_.pointerPressed()) {
        const std::vector<GameObject*>& chain = chainOf(uiHit(pos));
        updateHover(chain);
        GameObject* press = handlerFor(chain, kPointerDown | kPointerClick);
        pressTarget_ = press ? press->ref() : Ref<GameObject>();
        GameObject* drag = handlerFor(chain, kPointerDrag);
        dragTarget_ = drag ? drag->ref() : Ref<GameObject>();
        if (press) sendPointer(*press, kPointerDown, e);
        tapHitBoxes(pos);
    } else if (input_.pointerHeld()) {
        const Vec2 d = input_.pointerDelta();
        if (d.x != 0 || d.y != 0) {
            updateHover(chainOf(uiHit(pos)));
            if (GameObject* drag = dragTarget_.get()) {
                e.delta = d;
                sendPointer(*drag, kPointerDrag, e);
            }
        }
    }
    if (input_.pointerReleased()) {
        const std::vector<GameObject*>& chain = chainOf(uiHit(pos));
        if (GameObject* press = pressTarget_.get()) {
            sendPointer(*press, kPointerUp, e);
            if (handlerFor(chain, kPointerClick) == press) sendPointer(*press, kPointerClick, e);
        }
        chain_.clear();
        updateHover(chain_);
        pressTarget_ = {};
        dragTarget_ = {};
    }
}

void Engine::tapHitBoxes(Vec2 screen) {
    const Vec3 world = screenToWorld({screen.x, screen.y, 0});
    GameObject* best = nullptr;
    bool bestUi = false;
    float bestZ = 0;
    forEachIn(roots_, true, [&](GameObject& o) {
        for (const HitBox* h : o.getComponents<HitBox>()) {
            if (!h->enabled()) continue;
            const bool ui = underCanvas(o);
            const Box b = h->box();
            if (!(ui ? b.contains(screen.x, screen.y) : b.contains(world.x, world.y))) continue;
            const float z = o.transform().position().z;
            // UI hit boxes lie above the world; in the world the one nearest the camera wins.
            const bool better = !best || (ui && !bestUi) || (ui == bestUi && (ui || z <= bestZ));
            if (better) {
                best = &o;
                bestUi = ui;
                bestZ = z;
            }
        }
    });
    if (!best) return;
    const auto components = best->components();
    for (const auto& c : components)
        if (c->enabled() && best->activeInHierarchy()) c->onTap();
}

namespace {

// The live, shown and enabled components of a kind list; drops the destroyed ones.
template <class T>
std::vector<T*> liveOf(std::vector<std::weak_ptr<Component>>& list) {
    std::erase_if(list, [](const std::weak_ptr<Component>& w) { return w.expired(); });
    std::vector<T*> out;
    for (const auto& w : list) {
        Component* c = w.lock().get();
        if (c && c->isActiveAndEnabled() && !c->gameObject().destroyPending())
            out.push_back(static_cast<T*>(c));
    }
    return out;
}

}  // namespace

void Engine::runTriggers() {
    const std::vector<TriggerVolume*> triggers = liveOf<TriggerVolume>(triggers_);
    if (triggers.empty() && contacts_.empty()) return;
    const std::vector<HitBox*> boxes = liveOf<HitBox>(hitBoxes_);
    // Whether a box lies on a canvas is asked only of boxes that overlap a trigger, once.
    struct Placed {
        HitBox* box;
        Box world;
        int ui = -1;  // unknown yet
    };
    std::vector<Placed> placed;
    placed.reserve(boxes.size());
    for (HitBox* h : boxes) placed.push_back({h, h->box()});
    std::set<std::pair<std::uint64_t, std::uint64_t>> now;
    for (TriggerVolume* t : triggers) {
        const Box tb = t->box();
        const bool tUi = underCanvas(t->gameObject());
        for (Placed& p : placed) {
            HitBox* h = p.box;
            if (&h->gameObject() == &t->gameObject() || !tb.overlaps(p.world)) continue;
            if (p.ui < 0) p.ui = underCanvas(h->gameObject()) ? 1 : 0;
            if ((p.ui == 1) != tUi) continue;
            const auto key = std::make_pair(t->gameObject().id(), h->gameObject().id());
            now.insert(key);
            if (contacts_.count(key)) continue;
            const auto components = t->gameObject().components();
            for (const auto& c : components)
                if (c->isActiveAndEnabled() && h->gameObject().activeInHierarchy())
                    c->onTriggerEnter(*h);
        }
    }
    contacts_ = std::move(now);
}

// --- camera -----------------------------------------------------------------------------------

Camera* Engine::mainCamera() const {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    forEachIn(roots_, true, [&](GameObject& o) {
        Camera* c = o.getComponent<Camera>();
        if (!c || !c->enabled()) return;
        if (!first) first = c;
        if (!tagged && o.compareTag("MainCamera")) tagged = c;
    });
    return tagged ? tagged : first;
}

Vec3 Engine::screenToWorld(Vec3 s) const {
    const Camera* cam = mainCamera();
    const Vec3 c = cam ? cam->transform().position() : Vec3{0, 0, -10};
    const float size = cam ? cam->orthographicSize : 5.0f;
    const float u = 2 * size / static_cast<float>(options_.screenHeight);
    return {c.x + (s.x - static_cast<float>(options_.screenWidth) / 2) * u,
            c.y + (s.y - static_cast<float>(options_.screenHeight) / 2) * u, c.z + s.z};
}

Vec3 Engine::worldToScreen(Vec3 w) const {
    const Camera* cam = mainCamera();
    const Vec3 c = cam ? cam->transform().position() : Vec3{0, 0, -10};
    const float size = cam ? cam->orthographicSize : 5.0f;
    const float u = 2 * size / static_cast<float>(options_.screenHeight);
    return {(w.x - c.x) / u + static_cast<float>(options_.screenWidth) / 2,
            (w.y - c.y) / u + static_cast<float>(options_.screenHeight) / 2, w.z - c.z};
}

// --- scenes -----------------------------------------------------------------------------------

bool Engine::start(const std::string& sceneName) {
    const auto listFile = options_.assetsDir / "scenes" / "scenes.json";
    if (fatal_) return false;
    if (sceneList_.empty()) {
        fail(listFile.string() + ": no scenes listed");
        return false;
    }
    const std::string& first = sceneList_.front();
    const bool listed =
        std::find(sceneList_.begin(), sceneList_.end(), sceneName) != sceneList_.end();
    if (sceneName.empty() || sceneName == first || !listed)
        return loadSceneNow(sceneName.empty() ? first : sceneName);
    // The services come up as at launch: while the first scene is the current one.
    if (!servicesPart_.empty()) {
        Data services;
        SceneOrigins origins;
        std::string error;
        if (!sceneOfPart(servicesPart_, "services", partsIn(listFile.parent_path()), services,
                         origins, error)) {
            fail(listFile.string() + ": " + error);
            return false;
        }
        if (!loadSceneData(first, services, listFile.string(), &origins)) return false;
    }
    return loadSceneNow(sceneName);
}

void Engine::loadScene(const std::string& name) {
    pendingLoads_.push_back(
        {name, time_.frame, std::make_shared<SceneLoad>(SceneLoad{name, false})});
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(const std::string& name) {
    auto handle = std::make_shared<SceneLoad>(SceneLoad{name, false});
    pendingLoads_.push_back({name, time_.frame + 1, handle});
    return handle;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sceneList_.size()) {
        fail("scene list position " + std::to_string(index) + " is not in the scene list (" +
             std::to_string(sceneList_.size()) + " scenes)");
        return std::make_shared<SceneLoad>();
    }
    return loadSceneAsync(sceneList_[static_cast<std::size_t>(index)]);
}

void Engine::processSceneLoads() {
    if (pendingLoads_.empty() || time_.frame < pendingLoads_.front().dueAfterFrame) return;
    PendingLoad load = std::move(pendingLoads_.front());
    pendingLoads_.erase(pendingLoads_.begin());
    if (buildScene(load.name)) load.handle->done = true;
}

bool Engine::loadSceneNow(const std::string& name) {
    return buildScene(name);
}

bool Engine::buildScene(const std::string& name) {
    if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
        fail("scene \"" + name + "\" is not in the scene list (" +
             (options_.assetsDir / "scenes" / "scenes.json").string() + ")");
        return false;
    }
    const auto file = options_.assetsDir / "scenes" / (name + ".json");
    std::string error;
    auto data = readJsonFile(file, error);
    if (!data) {
        fail(file.string() + ": " + error);
        return false;
    }
    SceneOrigins origins;
    if (!resolveIncludes(*data, name + ".json", partsIn(file.parent_path()), origins, error)) {
        fail(file.string() + ": " + error);
        return false;
    }
    return loadSceneData(name, *data, file.string(), &origins);
}

bool Engine::loadSceneData(const std::string& name, const Data& data, const std::string& source,
                           const SceneOrigins* origins) {
    SceneBuilder builder(*this, source, origins);
    std::string error;
    const bool wasConstructing = constructing_;
    constructing_ = true;
    const bool ok = builder.build(data, error);
    constructing_ = wasConstructing;
    if (!ok) {
        fail(error);
        return false;
    }
    swapScene(name, std::move(builder.roots), std::move(builder.templates));
    return true;
}

void Engine::swapScene(const std::string& name, std::vector<std::shared_ptr<GameObject>> newRoots,
                       std::vector<std::shared_ptr<GameObject>> templates) {
    // The old scene goes first, so that the new scene's components find stale slots empty.
    std::vector<std::shared_ptr<GameObject>> old;
    for (const auto& r : roots_)
        if (!r->persistent()) old.push_back(r);
    for (const auto& r : old) removeObject(*r);
    old.clear();
    tweens_.killAll();
    hovered_.clear();
    pressTarget_ = {};
    dragTarget_ = {};
    contacts_.clear();

    templates_ = std::move(templates);
    currentScene_ = name;
    hierarchyChanged();
    // The new scene's roots come first, then the objects that survived.
    roots_.insert(roots_.begin(), newRoots.begin(), newRoots.end());
    layoutCanvases();
    for (const auto& r : newRoots) awakeTree(*r);
}

// --- dumps ------------------------------------------------------------------------------------

Data Engine::dumpObject(const GameObject& o) const {
    const Transform& t = o.transform();
    Data out = Data::Object{};
    out.set("path", o.path());
    out.set("name", o.name());
    out.set("tag", o.tag());
    out.set("shown", o.activeSelf());
    out.set("shownInHierarchy", o.activeInHierarchy());
    out.set("sibling", t.siblingIndex());
    out.set("position", dumpField(t.position()));
    out.set("localPosition", dumpField(t.localPosition()));
    out.set("localScale", dumpField(t.localScale()));
    out.set("rotation", t.localRotation());
    if (t.hasRect()) out.set("size", dumpField(t.size()));
    Data components = Data::Array{};
    for (const auto& c : o.components()) {
        Data cd = Data::Object{};
        cd.set("type", c->className());
        cd.set("enabled", c->enabled());
        if (const ClassInfo* info = c->classInfo()) {
            Data fields = Data::Object{};
            for (const FieldInfo& f : info->fields) fields.set(f.name, f.dump(*c));
            cd.set("fields", fields);
        }
        Data state = Data::Object{};
        c->dumpState(state);
        if (!state.asObject().empty()) cd.set("state", state);
        components.asArray().push_back(cd);
    }
    out.set("components", components);
    return out;
}

Data Engine::dumpScene() const {
    Data objects = Data::Array{};
    forEachObject([&](GameObject& o) { objects.asArray().push_back(dumpObject(o)); });
    Data out = Data::Object{};
    out.set("scene", currentScene_);
    out.set("frame", static_cast<std::int64_t>(time_.frame));
    out.set("time", time_.time);
    out.set("realTime", time_.realTime);
    out.set("timeScale", time_.timeScale);
    Data stored = Data::Object{};
    for (const auto& [key, value] : settings_.values()) stored.set(key, value);
    out.set("settings", stored);
    if (ads_) {
        // What the ad service shows on screen, as the player sees it.
        const AdScreenState& screen = ads_->screen();
        Data ads = Data::Object{};
        ads.set("bannerCreated", screen.bannerCreated);
        ads.set("bannerLoaded", screen.bannerLoaded);
        ads.set("bannerShown", screen.bannerVisible);
        ads.set("interstitialShowing", screen.interstitialShowing);
        out.set("ads", ads);
    }
    out.set("objects", objects);
    return out;
}

}  // namespace mb
