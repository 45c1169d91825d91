/*
 * Turns a command line into a run of the exporters for clips, pictures and fonts, in that fixed
 * order, and collects from each part the ShippedSource entries that say where its contents come
 * from and under which licence. Those entries feed the licence notes, which are written last and
 * so only after each chosen part has succeeded. The first failure prints one message and returns
 * 1; nothing here removes what earlier parts have already written.
 */
#include "webassets/WebAssets.h"

#include <CLI/CLI.hpp>

#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "host/audio/ClipCache.h"
#include "host/audio/ScoreRenderer.h"
#include "host/base/SystemData.h"
#include "platform/desktop/TextPainter.h"
#include "platform/drawing/ArtCatalogue.h"
#include "webassets/ClipExport.h"
#include "webassets/FontExport.h"
#include "webassets/LicenceNotes.h"
#include "webassets/PictureAtlas.h"

namespace mb {

namespace {

// The package the stamps root's pictures and recordings come from (host/base/SystemData.h).
constexpr const char* kStampsPackage = "tuxpaint-stamps-default";

// A soundfont whose package and licence are known. clipSources() matches the file name exactly,
// and score clips made with a soundfont that is not in the table below stop the tool, so a new one
// needs its row here.
struct Soundfont {
    const char* file;
    const char* package;
    const char* licence;
};
constexpr Soundfont kSoundfonts[] = {{"TimGM6mb.sf2", "timgm6mb-soundfont", "GPL-2"},
                                     {"FluidR3_GM.sf2", "fluid-soundfont-gm", "MIT"}};

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Where the clips come from: the recordings by package and licence, the scores with the
// soundfont whose instruments sound in them.
Result<std::vector<ShippedSource>> clipSources(const ClipSources& catalogue,
                                               const std::vector<ExportedClip>& shipped,
                                               const std::filesystem::path& soundfont) {
    // Keyed by package and licence together, so that recordings of one package under two licences
    // get separate entries. The map's ordering also keeps the entries in the same order from run
    // to run.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> recordings;
    std::vector<std::string> scores;
    for (const ExportedClip& clip : shipped) {
        const ClipSource& source = catalogue.at(clip.name);
        if (const auto* r = std::get_if<Recording>(&source.source))
            recordings[{r->package, r->licence}].push_back(clip.name);
        else
            scores.push_back(clip.name);
    }
    std::vector<ShippedSource> out;
    for (const auto& [key, names] : recordings)
        out.push_back({key.first, key.second,
                       "recordings, decoded and encoded again: clips/ " + joined(names)});
    // With no score among the clips, no soundfont sounds in them, so its licence need not be known
    // and the check below is skipped.
    if (scores.empty()) return out;
    out.push_back({"", "public domain", "the scores of clips/ " + joined(scores)});
    std::error_code ec;
    // Resolves symbolic links, so a soundfont reached through a link of another name is still
    // recognised by the file it leads to. If the path can't be resolved the name comes out empty,
    // matches no row and ends in the error below.
    const std::string file = std::filesystem::canonical(soundfont, ec).filename().string();
    for (const Soundfont& s : kSoundfonts)
        if (file == s.file) {
            out.push_back({s.package, s.licence,
                           std::string("the instruments of the soundfont ") + s.file +
                               ", which sound in the scores' clips"});
            return out;
        }
    return Error{"the soundfont " + soundfont.string() +
                 " is not one whose licence is known here; --soundfont names TimGM6mb.sf2 or "
                 "FluidR3_GM.sf2"};
}

std::vector<ShippedSource> pictureSources(const std::filesystem::path& catalogueFile) {
    std::vector<ShippedSource> out = {
        {"", "public domain", "the shapes of the pictures in atlas-*.png"},
        {"fonts-noto-color-emoji", "OFL-1.1", "colour emoji glyphs, rasterised into atlas-*.png"}};
    std::string error;
    // The stamps package is credited only when the catalogue loads and names image files; the two
    // entries above are listed in either case.
    if (const auto art = ArtCatalogue::load(catalogueFile, error);
        art && !art->imageFiles().empty())
        out.push_back(
            {kStampsPackage, "GPL-2",
             "stamp pictures, rasterised into atlas-*.png: " + joined(art->imageFiles())});
    return out;
}

}  // namespace

int runWebAssets(int argc, const char* const* argv, std::ostream& out, std::ostream& errors) {
    CLI::App app{"Prepares the sounds, pictures and fonts of Music Box's web build"};
    std::filesystem::path outDir;
    // The source folder is a string literal set at build time and joined to "/assets" by the
    // compiler, so the default doesn't depend on the folder the tool is run from.
    std::filesystem::path assets = MUSICBOX_SOURCE_DIR "/assets";
    std::filesystem::path recordings = systemdata::kRecordingsRoot;
    std::filesystem::path soundfont, cacheDir;
    std::vector<std::string> only;
    // These defaults hold until the option is given, which replaces the whole list: "--parts
    // clips,fonts" makes no pictures.
    std::vector<std::string> parts = {"clips", "pictures", "fonts"};
    double quality = 0.3;
    int largestSide = 1024;
    app.add_option("OUTDIR", outDir, "the folder to write into")->required();
    app.add_option("--assets", assets, "the assets folder");
    app.add_option("--recordings", recordings, "what the recordings and stamps are named from");
    app.add_option("--soundfont", soundfont, "the General MIDI soundfont (default: the app's)");
    app.add_option("--cache-dir", cacheDir, "the app's cache of sounds and glyphs");
    app.add_option("--clips", only, "only these clips")->delimiter(',');
    app.add_option("--parts", parts, "what to make: clips, pictures, fonts")
        ->delimiter(',')
        ->check(CLI::IsMember({"clips", "pictures", "fonts"}));
    app.add_option("--quality", quality, "the Vorbis quality, 0 to 1")->check(CLI::Range(0.0, 1.0));
    app.add_option("--largest-side", largestSide, "the longest side of a picture, in pixels")
        ->check(CLI::Range(16, 4096));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives here as a ParseError. CLI11 prints the help text to out and
        // returns 0 for it, while real mistakes go to errors with a non-zero code.
        return app.exit(e, out, errors);
    }
    // As a set, a part named twice is made once, and the order on the command line has no effect.
    const std::set<std::string> make(parts.begin(), parts.end());
    // Looked up after parsing, so that a path given on the command line wins over the app's own.
    if (cacheDir.empty()) cacheDir = defaultCacheDir();
    if (soundfont.empty()) soundfont = findSoundfont();
    const auto fail = [&errors](const std::string& message) {
        errors << "musicbox-webassets: " << message << "\n";
        return 1;
    };
    // A folder that already exists is not an error, so the tool can write into the same one again.
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) return fail("cannot make " + outDir.string() + ": " + ec.message());

    std::vector<ShippedSource> sources;
    if (make.count("clips")) {
        ClipExportOptions options;
        options.clipsDir = assets / "clips";
        options.recordingsRoot = recordings;
        // As the launch sets the sound up: every clip as loud as the next (EBU R128).
        options.sound = {soundfont, cacheDir, 0, kClipLoudness};
        options.quality = quality;
        options.only.insert(only.begin(), only.end());
        options.scenesDir = assets / "scenes";
        Result<std::vector<ExportedClip>> clips = ClipExport::write(options, outDir);
        if (!clips) return fail(clips.error());
        // The exported clips are matched by name against the catalogue, which tells a recording
        // from a score. It is loaded from the same clips folder and recordings root as the export
        // used, so that the names agree.
        Result<ClipSources> catalogue = loadClipCatalogue(options.clipsDir, recordings);
        if (!catalogue) return fail(catalogue.error());
        // Takes the same soundfont path that went into options.sound, so the notes credit the one
        // the scores were rendered with.
        Result<std::vector<ShippedSource>> from = clipSources(*catalogue, *clips, soundfont);
        if (!from) return fail(from.error());
        sources.insert(sources.end(), from->begin(), from->end());
        std::size_t bytes = 0;
        for (const ExportedClip& c : *clips) bytes += c.bytes;
        out << "clips: " << clips->size() << " clips, " << bytes << " bytes\n";
    }
    if (make.count("pictures")) {
        AtlasOptions options;
        options.catalogue = assets / "art" / "sprites.json";
        options.scenesDir = assets / "scenes";
        options.stampsDir = recordings;
        options.emojiFont = findEmojiFont();
        options.textFont = findTextFont();
        options.cacheDir = cacheDir;
        options.largestSide = largestSide;
        // The emoji font is required, because the pictures are made from its glyphs; an empty text
        // font path is passed on without a check here.
        if (options.emojiFont.empty())
            return fail("no colour emoji font (install fonts-noto-color-emoji)");
        Result<AtlasSummary> atlas = PictureAtlas::write(options, outDir);
        if (!atlas) return fail(atlas.error());
        const std::vector<ShippedSource> from = pictureSources(options.catalogue);
        sources.insert(sources.end(), from.begin(), from.end());
        out << "pictures: " << atlas->sprites << " sprites in " << atlas->pieces << " pieces on "
            << atlas->pages.size() << " atlas pages\n";
    }
    if (make.count("fonts")) {
        Result<ShippedSource> font = FontExport::write(outDir);
        if (!font) return fail(font.error());
        sources.push_back(*font);
    }
    // Covers the parts made in this run only: with "--parts fonts" the sources hold just the
    // font's entry.
    if (Status s = LicenceNotes::write(sources, DebianPackages(), outDir); !s)
        return fail(s.error());
    return 0;
}

}  // namespace mb
