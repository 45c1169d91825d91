#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "BenchSetUp.h"
#include "host/audio/ClipBank.h"
#include "host/audio/ClipTrim.h"
#include "host/audio/LoudnessMeter.h"
#include "host/audio/RecordingDecoder.h"
#include "host/audio/ScoreRenderer.h"

// The measures of every clip as it was made before it was levelled by loudness (its loudest
// sample at kClipPeak, the whole recording) and as the app makes it now: its integrated loudness
// (EBU R128, LUFS) and its lead-in, the milliseconds from its start until it first comes within
// 20 dB of its loudest sample. One entry per clip, its figures as counters; run with
// --benchmark_filter=ClipLoudness.
namespace {

// Milliseconds from the start of a sound until a sample within 20 dB of its loudest.
double leadInMs(const mb::ClipAudio& audio) {
    const auto samples = audio.view();
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0) return 0;
    std::size_t i = 0;
    while (i < samples.size() && std::fabs(samples[i]) < loudest * 0.1f) ++i;
    return static_cast<double>(i / mb::kOutputChannels) * 1000 / mb::kSampleRate;
}

double lufs(const mb::ClipAudio& audio) {
    return mb::loudnessOf(audio.data(), audio.frames());
}

// A clip as it was made before: the whole file or score, its loudest sample at kClipPeak.
mb::ClipAudio madeBefore(const mb::ClipSource& clip, const mb::ScoreRenderer& renderer) {
    mb::ClipAudio audio;
    std::size_t frames = 0;
    if (const auto* score = std::get_if<mb::Score>(&clip.source)) {
        (void)renderer.render(*score, audio);
        frames = static_cast<std::size_t>(mb::framesIn(score->seconds()));
    } else {
        (void)mb::decodeRecording(std::get<mb::Recording>(clip.source).file, audio);
        frames = audio.frames();
    }
    mb::fitToFrames(audio, frames);
    mb::normalisePeak(audio, mb::kClipPeak);
    mb::fadeEdges(audio);
    return audio;
}

// The seconds a recording keeps once its lead-in is cut and its length capped: what its
// description says.
double keptSeconds(const mb::Recording& recording) {
    mb::ClipAudio audio;
    if (!mb::decodeRecording(recording.file, audio).empty()) return 0;
    mb::trimLeadIn(audio);
    if (recording.maxSeconds > 0)
        mb::capLength(audio, static_cast<std::size_t>(mb::framesIn(recording.maxSeconds)));
    return static_cast<double>(audio.frames()) / mb::kSampleRate;
}

struct Clips {
    mb::ClipSources sources = bench::clipCatalogue();
    mb::ClipBank now;
    Clips() {
        mb::ClipBankOptions options;
        options.loudness = mb::kClipLoudness;
        now = mb::ClipBank::load(sources, options, [](const std::string&) {});
    }
};

const Clips& clips() {
    static const Clips made;
    return made;
}

void measureClip(benchmark::State& state, const std::string& name) {
    const mb::ClipSource& clip = clips().sources.at(name);
    const mb::ScoreRenderer renderer(mb::findSoundfont());
    const mb::ClipAudio before = madeBefore(clip, renderer);
    const mb::ClipAudio* now = clips().now.find(name);
    for (auto _ : state) benchmark::DoNotOptimize(now ? lufs(*now) : 0.0);
    state.counters["lufs_before"] = lufs(before);
    state.counters["lufs_after"] = now ? lufs(*now) : 0;
    state.counters["leadin_ms_before"] = leadInMs(before);
    state.counters["leadin_ms_after"] = now ? leadInMs(*now) : 0;
    state.counters["s_before"] = static_cast<double>(before.frames()) / mb::kSampleRate;
    state.counters["s_after"] = clip.seconds();
    if (const auto* recording = std::get_if<mb::Recording>(&clip.source))
        state.counters["s_kept"] = keptSeconds(*recording);
}

// The lullabies against every other score of play: the mean loudness of each, and the difference.
void BM_ClipLoudnessLullabiesAgainstPlay(benchmark::State& state) {
    double lullabies = 0, play = 0;
    int nLullabies = 0, nPlay = 0;
    for (auto _ : state) {
        lullabies = play = 0;
        nLullabies = nPlay = 0;
        for (const auto& [name, clip] : clips().sources) {
            const mb::ClipAudio* audio = clips().now.find(name);
            if (!audio || name == "test_tone") continue;
            const double l = lufs(*audio);
            if (name.rfind("lullaby_", 0) == 0) {
                lullabies += l;
                ++nLullabies;
            } else if (name.rfind("piano_", 0) == 0) {
                play += l;
                ++nPlay;
            }
        }
    }
    state.counters["lullabies_lufs"] = nLullabies ? lullabies / nLullabies : 0;
    state.counters["pieces_lufs"] = nPlay ? play / nPlay : 0;
    state.counters["difference_lu"] =
        nLullabies && nPlay ? lullabies / nLullabies - play / nPlay : 0;
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& [name, clip] : bench::clipCatalogue())
        benchmark::RegisterBenchmark(("BM_ClipLoudness/" + name).c_str(), measureClip, name)
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ClipLoudnessLullabiesAgainstPlay",
                                 BM_ClipLoudnessLullabiesAgainstPlay)
        ->Iterations(1);
    return true;
}();

}  // namespace
