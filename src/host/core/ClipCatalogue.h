#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "host/base/Data.h"
#include "host/base/Result.h"
#include "host/base/SystemData.h"

// The sound clips of the assets, one file per clip in assets/clips/ (the file name is the clip's
// name), each described by what it is:
//
//   {"what": "Ode to Joy", "score": {"program": 0, "tempo": 120, "beatsPerBar": 4,
//                                    "notes": "E4 E4 F4 G4 | G4 F4 E4 D4 | ... | D4:1.5 C4:0.5
//                                    C4:2"}}
//   {"what": "A cow mooing", "recording": {"package": "tuxpaint-stamps-default",
//       "file": "animals/mammals/bovines/cow.ogg", "licence": "GPL-2", "seconds": 1.168}}
//
// A score is a melody rendered with a General MIDI soundfont (src/host/audio/): notes are
// PITCH[:BEATS] (C4 is middle C, sharps "#", flats "b"; "r" is a rest; one beat when BEATS is
// left out), "|" marks bar lines, and with "beatsPerBar" every bar but the first (a pickup) and
// the last must hold that many beats. A recording is a sound file installed by a Debian package,
// named relative to the recordings root (by default Debian's, host/base/SystemData.h), so that
// the data holds no path of one layout; its length is kept here so that the headless backend
// knows it without decoding the file. That length is the one the clip keeps: the file's, less the
// near silence before its onset that the making cuts (src/host/audio/ClipTrim.h), and at most an
// optional "maxSeconds", past which the recording is cut and faded out.
//
// An optional "loudnessOffset" (in LU, from -30 to 12) sets a clip louder or softer than the one
// loudness every clip is levelled to: -6 for a lullaby, clearly quieter than play; +6 for the
// grown-ups' corner's test tone, which is to sound at the cap itself, its peak the clips' peak.
namespace mb {

struct ScoreNote {
    int midi = -1;  // MIDI note number; -1 for a rest
    double beats = 1;
};

struct Score {
    int program = 0;     // General MIDI program, 0 to 127
    double tempo = 120;  // beats per minute
    std::vector<ScoreNote> notes;
    double seconds() const;
};

struct Recording {
    std::string package;
    // As the description names it, below the recordings root; once loaded, the root joined to it.
    std::filesystem::path file;
    std::string licence;
    double seconds = 0;     // the length the clip keeps
    double maxSeconds = 0;  // longer is cut and faded out; 0: the whole recording
};

struct ClipSource {
    std::string what;
    std::variant<Score, Recording> source;
    double loudness = 0;  // LU above (below, when negative) the loudness every clip is levelled to
    double seconds() const;
};

// Reads one clip description; returns an error text (naming the key) or "".
std::string parseClip(const Data& description, ClipSource& out);
// Parses the notes of a score; returns an error text or "".
std::string parseNotes(const std::string& text, double beatsPerBar, std::vector<ScoreNote>& out);
// Every clip by its name.
using ClipSources = std::map<std::string, ClipSource>;

// Reads every *.json file of the folder, or the error naming the file and what is wrong; each
// recording's file is looked for below `recordingsRoot`. A missing folder holds no clips.
Result<ClipSources> loadClipCatalogue(
    const std::filesystem::path& folder,
    const std::filesystem::path& recordingsRoot = systemdata::kRecordingsRoot);

}  // namespace mb
