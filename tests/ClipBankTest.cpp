#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "TempFolder.h"
#include "host/audio/ClipBank.h"
#include "host/audio/ClipCache.h"
#include "host/audio/ClipWavHeader.h"
#include "host/audio/ScoreRenderer.h"
#include "host/audio/WavFile.h"
#include "host/base/SystemData.h"

namespace {

// parseNotes returns an empty text on success and fills s.notes. The check is an EXPECT because a
// fatal assertion returns without a value, which a function with a result cannot do.
mb::ClipSource score(const std::string& notes, int program = 0, double tempo = 120) {
    mb::Score s;
    s.program = program;
    s.tempo = tempo;
    EXPECT_EQ(mb::parseNotes(notes, 0, s.notes), "");
    return {"a test tune", s};
}

// The seconds are what the description claims and are not measured from the file, so a test can
// make the two disagree.
mb::ClipSource recording(const std::filesystem::path& file, double seconds) {
    return {"a test sound", mb::Recording{"test-package", file, "GPL-2", seconds}};
}

// A mono sine wave file of that rate and length, Ogg Vorbis as the packages ship them.
std::filesystem::path writeSine(const std::filesystem::path& file, int rate, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    EXPECT_NE(out, nullptr) << sf_strerror(nullptr);
    // Rounding keeps a product that falls just under a whole number from losing a sample; 0.25 s
    // at 48000 gives 12000 samples.
    std::vector<float> samples(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 *
                                                        static_cast<double>(i) / rate));
    sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing finishes the Ogg stream, so it has to happen before the path goes to a reader.
    sf_close(out);
    return file;
}

float peak(const mb::ClipAudio& a, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    const auto samples = a.view();
    for (std::size_t i = from * 2; i < std::min(samples.size(), to * 2); ++i)
        p = std::max(p, std::fabs(samples[i]));
    return p;
}

// A clip's samples, wherever they are held.
std::vector<float> sound(const mb::ClipAudio* a) {
    EXPECT_NE(a, nullptr);
    if (!a) return {};
    const auto samples = a->view();
    return {samples.begin(), samples.end()};
}

// The tests unpack this as [bank, messages], so the order of the fields matters.
struct Loaded {
    mb::ClipBank bank;
    std::vector<std::string> messages;
};

// The callback refers to the local vector, so it may be called only until this function returns.
Loaded load(const std::map<std::string, mb::ClipSource>& clips, mb::ClipBankOptions options = {}) {
    std::vector<std::string> messages;
    auto bank =
        mb::ClipBank::load(clips, options, [&](const std::string& m) { messages.push_back(m); });
    return {std::move(bank), messages};
}

// With no --soundfont, the melodies use the soundfont the system chose for FluidSynth (its compiled
// default, which Debian's alternatives point at one installed), then Debian's own, each once.
TEST(ClipBank, TheSoundfontIsFluidSynthsDefaultThenDebians) {
    // First, so that FluidSynth is set up as the app sets it up (its file driver alone).
    const std::vector<std::filesystem::path> candidates = mb::soundfontCandidates();
    fluid_settings_t* settings = new_fluid_settings();
    ASSERT_NE(settings, nullptr);
    char* fluidDefault = nullptr;
    ASSERT_EQ(fluid_settings_getstr_default(settings, "synth.default-soundfont", &fluidDefault),
              FLUID_OK);
    ASSERT_NE(fluidDefault, nullptr);
    std::vector<std::filesystem::path> expected{fluidDefault};
    delete_fluid_settings(settings);
    for (const std::string_view debian : mb::systemdata::kSoundfonts)
        if (expected.front() != debian) expected.emplace_back(debian);
    EXPECT_EQ(candidates, expected);
}

TEST(ClipBank, AScoreSoundsForExactlyItsBeatsLevelledAndFaded) {
    ASSERT_FALSE(mb::findSoundfont().empty()) << "tools/setup installs timgm6mb-soundfont";
    const auto [bank, messages] = load({{"tune", score("C4 E4 G4 r")}});
    EXPECT_TRUE(messages.empty()) << messages.front();
    const mb::ClipAudio* tune = bank.find("tune");
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->frames(), 2u * mb::kSampleRate) << "four beats at 120 a minute";
    EXPECT_NEAR(peak(*tune), mb::kClipPeak, 1e-6);
    EXPECT_EQ(tune->view().front(), 0);
    EXPECT_EQ(tune->view().back(), 0);
    for (int beat = 0; beat < 3; ++beat)
        EXPECT_GT(peak(*tune, beat * 24000 + 2400, (beat + 1) * 24000), 0.1f) << "note " << beat;
    EXPECT_EQ(bank.stats().rendered, 1);
}

