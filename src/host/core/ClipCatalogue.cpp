/*
 * Turns a folder of clip descriptions into checked records, one per JSON file. loadClipCatalogue
 * reads each file and hands it to parseClip, which passes the score or the recording on to its own
 * parser; parseNotes splits a melody into notes. The parsers return an error text, empty on
 * success, and their callers put the key or the file name in front, so that a message leads to the
 * mistake. The first error ends the whole load.
 */
#include "host/core/ClipCatalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "host/base/JsonData.h"
#include "host/base/NumberText.h"

namespace mb {

namespace {

// The error text in parseNotes spells this limit out as 64, so the two must change together.
constexpr double kMaxBeats = 64;  // a longer single note is a typing mistake

// The whole text must be one finite number: "1.5" passes, while "1.5x" fails because reading stops
// before the end.
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = readDouble(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "C4" -> 60, "F#3" -> 54, "Bb4" -> 70; -1 when it is no pitch.
int parsePitch(const std::string& text) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return -1;
    // Semitones are counted from C, where an octave begins, although the table is indexed from A.
    int semitone = kSemitones[text[0] - 'A'];
    std::size_t i = 1;
    // The accidental may lead out of the octave: "Cb4" gives semitone -1 and so 59, the same note
    // as B3.
    if (i < text.size() && (text[i] == '#' || text[i] == 'b'))
        semitone += text[i++] == '#' ? 1 : -1;
    int octave = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data() + i, end, octave);
    if (ec != std::errc() || ptr != end || i == text.size()) return -1;
    // Octave -1 starts at note 0, hence the added one: F#3 is 12 * 4 + 6 = 54.
    const int midi = 12 * (octave + 1) + semitone;
    return midi >= 0 && midi <= 127 ? midi : -1;
}

std::string numberText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Gives null for anything but an object, so callers need no check of their own before asking for a
// key.
const Data* member(const Data& d, const char* key) {
    return d.isObject() ? d.find(key) : nullptr;
}

// An empty string counts as missing. The output is written only on success.
std::string text(const Data& d, const char* key, std::string& out) {
    const Data* v = member(d, key);
    if (!v || !v->isString() || v->asString().empty())
        return std::string(key) + ": expected a text";
    out = v->asString();
    return {};
}

std::string number(const Data& d, const char* key, double min, double max, double& out) {
    const Data* v = member(d, key);
    // Written as a negated "within range" so that a NaN, which fails every comparison, is refused
    // too.
    if (!v || !v->isNumber() || !(v->asNumber() >= min && v->asNumber() <= max))
        return std::string(key) + ": expected a number from " + numberText(min) + " to " +
               numberText(max);
    out = v->asNumber();
    return {};
}

// Refusing unknown keys brings a misspelt optional key to light, which would otherwise be ignored
// without a word. The callers check first that the data is an object.
std::string onlyKeys(const Data& d, std::initializer_list<const char*> keys) {
    for (const auto& entry : d.asObject()) {
        const std::string& key = entry.first;
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
            return "unknown key \"" + key + "\"";
    }
    return {};
}

std::string parseScore(const Data& d, Score& out) {
    if (!d.isObject()) return "expected an object";
    if (auto e = onlyKeys(d, {"program", "tempo", "beatsPerBar", "notes"}); !e.empty()) return e;
    // A beatsPerBar left at 0 turns off the bar check in parseNotes; the data itself cannot ask
    // for 0, as the range starts at 1.
    double program = 0, beatsPerBar = 0;
    if (auto e = number(d, "program", 0, 127, program); !e.empty()) return e;
    if (program != std::floor(program)) return "program: expected a whole number from 0 to 127";
    out.program = static_cast<int>(program);
    // The lower bound also keeps the division in Score::seconds away from zero.
    if (auto e = number(d, "tempo", 20, 400, out.tempo); !e.empty()) return e;
    if (member(d, "beatsPerBar"))
        if (auto e = number(d, "beatsPerBar", 1, 16, beatsPerBar); !e.empty()) return e;
    std::string notes;
    if (auto e = text(d, "notes", notes); !e.empty()) return e;
    if (auto e = parseNotes(notes, beatsPerBar, out.notes); !e.empty()) return "notes: " + e;
    return {};
}

std::string parseRecording(const Data& d, Recording& out) {
    if (!d.isObject()) return "expected an object";
    if (auto e = onlyKeys(d, {"package", "file", "licence", "seconds", "maxSeconds"}); !e.empty())
        return e;
    std::string file;
    if (auto e = text(d, "package", out.package); !e.empty()) return e;
    if (auto e = text(d, "file", file); !e.empty()) return e;
    // Normalising first resolves inner steps, so "a/../../b" becomes "../b" and the check of the
    // first element catches it. An absolute path has to be refused because joining it to the root
    // would drop the root.
    out.file = std::filesystem::path(file).lexically_normal();
    // Kept below the root, so that another root (another layout) finds the same files.
    if (out.file.is_absolute() || out.file.empty() || *out.file.begin() == "..")
        return "file: expected a path below the recordings root, such as animals/birds/owl.ogg";
    if (auto e = text(d, "licence", out.licence); !e.empty()) return e;
    if (auto e = number(d, "seconds", 0.001, 3600, out.seconds); !e.empty()) return e;
    if (member(d, "maxSeconds"))
        if (auto e = number(d, "maxSeconds", 0.1, 3600, out.maxSeconds); !e.empty()) return e;
    return {};
}

}  // namespace

