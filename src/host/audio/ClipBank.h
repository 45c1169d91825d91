#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/audio/ClipAudio.h"
#include "host/core/ClipCatalogue.h"

namespace mb {

struct ClipBankOptions {
    std::filesystem::path soundfont;  // empty: the first of soundfontCandidates() there is
    std::filesystem::path cacheDir;   // empty: nothing is kept between runs
    // 0: as many as the machine has, up to two. Each thread's heap grows to hold a synthesizer's
    // tables, so more threads would cost a first start more memory than the time they save.
    unsigned threads = 0;
    // The loudness (LUFS, EBU R128) every clip is levelled to, each clip's own offset added, as far
    // as kClipPeak allows; unset: each clip's loudest sample at kClipPeak.
    std::optional<double> loudness;
};

// What a load did, for the start-up figures.
struct ClipBankStats {
    int rendered = 0;
    int fromCache = 0;
    int decoded = 0;
    int silent = 0;
};

// The sound of every clip of the catalogue, made once at start, on a few threads: scores rendered
// with the soundfont, recordings decoded, each kept in the cache for the next start. Every clip
// lasts exactly as long as its description says, so that the host and the sound agree on when a
// clip ends; a recording loses the near silence before its onset (ClipTrim.h); each is levelled
// to one loudness (or peak) and fades in and out at its edges. A clip whose sound
// cannot be made is reported, with the file it needed, and plays as silence.
class ClipBank {
public:
    using Report = std::function<void(const std::string&)>;

    static ClipBank load(const std::map<std::string, ClipSource>& clips,
                         const ClipBankOptions& options, const Report& report);

    // The clip's sound; nullptr for an unknown or silent clip.
    const ClipAudio* find(const std::string& name) const;
    const ClipBankStats& stats() const { return stats_; }
    // The clips kept in the cache are played from their files, mapped in: this gives back the
    // pages read so far, so that memory holds only what was heard since the last call. Any
    // thread; the mix may go on reading meanwhile.
    void letGoOfPages() const;
    std::size_t size() const { return clips_.size(); }

private:
    std::map<std::string, std::shared_ptr<const ClipAudio>> clips_;
    ClipBankStats stats_;
};

// Every clip's sound peaks at this level before the mixer's volume cap, at the most.
inline constexpr float kClipPeak = 0.9f;
// The loudness the app levels its clips to, -12 LUFS: about that of the clips when each peaked at
// kClipPeak, so that the app sounds as loud as it did at one cap, while the loud ones (a sheep, a
// cello) come down to the rest. A short, sharp sound (a drum kit, a woodblock) reaches it only as
// far as kClipPeak allows; a lullaby's description sets it 6 LU under.
inline constexpr double kClipLoudness = -12;
// A recording whose file is longer or shorter than its description by more than this is reported.
inline constexpr double kLengthTolerance = 0.005;

}  // namespace mb