// Many scores rendered on four threads at once, as a first start does: FluidSynth's set-up and
// tear-down used to crash now and then when two threads did them together.
TEST(ClipBank, ManyScoresRenderSideBySideAndComeOutAlike) {
    std::map<std::string, mb::ClipSource> clips;
    for (int i = 0; i < 48; ++i) clips.emplace("tune" + std::to_string(i), score("C5:0.25"));
    mb::ClipBankOptions options;
    options.threads = 4;
    const auto [bank, messages] = load(clips, options);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(bank.stats().rendered, 48);
    const mb::ClipAudio* first = bank.find("tune0");
    ASSERT_NE(first, nullptr);
    for (const auto& [name, source] : clips) {
        const mb::ClipAudio* audio = bank.find(name);
        ASSERT_NE(audio, nullptr) << name;
        EXPECT_EQ(sound(audio), sound(first)) << name;
    }
}

TEST(ClipBank, ARecordingIsDecodedToBothSidesAt48kHzAndLastsItsDescribedLength) {
    TempFolder folder;
    const auto file = writeSine(folder.path() / "beep.ogg", 44100, 1.0);
    const auto [bank, messages] = load({{"beep", recording(file, 1.0)}});
    EXPECT_TRUE(messages.empty()) << messages.front();
    const mb::ClipAudio* beep = bank.find("beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->frames(), 48000u);
    EXPECT_NEAR(peak(*beep), mb::kClipPeak, 1e-6);
    const auto samples = beep->view();
    for (std::size_t i = 0; i < beep->frames(); ++i)
        ASSERT_EQ(samples[2 * i], samples[2 * i + 1]) << "frame " << i;
    // 440 Hz survives the change of rate: 440 rising zero crossings in the second.
    int crossings = 0;
    for (std::size_t i = 1; i < beep->frames(); ++i)
        crossings += samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0;
    EXPECT_NEAR(crossings, 440, 1);
}

TEST(ClipBank, TheCacheKeepsEachClipAndGivesBackTheSameSamples) {
    TempFolder folder;
    const auto file = writeSine(folder.path() / "beep.ogg", 22050, 0.5);
    const std::map<std::string, mb::ClipSource> clips = {{"tune", score("C5 D5", 73)},
                                                         {"beep", recording(file, 0.5)}};
    mb::ClipBankOptions options;
    options.cacheDir = folder.path() / "cache";
    const Loaded first = load(clips, options);
    EXPECT_EQ(first.bank.stats().rendered + first.bank.stats().decoded, 2);
    const Loaded second = load(clips, options);
    EXPECT_EQ(second.bank.stats().fromCache, 2);
    for (const char* name : {"tune", "beep"}) {
        EXPECT_EQ(sound(first.bank.find(name)), sound(second.bank.find(name))) << name;
        // Both runs play the kept file, mapped in, rather than a copy of it.
        EXPECT_NE(first.bank.find(name)->mapped, nullptr) << name;
        EXPECT_NE(second.bank.find(name)->mapped, nullptr) << name;
    }
    const std::vector<float> tuneSound = sound(first.bank.find("tune"));

    // Another score is another file; a broken kept file is made again.
    const mb::ClipCache cache(options.cacheDir);
    const auto soundfont = mb::findSoundfont();
    const auto& tune = std::get<mb::Score>(clips.at("tune").source);
    EXPECT_NE(cache.fileFor(tune, soundfont),
              cache.fileFor(std::get<mb::Score>(score("C5 D5", 74).source), soundfont));
    std::ofstream(cache.fileFor(tune, soundfont), std::ios::trunc) << "not a sound";
    const Loaded third = load(clips, options);
    EXPECT_EQ(third.bank.stats().rendered, 1);
    EXPECT_EQ(sound(third.bank.find("tune")), tuneSound);
    // The runs that mapped the file before it was cut short hear silence, and go on.
    EXPECT_EQ(peak(*first.bank.find("tune")), 0.0f);
}

// A kept clip file of the mixing format: its bytes as written.
std::vector<unsigned char> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// The same sound as a WAV file whose samples lie off a float's alignment (a two-byte chunk before
// them), which is read by copy rather than mapped in.
std::vector<unsigned char> unalignedWav(const float* samples, std::size_t count) {
    std::vector<unsigned char> out;
    const auto text = [&](const char* id) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(id[i]));
    };
    const auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto data = static_cast<std::uint32_t>(count * sizeof(float));
    text("RIFF");
    le(4 + 24 + 10 + 8 + data, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(3, 2);  // IEEE float
    le(2, 2);
    le(48000, 4);
    le(48000 * 8, 4);
    le(8, 2);
    le(32, 2);
    text("JUNK");
    le(2, 4);
    le(0, 2);
    text("data");
    le(data, 4);
    const auto* raw = reinterpret_cast<const unsigned char*>(samples);
    out.insert(out.end(), raw, raw + data);
    return out;
}