// Rests count like notes. Six beats at tempo 120 last 6 * 60 / 120 = 3 seconds.
double Score::seconds() const {
    double beats = 0;
    for (const ScoreNote& n : notes) beats += n.beats;
    return beats * 60.0 / tempo;
}

double ClipSource::seconds() const {
    if (const Score* score = std::get_if<Score>(&source)) return score->seconds();
    return std::get<Recording>(source).seconds;
}

// Notes and bar sums are gathered in one pass over the words, which must be separated by spaces:
// "C4|" would be read as a bad pitch. The output is cleared first and may hold the notes read so
// far when an error is returned.
std::string parseNotes(const std::string& notesText, double beatsPerBar,
                       std::vector<ScoreNote>& out) {
    out.clear();
    // One sum of beats per bar; the first bar is open before any "|" is met.
    std::vector<double> bars{0};
    std::istringstream in(notesText);
    for (std::string word; in >> word;) {
        if (word == "|") {
            bars.push_back(0);
            continue;
        }
        ScoreNote note;
        const auto colon = word.find(':');
        // Without a colon this takes the whole word, and the note keeps its default of one beat.
        // "D4:1.5" splits into D4 and 1.5.
        const std::string pitch = word.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string beats = word.substr(colon + 1);
            if (!parseNumber(beats, note.beats) || note.beats <= 0 || note.beats > kMaxBeats)
                return "\"" + word + "\": the beats must be a number above 0 and up to 64";
        }
        // A rest keeps the default midi of -1, the value that parsePitch uses for failure, so it
        // must not go through that check.
        if (pitch != "r") {
            note.midi = parsePitch(pitch);
            if (note.midi < 0)
                return "\"" + word + "\" is not a note (a pitch such as C4, F#3 or Bb4, or r)";
        }
        bars.back() += note.beats;
        out.push_back(note);
    }
    if (out.empty()) return "no notes";
    // With 4 beats to the bar, sums of 1, 4, 3 and 3 fail at index 2, reported as bar 3, while the
    // 1 and the last 3 are exempt. A closing "|" opens an empty last bar, so the bar before it is
    // then checked as well. The small tolerance absorbs rounding in sums of fractions.
    if (beatsPerBar > 0)
        for (std::size_t i = 1; i + 1 < bars.size(); ++i)
            if (std::fabs(bars[i] - beatsPerBar) > 1e-9)
                return "bar " + std::to_string(i + 1) + " holds " + numberText(bars[i]) +
                       " beats, not " + numberText(beatsPerBar);
    return {};
}

std::string parseClip(const Data& d, ClipSource& out) {
    if (!d.isObject()) return "expected an object with \"what\" and a \"score\" or a \"recording\"";
    if (auto e = onlyKeys(d, {"what", "score", "recording", "loudnessOffset"}); !e.empty())
        return e;
    if (auto e = text(d, "what", out.what); !e.empty()) return e;
    if (member(d, "loudnessOffset"))
        if (auto e = number(d, "loudnessOffset", -30, 12, out.loudness); !e.empty()) return e;
    const Data* score = d.find("score");
    const Data* recording = d.find("recording");
    // The two tests are equal when both keys are present or both are absent, and either case is an
    // error.
    if ((score != nullptr) == (recording != nullptr))
        return "expected either a \"score\" or a \"recording\"";
    if (score) {
        // Parsed into a local first, so that a failed score leaves the clip's source as it was.
        Score s;
        if (auto e = parseScore(*score, s); !e.empty()) return "score: " + e;
        out.source = std::move(s);
    } else {
        Recording r;
        if (auto e = parseRecording(*recording, r); !e.empty()) return "recording: " + e;
        out.source = std::move(r);
    }
    return {};
}

Result<ClipSources> loadClipCatalogue(const std::filesystem::path& folder,
                                      const std::filesystem::path& recordingsRoot) {
    ClipSources out;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return out;
    std::vector<std::filesystem::path> files;
    // Stepping with the error-code form: a failure mid-way is a message, not an exception.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    // A failed opening or step ends the loop just as the last entry does; only the error code
    // tells them apart.
    if (ec) return Error{folder.string() + ": " + ec.message()};
    std::sort(files.begin(), files.end());  // the first bad file is the same on every machine
    for (const auto& file : files) {
        auto data = readJsonFile(file);
        if (!data) return Error{file.string() + ": " + data.error()};
        ClipSource clip;
        if (auto e = parseClip(*data, clip); !e.empty()) return Error{file.string() + ": " + e};
        // Joined after the parser has made sure that the path is relative and stays below the
        // root.
        if (auto* recording = std::get_if<Recording>(&clip.source))
            recording->file = recordingsRoot / recording->file;
        // The name comes from the file, not from its content: cow.json becomes the clip "cow".
        out[file.stem().string()] = std::move(clip);
    }
    return out;
}

}  // namespace mb
