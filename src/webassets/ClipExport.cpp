/*
 * Turns the catalogue's clips into Ogg files and a clips.json that describes them, stopping with
 * an Error at the first step that fails. The chosen sources go through ClipBank, whose complaints
 * end the run before the clips folder is made. Each clip is then encoded to a file aside, read
 * back, given a serial derived from its name and written to its final place. clips.json comes
 * last, from the entries gathered on the way, so it is not reached when a clip fails.
 */
#include "webassets/ClipExport.h"

#include <sndfile.h>

#include <system_error>

#include "host/audio/ClipAudio.h"
#include "host/base/Data.h"
#include "host/base/Fnv1a.h"
#include "host/base/JsonData.h"
#include "host/core/ClipCatalogue.h"
#include "webassets/OggPages.h"
#include "webassets/OutputFiles.h"
#include "webassets/SceneClips.h"

namespace mb {

namespace {

Status encode(const ClipAudio& audio, double quality, const std::filesystem::path& file) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = kOutputChannels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    // With no handle to ask, sf_strerror(nullptr) gives the reason the open failed.
    if (!out) return Error{"cannot write " + file.string() + ": " + sf_strerror(nullptr)};
    // The quality has to be set before the first frames are written, because the encoder is set up
    // with it then.
    sf_command(out, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // Counted in frames, not samples: with 2 channels, 12000 frames are 24000 floats.
    const auto frames = static_cast<sf_count_t>(audio.frames());
    const sf_count_t written = sf_writef_float(out, audio.data(), frames);
    // A short count means the write failed. The reason is copied now, since the handle is gone
    // after sf_close.
    const std::string problem = written == frames ? "" : sf_strerror(out);
    // The close comes first in the condition so that it runs even after a failed write. It also
    // flushes the end of the stream, so its own result counts as well.
    if (sf_close(out) != 0 || !problem.empty())
        return Error{"cannot write " + file.string() + ": " + problem};
    return {};
}

}  // namespace

Result<std::vector<ExportedClip>> ClipExport::write(const ClipExportOptions& options,
                                                    const std::filesystem::path& outDir) {
    Result<ClipSources> catalogue = loadClipCatalogue(options.clipsDir, options.recordingsRoot);
    if (!catalogue) return Error{catalogue.error()};
    ClipSources clips;
    // An unknown name ends the run here, before any sound is made.
    for (const std::string& name : options.only) {
        auto it = catalogue->find(name);
        if (it == catalogue->end())
            return Error{"no sound clip \"" + name + "\" in " + options.clipsDir.string()};
        clips.insert(*it);
    }
    if (options.only.empty()) clips = std::move(*catalogue);

    // What the desktop says and plays on past (a silent clip, a recording of another length)
    // would ship a sound that differs from it: here it stops the run.
    std::string trouble;
    const ClipBank bank = ClipBank::load(clips, options.sound, [&](std::string line) {
        // What the desktop goes on with does not happen here.
        for (const std::string tail : {"; it plays as silence", ": the melodies play as silence"})
            if (line.size() > tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                line.resize(line.size() - tail.size());
        // Complaints are joined with "; " so that one run reports them all.
        trouble += (trouble.empty() ? "" : "; ") + line;
    });
    if (!trouble.empty()) return Error{trouble};

    std::error_code ec;
    std::filesystem::create_directories(outDir / "clips", ec);
    if (ec) return Error{"cannot make " + (outDir / "clips").string() + ": " + ec.message()};
    std::vector<ExportedClip> exported;
    Data::Object entries;
    for (const auto& [name, source] : clips) {
        const ClipAudio* audio = bank.find(name);
        if (!audio) return Error{"sound clip \"" + name + "\" has no sound"};
        const std::string relative = "clips/" + name + ".ogg";
        const std::filesystem::path file = outDir / relative;
        // For "click" this is clips/click.ogg.part.ogg. Its stem, "click.ogg.part", is no clip's
        // name unless the catalogue has one like it, so the sweep below clears a leftover in a
        // full run.
        const std::filesystem::path aside = file.string() + ".part.ogg";
        if (Status s = encode(*audio, options.quality, aside); !s) return Error{s.error()};
        Result<std::string> bytes = readWholeFile(aside);
        // Removed before the read is checked, so that a failed read leaves no file aside.
        std::filesystem::remove(aside, ec);
        if (!bytes) return Error{bytes.error()};
        // The serial depends on the name alone, cut to the 32 bits an Ogg page has for it, so it
        // stays the same from run to run.
        if (Status s = setOggSerial(*bytes, static_cast<std::uint32_t>(fnv1a(name))); !s)
            return Error{file.string() + ": " + s.error()};
        if (Status s = writeTextFile(file, *bytes); !s) return Error{s.error()};
        // The frames are those of the sound before encoding, while the bytes are the size of the
        // finished Ogg file.
        exported.push_back({name, audio->frames(), bytes->size()});
        entries.emplace_back(name,
                             Data::Object{{"file", relative},
                                          {"frames", static_cast<std::int64_t>(audio->frames())},
                                          {"sampleRate", kSampleRate},
                                          {"channels", kOutputChannels}});
    }
    // A clip an earlier run wrote that the catalogue no longer holds would be shipped as well.
    if (options.only.empty())
        for (const auto& entry : std::filesystem::directory_iterator(outDir / "clips", ec))
            if (!clips.count(entry.path().stem().string()))
                std::filesystem::remove(entry.path(), ec);
    Data::Object map{{"clips", std::move(entries)}};
    if (!options.scenesDir.empty()) {
        // Only the clips exported in this run are passed on, so with `only` set the scene lists
        // hold no others.
        std::set<std::string> names;
        for (const auto& [name, source] : clips) names.insert(name);
        Result<SceneClips> scenes = SceneClips::read(options.scenesDir, names);
        if (!scenes) return Error{scenes.error()};
        const auto list = [](const std::set<std::string>& clipNames) {
            Data::Array out;
            for (const std::string& name : clipNames) out.emplace_back(name);
            return out;
        };
        Data::Object byScene;
        for (const auto& [scene, clipNames] : scenes->scenes)
            byScene.emplace_back(scene, list(clipNames));
        map.emplace_back("scenes", std::move(byScene));
        map.emplace_back("shared", list(scenes->shared));
    }
    if (Status s = writeTextFile(outDir / "clips.json", toJson(Data(std::move(map))) + "\n"); !s)
        return Error{s.error()};
    return exported;
}

}  // namespace mb