// One NaN or infinity in a kept file is no sound the cache made: the clip is made again over it,
// whether its file is mapped in or read by copy, and the next start takes the new file.
TEST(ClipBank, AKeptFileHoldingANaNOrAnInfinityIsMadeAgain) {
    TempFolder folder;
    const auto beep = writeSine(folder.path() / "beep.ogg", 48000, 0.05);
    const std::map<std::string, mb::ClipSource> clips = {{"beep", recording(beep, 0.05)}};
    const auto& described = std::get<mb::Recording>(clips.at("beep").source);
    struct Case {
        std::string what;
        float sample;
        bool mapped;
    };
    const Case cases[] = {
        {"a NaN", std::numeric_limits<float>::quiet_NaN(), true},
        {"an infinity", std::numeric_limits<float>::infinity(), true},
        {"minus infinity", -std::numeric_limits<float>::infinity(), true},
        {"a NaN in a file read by copy", std::numeric_limits<float>::quiet_NaN(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mb::ClipBankOptions options;
        options.cacheDir = folder.path() / ("cache" + std::to_string(n++));
        const auto kept = mb::ClipCache(options.cacheDir).fileFor(described);
        std::vector<float> heard;
        {
            const Loaded first = load(clips, options);
            ASSERT_EQ(first.bank.stats().decoded, 1);
            heard = sound(first.bank.find("beep"));
        }
        std::vector<unsigned char> bytes = bytesOf(kept);
        std::string error;
        const auto data = mb::findWavFloatData(bytes, error);
        ASSERT_TRUE(data) << error;
        std::memcpy(&bytes[data->offset + 1001 * sizeof(float)], &c.sample, sizeof(float));
        if (c.mapped)
            writeBytes(kept, bytes);
        else
            writeBytes(kept, unalignedWav(reinterpret_cast<const float*>(&bytes[data->offset]),
                                          2 * data->frames));

        const Loaded again = load(clips, options);
        EXPECT_TRUE(again.messages.empty()) << again.messages.front();
        EXPECT_EQ(again.bank.stats().fromCache, 0);
        EXPECT_EQ(again.bank.stats().decoded, 1) << "made again";
        EXPECT_EQ(sound(again.bank.find("beep")), heard);
        EXPECT_EQ(load(clips, options).bank.stats().fromCache, 1) << "the file made again is kept";
    }
}

// A first start renders each score straight into its cache file rather than into memory; what
// is kept must be what memory would have held, to the bit.
TEST(ClipBank, AScoreRenderedIntoTheCacheIsTheOneRenderedInMemory) {
    TempFolder folder;
    const std::map<std::string, mb::ClipSource> clips = {
        {"long", score("C4 E4 G4 C5 G4 E4 C4 r", 0, 60)},  // 8 s: many pieces and windows
        {"short", score("C5:0.25")},                       // 0.125 s
        {"end-cut", score("C3:2 r:0.01", 48)},             // strings sounding on past the end
    };
    const Loaded inMemory = load(clips);
    mb::ClipBankOptions options;
    options.cacheDir = folder.path() / "cache";
    const Loaded cached = load(clips, options);
    EXPECT_TRUE(cached.messages.empty()) << cached.messages.front();
    EXPECT_EQ(cached.bank.stats().rendered, 3);
    for (const auto& [name, source] : clips) {
        ASSERT_NE(cached.bank.find(name), nullptr) << name;
        EXPECT_NE(cached.bank.find(name)->mapped, nullptr) << name << " plays from its file";
        EXPECT_EQ(sound(cached.bank.find(name)), sound(inMemory.bank.find(name))) << name;
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(options.cacheDir))
        if (e.is_regular_file()) {
            EXPECT_EQ(e.path().extension(), ".wav") << "nothing left aside: " << e.path();
        }

    // A soundfont that cannot be read keeps nothing, and is named once.
    mb::ClipBankOptions broken = options;
    broken.cacheDir = folder.path() / "cache2";
    broken.soundfont = folder.write("broken.sf2", "RIFF nonsense");
    const Loaded none = load(clips, broken);
    EXPECT_EQ(none.messages.size(), 1u);
    EXPECT_EQ(none.bank.find("long"), nullptr);
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(broken.cacheDir, ec))
        EXPECT_FALSE(e.is_regular_file()) << "kept: " << e.path();
}

// Levelling and fading a clip part by part, as a file is levelled a window at a time, gives
// what doing it whole gives, whatever the clip's length and the parts' size.
TEST(ClipAudio, LevellingAndFadingPartByPartIsLikeDoingItWhole) {
    for (const std::size_t frames : {1u, 2u, 5u, 479u, 480u, 1001u}) {
        for (const std::size_t part : {1u, 7u, 240u, 4096u}) {
            SCOPED_TRACE("a clip of " + std::to_string(frames) + " frames in parts of " +
                         std::to_string(part));
            mb::ClipAudio whole;
            for (std::size_t i = 0; i < frames * 2; ++i)
                whole.samples.push_back(std::sin(static_cast<float>(i) * 0.37f) * 0.3f);
            mb::ClipAudio parts = whole;
            mb::normalisePeak(whole, mb::kClipPeak);
            mb::fadeEdges(whole);
            float loudest = 0;
            for (float v : parts.samples) loudest = std::max(loudest, std::fabs(v));
            const float gain = mb::levelGain(loudest, mb::kClipPeak);
            for (std::size_t first = 0; first < frames; first += part) {
                const std::size_t n = std::min(part, frames - first);
                mb::levelAndFadePart({parts.samples.data() + first * 2, n * 2}, first, frames,
                                     gain);
            }
            EXPECT_EQ(parts.samples, whole.samples);
        }
    }
}

TEST(ClipBank, ASoundThatCannotBeMadeIsNamedOnceAndPlaysAsSilence) {
    TempFolder folder;
    const auto garbage = folder.write("broken.ogg", "OggS but not really");
    const auto badFont = folder.write("broken.sf2", "RIFF nonsense");
    const auto good = writeSine(folder.path() / "good.ogg", 48000, 0.25);
    const auto fifo = folder.path() / "fifo.ogg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string what;
        std::map<std::string, mb::ClipSource> clips;
        std::filesystem::path soundfont;
        std::string message;  // the one message, in part
        std::vector<std::string> silent;
    };
    const Case cases[] = {
        {"a missing recording",
         {{"moo", recording(folder.path() / "cow.ogg", 1)}, {"good", recording(good, 0.25)}},
         {},
         "sound clip \"moo\": " + (folder.path() / "cow.ogg").string(),
         {"moo"}},
        {"a broken recording", {{"moo", recording(garbage, 1)}}, {}, garbage.string(), {"moo"}},
        // Read as a sound file, a FIFO would wait for a writer: the start would hang.
        {"a recording that is a FIFO",
         {{"moo", recording(fifo, 1)}, {"good", recording(good, 0.25)}},
         {},
         "sound clip \"moo\": " + fifo.string() + ": not a regular file (test-package installs it)",
         {"moo"}},
        {"no soundfont",
         {{"a", score("C4")}, {"b", score("D4")}, {"good", recording(good, 0.25)}},
         folder.path() / "none.sf2",
         "no General MIDI soundfont at " + (folder.path() / "none.sf2").string(),
         {"a", "b"}},
        {"a broken soundfont",
         {{"a", score("C4")}, {"b", score("D4")}},
         badFont,
         "the soundfont " + badFont.string() + " cannot be read",
         {"a", "b"}},
        {"a recording longer than described",
         {{"good", recording(good, 0.2)}},
         {},
         good.string() + " lasts 0.250 s, its description says 0.200 s",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mb::ClipBankOptions options;
        options.soundfont = c.soundfont;
        const auto [bank, messages] = load(c.clips, options);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        for (const auto& [name, source] : c.clips) {
            const bool silent = std::find(c.silent.begin(), c.silent.end(), name) != c.silent.end();
            EXPECT_EQ(bank.find(name) == nullptr, silent) << name;
            if (!silent) {
                EXPECT_EQ(bank.find(name)->frames(),
                          static_cast<std::size_t>(mb::framesIn(source.seconds())));
            }
        }
    }
}

TEST(ClipBank, WavFilesKeepTheMixExactly) {
    TempFolder folder;
    mb::ClipAudio audio;
    // 1000 floats make 500 stereo frames. Values such as sin(1) / 3 do not fit 16-bit steps, so
    // the exact comparison below would show any rounding to integers.
    for (int i = 0; i < 1000; ++i) audio.samples.push_back(std::sin(static_cast<float>(i)) / 3);
    mb::WavWriter out;
    ASSERT_EQ(out.open(folder.path() / "mix.wav"), "");
    ASSERT_EQ(out.write(audio.samples.data(), audio.frames()), "");
    // The file is closed before it is read back, so that everything written is in it.
    ASSERT_EQ(out.close(), "");
    mb::ClipAudio back;
    ASSERT_EQ(mb::readWav(folder.path() / "mix.wav", back), "");
    EXPECT_EQ(back.samples, audio.samples);
    // The writer can be opened again after close(), and it reports missing parent folders instead
    // of making them.
    EXPECT_NE(out.open(folder.path() / "no" / "such" / "folder.wav"), "");
}

}  // namespace
