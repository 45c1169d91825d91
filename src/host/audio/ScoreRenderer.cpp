#include "host/audio/ScoreRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

#include "host/base/SystemData.h"

namespace mb {

namespace {

constexpr int kVelocity = 100;

// FluidSynth reports through a global log, set once; its errors are kept for the message of the
// thread that caused them, everything else is dropped.
thread_local std::string lastFluidError;

void keepFluidError(int, const char* message, void*) {
    lastFluidError = message ? message : "";
}

void setUpFluidSynthOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Scores are rendered here, never played through FluidSynth's own drivers. Its settings
        // would otherwise ask every driver about its devices, SDL's among them, on whatever
        // thread renders, while the window opens the sound card with SDL on another.
        const char* drivers[] = {"file", nullptr};
        fluid_audio_driver_register(drivers);
        fluid_set_log_function(FLUID_PANIC, keepFluidError, nullptr);
        fluid_set_log_function(FLUID_ERR, keepFluidError, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

// Clips render on several threads at once. FluidSynth's set-up and tear-down touch state that
// its synths share (its tables, the soundfont's sample cache) and crashed now and then when two
// threads did them together; they take turns, and only the rendering itself runs side by side.
std::mutex& fluidSetUp() {
    static std::mutex m;
    return m;
}

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const {
        const std::lock_guard lock(fluidSetUp());
        delete_fluid_settings(s);
    }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const {
        const std::lock_guard lock(fluidSetUp());
        delete_fluid_synth(s);
    }
};

struct NoteEvent {
    std::size_t frame;
    int key;
    bool on;
};

}  // namespace

std::vector<std::filesystem::path> soundfontCandidates() {
    // FluidSynth's own default is the one the system chose for every program that plays MIDI
    // (Debian's default-GM.sf2 alternative); it stays the same for the whole run.
    static const std::filesystem::path fluidDefault = [] {
        setUpFluidSynthOnce();
        const std::lock_guard lock(fluidSetUp());
        fluid_settings_t* settings = new_fluid_settings();
        std::filesystem::path found;
        char* text = nullptr;
        if (settings &&
            fluid_settings_dupstr(settings, "synth.default-soundfont", &text) == FLUID_OK && text) {
            found = text;
            fluid_free(text);
        }
        if (settings) delete_fluid_settings(settings);
        return found;
    }();
    std::vector<std::filesystem::path> candidates;
    if (!fluidDefault.empty()) candidates.push_back(fluidDefault);
    for (const std::string_view debian : systemdata::kSoundfonts)
        if (fluidDefault != debian) candidates.emplace_back(debian);
    return candidates;
}

std::filesystem::path findSoundfont() {
    std::error_code ec;
    for (const auto& candidate : soundfontCandidates())
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    return {};
}

ScoreRenderer::ScoreRenderer(std::filesystem::path soundfont) : soundfont_(std::move(soundfont)) {}

std::string ScoreRenderer::render(const Score& score, ClipAudio& out) const {
    out.samples.clear();
    out.samples.reserve(static_cast<std::size_t>(framesIn(score.seconds())) * kOutputChannels);
    return render(score, [&out](const float* samples, std::size_t frames) {
        out.samples.insert(out.samples.end(), samples, samples + frames * kOutputChannels);
        return std::string();
    });
}

std::string ScoreRenderer::render(const Score& score, const Sink& sink) const {
    setUpFluidSynthOnce();
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    // Released before the deleters above run, on every return.
    std::unique_lock setUp(fluidSetUp());
    settings.reset(new_fluid_settings());
    if (!settings) return "FluidSynth cannot start";
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
    fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
    // Only the samples of the instrument played are read from the soundfont.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    synth.reset(new_fluid_synth(settings.get()));
    if (!synth) return "FluidSynth cannot start";

    // Checked first: FluidSynth would hand a file that is no SoundFont 2 on to its DLS reader,
    // which complains on standard error.
    if (!fluid_is_soundfont(soundfont_.c_str()))
        return "the soundfont " + soundfont_.string() + " cannot be read: not a SoundFont 2 file";
    lastFluidError.clear();
    if (fluid_synth_sfload(synth.get(), soundfont_.c_str(), 1) == FLUID_FAILED)
        return "the soundfont " + soundfont_.string() + " cannot be read" +
               (lastFluidError.empty() ? "" : ": " + lastFluidError);
    fluid_synth_program_change(synth.get(), 0, score.program);
    setUp.unlock();

    std::vector<NoteEvent> events;
    const double secondsPerBeat = 60.0 / score.tempo;
    double beat = 0;
    for (const ScoreNote& note : score.notes) {
        const auto start = static_cast<std::size_t>(framesIn(beat * secondsPerBeat));
        beat += note.beats;
        const auto end = static_cast<std::size_t>(framesIn(beat * secondsPerBeat));
        if (note.midi < 0) continue;
        events.push_back({start, note.midi, true});
        events.push_back({end, note.midi, false});
    }

    // FluidSynth keeps its own block position, so the sound does not depend on the pieces.
    const auto total = static_cast<std::size_t>(framesIn(score.seconds()));
    std::vector<float> piece(kPieceFrames * kOutputChannels);
    std::size_t done = 0;
    const auto renderTo = [&](std::size_t frame) -> std::string {
        frame = std::min(frame, total);
        while (done < frame) {
            const std::size_t n = std::min(frame - done, kPieceFrames);
            float* at = piece.data();
            fluid_synth_write_float(synth.get(), static_cast<int>(n), at, 0, 2, at, 1, 2);
            if (std::string e = sink(at, n); !e.empty()) return e;
            done += n;
        }
        return {};
    };
    for (const NoteEvent& e : events) {
        if (std::string error = renderTo(e.frame); !error.empty()) return error;
        if (e.on)
            fluid_synth_noteon(synth.get(), 0, e.key, kVelocity);
        else
            fluid_synth_noteoff(synth.get(), 0, e.key);
    }
    return renderTo(total);
}

}  // namespace mb
