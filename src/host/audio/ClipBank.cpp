#include "host/audio/ClipBank.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "host/audio/ClipCache.h"
#include "host/audio/ClipTrim.h"
#include "host/audio/MappedClipFile.h"
#include "host/audio/RecordingDecoder.h"
#include "host/audio/ScoreRenderer.h"

namespace mb {

namespace {

// Silent is what a job starts as, so a score skipped for want of a soundfont is counted without
// any code setting it.
enum class Made { Rendered, FromCache, Decoded, Silent };

struct Job {
    const std::string* name = nullptr;
    const ClipSource* source = nullptr;
    std::shared_ptr<ClipAudio> audio;
    Made made = Made::Silent;
    std::string error;    // why it is silent
    std::string warning;  // it plays, but something is off
    bool soundfontError = false;
    ClipLevelling levelling{kClipPeak, std::nullopt};
};

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

// Cuts or pads to the described length, levels and fades the edges.
void finish(ClipAudio& audio, std::size_t frames, const ClipLevelling& levelling) {
    fitToFrames(audio, frames);
    level(audio, levelling);
    fadeEdges(audio);
}

// Takes the kept sound of `frames` frames from the cache, if it is there.
bool fromCache(Job& job, const std::optional<ClipCache>& cache, const std::filesystem::path& file,
               std::size_t frames) {
    if (!cache) return false;
    // Sounds are stored after finish, so a kept one is used as it is, without levelling or fading
    // it twice.
    auto kept = cache->read(file, frames);
    if (!kept) return false;
    job.audio = std::make_shared<ClipAudio>(std::move(*kept));
    job.made = Made::FromCache;
    return true;
}

// Keeps a made sound in the cache, and plays it from there: the samples made are let go.
void keep(Job& job, std::shared_ptr<ClipAudio> audio, Made made,
          const std::optional<ClipCache>& cache, const std::filesystem::path& file) {
    job.made = made;
    if (cache) {
        if (std::string e = cache->write(file, *audio); !e.empty()) {
            job.warning += (job.warning.empty() ? "" : "; ") + e;
        } else if (std::string unmapped; auto mapped = MappedClipFile::open(file, unmapped)) {
            if (mapped->frames() == audio->frames()) {
                job.audio = std::make_shared<ClipAudio>();
                job.audio->mapped = std::move(mapped);
                return;
            }
        }
    }
    job.audio = std::move(audio);
}

// Renders a score straight into its cache file, so that the whole sound is never in memory: a
// first start makes several long pieces side by side. False when the cache cannot keep it.
bool renderIntoCache(Job& job, const Score& score, const ScoreRenderer& renderer,
                     const ClipCache& cache, const std::filesystem::path& file,
                     std::size_t frames) {
    std::string renderError;
    const std::string error =
        cache.writeMade(file, frames, job.levelling, [&](const ClipCache::PieceSink& keep) {
            std::string keepError;
            std::string e = renderer.render(score, [&](const float* samples, std::size_t n) {
                keepError = keep(samples, n);
                return keepError;
            });
            if (keepError.empty()) renderError = e;
            return e;
        });
    if (!renderError.empty()) {
        job.error = renderError;
        job.soundfontError = true;
        return true;
    }
    std::string unmapped;
    auto mapped = error.empty() ? MappedClipFile::open(file, unmapped) : nullptr;
    if (!mapped || mapped->frames() != frames) {
        job.warning += error.empty() ? unmapped : error;
        return false;
    }
    job.audio = std::make_shared<ClipAudio>();
    job.audio->mapped = std::move(mapped);
    job.made = Made::Rendered;
    return true;
}

void makeScore(Job& job, const Score& score, const ScoreRenderer& renderer,
               const std::optional<ClipCache>& cache) {
    const auto frames = static_cast<std::size_t>(framesIn(score.seconds()));
    const auto file = cache ? cache->fileFor(score, renderer.soundfont(), job.levelling.loudness)
                            : std::filesystem::path();
    if (fromCache(job, cache, file, frames)) return;
    if (cache && renderIntoCache(job, score, renderer, *cache, file, frames)) return;
    auto audio = std::make_shared<ClipAudio>();
    if (std::string e = renderer.render(score, *audio); !e.empty()) {
        job.error = e;
        job.soundfontError = true;
        return;
    }
    finish(*audio, frames, job.levelling);
    keep(job, std::move(audio), Made::Rendered, std::nullopt, file);
}

void makeRecording(Job& job, const Recording& recording, const std::optional<ClipCache>& cache) {
    const auto frames = static_cast<std::size_t>(framesIn(recording.seconds));
    const auto file =
        cache ? cache->fileFor(recording, job.levelling.loudness) : std::filesystem::path();
    if (fromCache(job, cache, file, frames)) return;
    auto audio = std::make_shared<ClipAudio>();
    if (std::string e = decodeRecording(recording.file, *audio); !e.empty()) {
        job.error = e + " (" + recording.package + " installs it)";
        return;
    }
    // What the clip keeps of the file: from its onset, and at most its longest length.
    trimLeadIn(*audio);
    if (recording.maxSeconds > 0)
        capLength(*audio, static_cast<std::size_t>(framesIn(recording.maxSeconds)));
    const double kept = static_cast<double>(audio->frames()) / kSampleRate;
    if (std::fabs(kept - recording.seconds) > kLengthTolerance)
        job.warning = "sound clip \"" + *job.name + "\": " + recording.file.string() + " lasts " +
                      seconds(kept) + ", its description says " + seconds(recording.seconds) +
                      "; it plays for " + seconds(recording.seconds);
    finish(*audio, frames, job.levelling);
    // A recording that disagrees with its description is not kept, so it is reported every run.
    keep(job, std::move(audio), Made::Decoded, job.warning.empty() ? cache : std::nullopt, file);
}

}  // namespace

ClipBank ClipBank::load(const std::map<std::string, ClipSource>& clips,
                        const ClipBankOptions& options, const Report& report) {
    std::vector<Job> jobs;
    bool anyScore = false;
    for (const auto& [name, source] : clips) {
        Job& job = jobs.emplace_back();
        job.name = &name;
        job.source = &source;
        if (options.loudness) job.levelling.loudness = *options.loudness + source.loudness;
        anyScore = anyScore || std::holds_alternative<Score>(source.source);
    }

    const std::filesystem::path soundfont =
        options.soundfont.empty() ? findSoundfont() : options.soundfont;
    std::error_code ec;
    const bool haveSoundfont =
        !soundfont.empty() && std::filesystem::is_regular_file(soundfont, ec);
    if (anyScore && !haveSoundfont) {
        std::string looked;
        if (!options.soundfont.empty())
            looked = options.soundfont.string();
        else
            for (const auto& c : soundfontCandidates())
                looked += (looked.empty() ? "" : ", ") + c.string();
        report("no General MIDI soundfont at " + looked +
               " (tools/setup installs timgm6mb-soundfont): the melodies play as silence");
    }
    const ScoreRenderer renderer(soundfont);
    std::optional<ClipCache> cache;
    if (!options.cacheDir.empty()) cache.emplace(options.cacheDir);
    // What runs stopped half-way left aside, before any of this run's own making.
    if (cache) cache->removeStaleParts();

    // A shared work queue: each thread takes the next job by an atomic counter, so a long score
    // on one thread does not hold the others up.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            Job& job = jobs[i];
            if (const auto* score = std::get_if<Score>(&job.source->source)) {
                if (haveSoundfont) makeScore(job, *score, renderer, cache);
            } else {
                makeRecording(job, std::get<Recording>(job.source->source), cache);
            }
        }
    };
    unsigned threads = options.threads;
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
    threads =
        std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(jobs.size(), 1)));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();

    // Messages in the catalogue's order, the soundfont's trouble once.
    ClipBank bank;
    bool soundfontReported = false;
    for (Job& job : jobs) {
        if (!job.warning.empty()) report(job.warning);
        if (job.soundfontError && !soundfontReported) {
            report(job.error + ": the melodies play as silence");
            soundfontReported = true;
        } else if (!job.error.empty() && !job.soundfontError) {
            report("sound clip \"" + *job.name + "\": " + job.error + "; it plays as silence");
        }
        switch (job.made) {
            case Made::Rendered:
                ++bank.stats_.rendered;
                break;
            case Made::FromCache:
                ++bank.stats_.fromCache;
                break;
            case Made::Decoded:
                ++bank.stats_.decoded;
                break;
            case Made::Silent:
                ++bank.stats_.silent;
                break;
        }
        if (job.audio) bank.clips_[*job.name] = std::move(job.audio);
    }
#if defined(__GLIBC__)
    // Making sounds leaves the heaps of the threads that made them full of freed pieces, the
    // synthesizers' tables above all; they go back to the system rather than stay with the app.
    if (bank.stats_.rendered + bank.stats_.decoded > 0) malloc_trim(0);
#endif
    return bank;
}

void ClipBank::letGoOfPages() const {
    for (const auto& [name, audio] : clips_)
        if (audio->mapped) audio->mapped->letGoOfPages();
}

// The bank keeps ownership: the pointer is good only while the bank lives.
const ClipAudio* ClipBank::find(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

}  // namespace mb
