/*
 * Checks how clip descriptions written in JSON become scores and recordings. The early tests feed
 * inline text through parse(), which folds bad JSON and a bad description into one error text,
 * empty on success. The folder tests call loadClipCatalogue on temporary folders, where the result
 * holds either clips by name or an error. The last two load the project's own clips and compare
 * their lengths with the installed sound files or with lengths worked out from bars and tempo, so
 * the recordings' packages have to be installed on the machine that runs them.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <map>
#include <string>

#include "FileText.h"
#include "TempFolder.h"
#include "host/audio/ClipTrim.h"
#include "host/audio/RecordingDecoder.h"
#include "host/base/JsonData.h"
#include "host/base/SystemData.h"
#include "host/core/ClipCatalogue.h"

namespace {

const std::filesystem::path kClips = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets/clips";

// A failed EXPECT_TRUE is recorded but does not leave the function, so the choice below must still
// avoid dereferencing a result that holds no value. A clip comes back even on failure, so a caller
// checks the error before it uses the clip.
mb::ClipSource parse(const std::string& json, std::string& error) {
    auto data = mb::parseJson(json);
    EXPECT_TRUE(data) << data.error();
    mb::ClipSource clip;
    error = data ? mb::parseClip(*data, clip) : data.error();
    return clip;
}

TEST(ClipCatalogue, AScoreLastsItsBeatsAtItsTempo) {
    std::string error;
    // The first bar holds one beat out of three and is accepted as a pickup. A note or rest
    // without a colon lasts one beat, so "Bb4:2 r" fills a bar of three.
    const mb::ClipSource clip = parse(
        R"({"what": "test", "score": {"program": 10, "tempo": 90, "beatsPerBar": 3,
            "notes": "C4:0.5 F#3:0.5 | Bb4:2 r | A0 C8 Cb4 | B#3:3"}})",
        error);
    ASSERT_EQ(error, "");
    const auto& score = std::get<mb::Score>(clip.source);
    EXPECT_EQ(score.program, 10);
    std::vector<int> midi;
    for (const mb::ScoreNote& n : score.notes) midi.push_back(n.midi);
    // A rest is kept as -1, so it still takes up its beats. The octave number belongs to the
    // letter, not to the sounding pitch: Cb4 is one below C4 (59), and B#3 is one above B3, the
    // same key as C4 (60).
    EXPECT_EQ(midi, (std::vector<int>{60, 54, 70, -1, 21, 108, 59, 60}));
    // 1 + 3 + 3 + 3 beats at 90 a minute.
    EXPECT_DOUBLE_EQ(clip.seconds(), 10 * 60.0 / 90);
}

TEST(ClipCatalogue, BadDescriptionsNameWhatIsWrong) {
    struct Case {
        std::string json;
        std::string error;
    };
    // Each text is compared whole, so rewording a message means changing it here too. Some cases
    // fix which check speaks first: an unknown key is reported although the score beside it is
    // empty. A9 would be 12 * 10 + 9 = 129, past MIDI's 127. In the bar case the lone C4 of bar 1
    // draws no complaint, yet it is counted, which makes G4 A4 B4 bar 3. The path
    // "sounds/../../cow.ogg" climbs one folder above the root and gets the same message as an
    // absolute path.
    const Case cases[] = {
        {R"([1])", "expected an object with \"what\" and a \"score\" or a \"recording\""},
        {R"({"score": {"program": 0, "tempo": 90, "notes": "C4"}})", "what: expected a text"},
        {R"({"what": "x"})", "expected either a \"score\" or a \"recording\""},
        {R"({"what": "x", "loudness": 3, "score": {}})", "unknown key \"loudness\""},
        {R"({"what": "x", "score": {"program": 128, "tempo": 90, "notes": "C4"}})",
         "score: program: expected a number from 0 to 127"},
        {R"({"what": "x", "score": {"program": 1.5, "tempo": 90, "notes": "C4"}})",
         "score: program: expected a whole number from 0 to 127"},
        {R"({"what": "x", "score": {"program": 0, "tempo": 0, "notes": "C4"}})",
         "score: tempo: expected a number from 20 to 400"},
        {R"({"what": "x", "score": {"program": 0, "tempo": 90, "notes": " | "}})",
         "score: notes: no notes"},
        {R"({"what": "x", "score": {"program": 0, "tempo": 90, "notes": "C4 H4"}})",
         "score: notes: \"H4\" is not a note (a pitch such as C4, F#3 or Bb4, or r)"},
        {R"({"what": "x", "score": {"program": 0, "tempo": 90, "notes": "A9 C4"}})",
         "score: notes: \"A9\" is not a note (a pitch such as C4, F#3 or Bb4, or r)"},
        {R"({"what": "x", "score": {"program": 0, "tempo": 90, "notes": "C4:0"}})",
         "score: notes: \"C4:0\": the beats must be a number above 0 and up to 64"},
        {R"({"what": "x", "score": {"program": 0, "tempo": 90, "notes": "C4:nan"}})",
         "score: notes: \"C4:nan\": the beats must be a number above 0 and up to 64"},
        {R"({"what": "x", "score": {"program": 0, "tempo": 90, "beatsPerBar": 4,
             "notes": "C4 | C4 D4 E4 F4 | G4 A4 B4 | C5"}})",
         "score: notes: bar 3 holds 3 beats, not 4"},
        {R"({"what": "x", "recording": {"package": "p", "file": "/usr/share/sounds/cow.ogg",
             "licence": "GPL-2", "seconds": 1}})",
         "recording: file: expected a path below the recordings root, such as "
         "animals/birds/owl.ogg"},
        {R"({"what": "x", "recording": {"package": "p", "file": "sounds/../../cow.ogg",
             "licence": "GPL-2", "seconds": 1}})",
         "recording: file: expected a path below the recordings root, such as "
         "animals/birds/owl.ogg"},
        {R"({"what": "x", "recording": {"package": "p", "file": "cow.ogg", "seconds": 1}})",
         "recording: licence: expected a text"},
        {R"({"what": "x", "recording": {"package": "p", "file": "cow.ogg", "licence": "GPL-2",
             "seconds": 0}})",
         "recording: seconds: expected a number from 0.001 to 3600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // The returned clip is ignored: after a failure only the message matters.
        parse(c.json, error);
        EXPECT_EQ(error, c.error);
    }
}

TEST(ClipCatalogue, AFolderGivesOneClipPerFileAndNamesTheFirstBadFile) {
    TempFolder folder;
    folder.write("tick.json",
                 R"({"what": "a tick", "score": {"program": 115, "tempo": 120, "notes": "C5"}})");
    // Read as a clip, this text would fail the whole load, so the success below shows that the
    // file is passed over.
    folder.write("notes.txt", "not a clip");
    const auto clips = mb::loadClipCatalogue(folder.path());
    ASSERT_TRUE(clips) << clips.error();
    ASSERT_EQ(clips->size(), 1u);
    // The key is the file's name without its extension. One beat at 120 a minute lasts 60 / 120 =
    // 0.5 s.
    EXPECT_DOUBLE_EQ(clips->at("tick").seconds(), 0.5);

    const auto none = mb::loadClipCatalogue(folder.path() / "none");
    EXPECT_TRUE(none && none->empty()) << "no folder, no clips";
    // Written only now, because one bad file makes the whole load fail, even with the good
    // tick.json still beside it.
    const auto bad = folder.write("boom.json", R"({"what": "a boom"})");
    const auto broken = mb::loadClipCatalogue(folder.path());
    EXPECT_FALSE(broken);
    EXPECT_EQ(broken.error(), bad.string() + ": expected either a \"score\" or a \"recording\"");
}

// A recording's file is found below the root the catalogue is given, Debian's unless another is
// named; a score has no file to find.
TEST(ClipCatalogue, ARecordingIsLookedForBelowTheRecordingsRoot) {
    TempFolder folder;
    // No cow.ogg is put in place by the test: loading works out the path without needing the file.
    folder.write("moo.json", R"({"what": "a cow", "recording": {"package": "cows",
        "file": "farm/./cow.ogg", "licence": "GPL-2", "seconds": 1.5}})");
    const auto mine = mb::loadClipCatalogue(folder.path(), "/opt/sounds");
    ASSERT_TRUE(mine) << mine.error();
    // The "." of the description has to be gone from the joined path.
    EXPECT_EQ(std::get<mb::Recording>(mine->at("moo").source).file, "/opt/sounds/farm/cow.ogg");
    const auto debian = mb::loadClipCatalogue(folder.path());
    ASSERT_TRUE(debian) << debian.error();
    EXPECT_EQ(std::get<mb::Recording>(debian->at("moo").source).file,
              std::filesystem::path(mb::systemdata::kRecordingsRoot) / "farm/cow.ogg");
}

// The length kept for a recording is what its clip keeps of the file the package installs (from
// its onset, at most its longest length), and the package's copyright file names the licence
// kept beside it.
TEST(ClipCatalogue, EveryRecordingMatchesItsFileAndItsPackageLicence) {
    const auto loaded = mb::loadClipCatalogue(kClips);
    ASSERT_TRUE(loaded) << loaded.error();
    const mb::ClipSources& clips = *loaded;
    int recordings = 0;
    for (const auto& [name, clip] : clips) {
        const auto* rec = std::get_if<mb::Recording>(&clip.source);
        if (!rec) continue;
        SCOPED_TRACE(name);
        ++recordings;
        // libsndfile wants the info zeroed before a file is opened for reading.
        SF_INFO info{};
        SNDFILE* file = sf_open(rec->file.c_str(), SFM_READ, &info);
        // With no handle to ask, sf_strerror(nullptr) tells why the last open failed. ASSERT ends
        // the test here, so recordings after a missing file go unchecked in that run.
        ASSERT_NE(file, nullptr) << rec->file << ": " << sf_strerror(nullptr)
                                 << " (tools/setup installs " << rec->package << ")";
        // Closed before the next ASSERT, which could leave the function early. The info was filled
        // in by the open and stays usable.
        sf_close(file);
        mb::ClipAudio audio;
        ASSERT_EQ(mb::decodeRecording(rec->file, audio), "");
        // Seconds are compared, not frames, since the file may have a sample rate other than the
        // mixing one. This has to come before the trimming, while the audio still has the file's
        // full length.
        EXPECT_NEAR(static_cast<double>(audio.frames()) / mb::kSampleRate,
                    static_cast<double>(info.frames) / info.samplerate, 0.0005);
        // Trimming comes before capping, so the longest length counts from the onset. The other
        // way round, 0.6 s of quiet under a cap of 1 s would leave only about 0.4 s of sound.
        mb::trimLeadIn(audio);
        if (rec->maxSeconds > 0)
            mb::capLength(audio, static_cast<std::size_t>(mb::framesIn(rec->maxSeconds)));
        // A mismatch here means that the seconds in the description no longer fit the file, the
        // trimming or the cap.
        EXPECT_NEAR(rec->seconds, static_cast<double>(audio.frames()) / mb::kSampleRate, 0.0005);

        const std::string copyright = readText("/usr/share/doc/" + rec->package + "/copyright");
        EXPECT_NE(copyright.find("License: " + rec->licence), std::string::npos)
            << rec->package << " does not say it is " << rec->licence;
    }
    // The checks above run only for recordings, so without this line a catalogue holding none
    // would pass.
    EXPECT_GT(recordings, 0);
}

TEST(ClipCatalogue, ThePiecesAndLullabiesLastAsTheirScoresSay) {
    const auto loaded = mb::loadClipCatalogue(kClips);
    ASSERT_TRUE(loaded) << loaded.error();
    const mb::ClipSources& clips = *loaded;
    // Bars times beats per bar (plus any pickup), at the tempo of each piece.
    const std::pair<const char*, double> cases[] = {
        {"piano_ode_to_joy", 16 * 4 * 60.0 / 120},
        {"piano_frere_jacques", 8 * 4 * 60.0 / 120},
        {"piano_mary_had_a_little_lamb", 8 * 4 * 60.0 / 120},
        {"lullaby_brahms", (1 + 16 * 3) * 60.0 / 80},
        {"lullaby_twinkle", 12 * 4 * 60.0 / 90},
        {"lullaby_au_clair_de_la_lune", 16 * 4 * 60.0 / 90},
    };
    for (const auto& [name, seconds] : cases) {
        // Checked first because at() throws on a name that is missing, which would hide which
        // piece was gone.
        ASSERT_TRUE(clips.count(name)) << name;
        // The tolerance leaves room only for floating-point rounding. For the Brahms, (1 + 48)
        // beats at 80 a minute make 36.75 s.
        EXPECT_NEAR(clips.at(name).seconds(), seconds, 1e-9) << name;
    }
}

}  // namespace
