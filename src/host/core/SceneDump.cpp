/*
 * Describes the running scene as a Data tree. scene() has object() describe each object the engine
 * enumerates and gathers the results in one flat array, so parentage shows only through an entry's
 * path and sibling index. Around that array it sets the clock, the settings and the ad service's
 * screen state. Optional parts are left out as whole keys, so a reader has to test for a key
 * before using it.
 */
#include "host/core/SceneDump.h"

#include "host/core/ClassInfo.h"
#include "host/core/Engine.h"
#include "host/ports/AdService.h"

namespace mb {

namespace {

Data point(Vec3 v) {
    return Data::Array{v.x, v.y, v.z};
}
Data point(Vec2 v) {
    return Data::Array{v.x, v.y};
}

}  // namespace

Data SceneDump::object(const GameObject& o) {
    const Transform& t = o.transform();
    Data out = Data::Object{};
    out.set("path", o.path());
    out.set("name", o.name());
    out.set("tag", o.tag());
    out.set("shown", o.activeSelf());
    out.set("shownInHierarchy", o.activeInHierarchy());
    out.set("sibling", t.siblingIndex());
    // World position and local position are both written, but scale and rotation are the local
    // values, so a turned parent does not show in its child's "rotation".
    out.set("position", point(t.position()));
    out.set("localPosition", point(t.localPosition()));
    out.set("localScale", point(t.localScale()));
    out.set("rotation", t.localRotation());
    // A transform holds a size even without a rectangle (100 by 100 by default), so the key is
    // written only where the size has a meaning.
    if (t.hasRect()) out.set("size", point(t.size()));
    Data components = Data::Array{};
    for (const auto& c : o.components()) {
        Data cd = Data::Object{};
        cd.set("type", c->className());
        cd.set("enabled", c->enabled());
        // A component without class info gets no "fields" key; one whose info lists no fields gets
        // an empty object.
        if (const ClassInfo* info = c->classInfo()) {
            Data fields = Data::Object{};
            for (const FieldInfo& f : info->fields) fields.set(f.name, f.dump(*c));
            cd.set("fields", fields);
        }
        // The component fills this object itself, and the key is dropped when it adds nothing.
        Data state = Data::Object{};
        c->dumpState(state);
        if (!state.asObject().empty()) cd.set("state", state);
        components.asArray().push_back(cd);
    }
    out.set("components", components);
    return out;
}

Data SceneDump::scene(const Engine& engine) {
    Data objects = Data::Array{};
    engine.forEachObject([&](GameObject& o) { objects.asArray().push_back(object(o)); });
    const GameTime& time = engine.time();
    Data out = Data::Object{};
    out.set("scene", engine.currentSceneName());
    out.set("frame", static_cast<std::int64_t>(time.frame));
    out.set("time", time.time);
    out.set("realTime", time.realTime);
    out.set("timeScale", time.timeScale);
    Data stored = Data::Object{};
    for (const auto& [key, value] : engine.settings().values()) stored.set(key, value);
    out.set("settings", stored);
    // Without an ad service the "ads" key is absent, unlike "requestConfiguration" below, which is
    // present but null until set.
    if (const AdService* ads = engine.ads()) {
        // What the ad service shows on screen, as the player sees it.
        const AdScreenState& screen = ads->screen();
        Data shown = Data::Object{};
        shown.set("bannerCreated", screen.bannerCreated);
        shown.set("bannerLoaded", screen.bannerLoaded);
        shown.set("bannerShown", screen.bannerVisible);
        shown.set("interstitialShowing", screen.interstitialShowing);
        // What the service was told about the audience of its requests; null until told.
        Data audience;
        if (const auto& c = ads->requestConfiguration()) {
            audience = Data::Object{};
            audience.set("childDirectedTreatment", c->childDirectedTreatment);
            audience.set("underAgeOfConsent", c->underAgeOfConsent);
            audience.set("nonPersonalizedAdsOnly", c->nonPersonalizedAdsOnly);
            audience.set("maxAdContentRating", c->maxAdContentRating);
        }
        shown.set("requestConfiguration", audience);
        out.set("ads", shown);
    }
    out.set("objects", objects);
    return out;
}

}  // namespace mb
