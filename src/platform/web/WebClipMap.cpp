/*
 * Reads the JSON list of clips and checks that it agrees with itself before anything uses it.
 * parse takes the clips first, bringing their lengths to the mix's rate, and then the scenes and
 * the shared set, whose names namesOf looks up among those clips. The first error ends the
 * reading.
 */
#include "platform/web/WebClipMap.h"

#include <cmath>

#include "host/audio/ClipAudio.h"
#include "host/base/Data.h"
#include "host/base/JsonData.h"

namespace mb {

namespace {

Result<std::set<std::string>> namesOf(const Data& list, const std::string& where,
                                      const WebClipMap& map) {
    if (!list.isArray()) return Error{where + " is not a list of clip names"};
    std::set<std::string> out;
    for (const Data& name : list.asArray()) {
        if (!name.isString()) return Error{where + " is not a list of clip names"};
        // The clips must already be in the map here, which is why parse fills them before it calls
        // this. A name listed twice is kept once, as the result is a set.
        if (!map.clips.count(name.asString()))
            return Error{where + " names the clip \"" + name.asString() +
                         "\", which is not in \"clips\""};
        out.insert(name.asString());
    }
    return out;
}

}  // namespace

const std::set<std::string>& WebClipMap::sceneClips(const std::string& scene) const {
    // The caller gets a reference, so the empty answer has to outlive the call.
    static const std::set<std::string> none;
    const auto it = scenes.find(scene);
    return it == scenes.end() ? none : it->second;
}

Result<WebClipMap> WebClipMap::parse(const Data& map, const std::string& source) {
    const Data* clips = map.find("clips");
    if (!clips || !clips->isObject()) return Error{source + ": no \"clips\" map"};
    WebClipMap out;
    for (const auto& [name, entry] : clips->asObject()) {
        const std::string where = source + ": clips." + name;
        const Data* file = entry.find("file");
        const Data* frames = entry.find("frames");
        const Data* rate = entry.find("sampleRate");
        if (!file || !file->isString() || file->asString().empty())
            return Error{where + ": no \"file\""};
        if (!frames || !frames->isNumber() || frames->asNumber() < 0)
            return Error{where + ": \"frames\" is not a count of frames"};
        // A missing or non-numeric rate is taken as the mix's own, which leaves the frame count
        // unscaled.
        const double sampleRate = rate && rate->isNumber() ? rate->asNumber() : kSampleRate;
        // Refused before the division below. At a mix rate of 48000, 22050 frames recorded at
        // 44100 become 24000.
        if (sampleRate <= 0) return Error{where + ": \"sampleRate\" is not a rate"};
        // The mix's rate: the browser decodes at it.
        const double atMixRate = std::round(frames->asNumber() * kSampleRate / sampleRate);
        out.clips[name] = {file->asString(), static_cast<std::size_t>(atMixRate)};
    }
    // Both "scenes" and "shared" may be absent, which leaves them empty.
    if (const Data* scenes = map.find("scenes")) {
        if (!scenes->isObject()) return Error{source + ": \"scenes\" is not a map of scenes"};
        for (const auto& [scene, list] : scenes->asObject()) {
            Result<std::set<std::string>> names = namesOf(list, source + ": scenes." + scene, out);
            if (!names) return Error{names.error()};
            out.scenes[scene] = std::move(*names);
        }
    }
    if (const Data* shared = map.find("shared")) {
        Result<std::set<std::string>> names = namesOf(*shared, source + ": shared", out);
        if (!names) return Error{names.error()};
        out.shared = std::move(*names);
    }
    return out;
}

Result<WebClipMap> WebClipMap::read(const std::filesystem::path& file) {
    Result<Data> map = readJsonFile(file);
    if (!map) return Error{file.string() + ": " + map.error()};
    return parse(*map, file.string());
}

}  // namespace mb
