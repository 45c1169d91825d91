#include "host/audio/ClipCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/audio/ClipFileLevelling.h"
#include "host/audio/LoudnessMeter.h"
#include "host/audio/MappedClipFile.h"
#include "host/audio/WavFile.h"
#include "host/base/Fnv1a.h"

namespace mb {

namespace {

// Silence padding a made sound to its length is written this many frames at a time.
constexpr std::size_t kPadFrames = 4096;

// Changes whenever a score or a recording would come out differently.
constexpr const char* kVersion = "clip-sound 1";
// Changes whenever the loudness levelling (the meter, its gates, the lead-in trim) would level a
// clip differently; part of the digest of every clip levelled by loudness.
constexpr const char* kLoudnessVersion = "loudness 1";

// Fills from the right, four bits a digit, so leading zeros stay and names have one length: 255
// gives 00000000000000ff.
std::string hex(std::uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 15];
    return out;
}

// What the name of a file aside holds after the real file's name.
constexpr const char* kPartMark = ".part-";
// A file aside unchanged for this long, and locked by no run, is left over from a run that
// stopped half-way.
constexpr std::time_t kStaleSeconds = 5 * 60;

// Takes the advisory lock (flock) of a file aside, held until the descriptor is closed, and by the
// kernel only as long as the run lives; -1 when it cannot be taken. Read and write, as a lock
// taken over NFS (emulated with fcntl locks) needs.
int lockPart(const std::filesystem::path& part) {
    const int fd = ::open(part.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A file aside is stale when no run holds its lock and it has not changed for kStaleSeconds.
// The lock tells a live writer: the kernel drops the lock of a run that ends, however it ends
// (a kill included), and keeps that of a run stopped for any time (a suspended machine, SIGSTOP),
// whose file an age alone would take from it. The age covers the instant between a writer making
// its file and locking it. A file system without these locks keeps every file aside.
void removeIfStale(const std::filesystem::path& part, std::time_t now) {
    // Without blocking: a FIFO under such a name would wait for a writer.
    const int fd = ::open(part.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        S_ISREG(opened.st_mode) && now - opened.st_mtime >= kStaleSeconds &&
        // Still the file of that name, not one made under it since it was opened.
        ::lstat(part.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
        ::unlink(part.c_str());
    ::close(fd);
}

// A file by its path, size and last change.
void describeFile(std::ostream& key, const std::filesystem::path& file) {
    std::error_code ec;
    key << '|' << file.string() << '|' << std::filesystem::file_size(file, ec);
    const auto time = std::filesystem::last_write_time(file, ec);
    // libc++ counts file times in a 128-bit integer, which streams do not print.
    key << '|' << (ec ? 0 : static_cast<long long>(time.time_since_epoch().count()));
}

void describeLevelling(std::ostream& key, std::optional<double> loudness) {
    if (loudness) key << '|' << kLoudnessVersion << ' ' << *loudness;
}

}  // namespace

std::uint64_t digest(const std::string& text) {
    return fnv1a(text);
}

std::filesystem::path defaultCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "musicbox";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "musicbox";
    // The error-code form: a TMPDIR that names no folder gives the system's own.
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    return (ec ? std::filesystem::path("/tmp") : temporary) / "musicbox-cache";
}

ClipCache::ClipCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path ClipCache::fileFor(const Score& score, const std::filesystem::path& soundfont,
                                         std::optional<double> loudness) const {
    std::ostringstream key;
    key.precision(17);
    key << kVersion << "|score " << kSampleRate;
    describeFile(key, soundfont);
    key << "|program " << score.program << "|tempo " << score.tempo << '|';
    for (const ScoreNote& n : score.notes) key << n.midi << ':' << n.beats << ' ';
    describeLevelling(key, loudness);
    return folder_ / "clips" / (hex(digest(key.str())) + ".wav");
}

std::filesystem::path ClipCache::fileFor(const Recording& recording,
                                         std::optional<double> loudness) const {
    std::ostringstream key;
    key.precision(17);
    key << kVersion << "|recording " << kSampleRate;
    describeFile(key, recording.file);
    key << "|seconds " << recording.seconds;
    if (recording.maxSeconds > 0) key << "|at most " << recording.maxSeconds;
    describeLevelling(key, loudness);
    return folder_ / "clips" / (hex(digest(key.str())) + ".wav");
}

std::optional<ClipAudio> ClipCache::read(const std::filesystem::path& file,
                                         std::size_t frames) const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    ClipAudio audio;
    std::string error;
    if (auto mapped = MappedClipFile::open(file, error))
        audio.mapped = std::move(mapped);
    else if (!readWav(file, audio).empty())
        return std::nullopt;
    if (audio.frames() != frames) return std::nullopt;
    // A NaN or an infinity is no sound the app made to be heard (the mix would play it as
    // silence, or a sound card as a full-scale click): such a file is not ours, and the sound is
    // made again over it.
    if (audio.mapped ? !audio.mapped->allSamplesFinite() : !allFinite(audio.samples))
        return std::nullopt;
    return audio;
}

std::string ClipCache::write(const std::filesystem::path& file, const ClipAudio& audio) const {
    return writeAside(file, [&](WavWriter& out, const std::filesystem::path&) {
        return out.write(audio.data(), audio.frames());
    });
}

std::string ClipCache::writeMade(const std::filesystem::path& file, std::size_t frames,
                                 const ClipLevelling& levelling,
                                 const std::function<std::string(const PieceSink&)>& make) const {
    return writeAside(file, [&](WavWriter& out, const std::filesystem::path& part) {
        std::size_t written = 0;
        float loudest = 0;
        std::optional<LoudnessMeter> meter;
        if (levelling.loudness) meter.emplace();
        const PieceSink sink = [&](const float* samples, std::size_t n) {
            n = std::min(n, frames - written);  // past the clip's length: cut
            for (std::size_t i = 0; i < n * kOutputChannels; ++i)
                loudest = std::max(loudest, std::fabs(samples[i]));
            if (meter) meter->add(samples, n);
            written += n;
            return out.write(samples, n);
        };
        if (std::string e = make(sink); !e.empty()) return e;
        // Short of the clip's length: padded with silence.
        const std::vector<float> silence(kPadFrames * kOutputChannels, 0.0f);
        while (written < frames) {
            const std::size_t n = std::min(frames - written, kPadFrames);
            if (std::string e = out.write(silence.data(), n); !e.empty()) return e;
            if (meter) meter->add(silence.data(), n);
            written += n;
        }
        if (std::string e = out.close(); !e.empty()) return e;
        // Measured with its padding, as the clip is measured whole in memory.
        const float gain = levelGain(levelling, loudest, meter ? meter->loudness() : 0.0);
        return frames == 0 ? std::string() : levelClipFileInPlace(part, gain);
    });
}

void ClipCache::removeStaleParts() const {
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    // Stepping with the error-code form: a folder that cannot be read keeps what is in it.
    for (std::filesystem::directory_iterator it(folder_ / "clips", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().filename().string().find(kPartMark) != std::string::npos)
            removeIfStale(it->path(), now);
}

std::string ClipCache::writeAside(
    const std::filesystem::path& file,
    const std::function<std::string(WavWriter&, const std::filesystem::path&)>& fill) const {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return "cannot make the cache folder " + file.parent_path().string() + ": " + ec.message();
    // Written aside and renamed into place (write-then-rename: rename() replaces a file
    // atomically), so that a run that stops half-way, or another run writing the same score,
    // never leaves half a file under the real name.
    static std::atomic<unsigned> writes{0};
    auto part = file;
    part += kPartMark + std::to_string(::getpid()) + "-" + std::to_string(writes++);
    WavWriter out;
    std::string error = out.open(part);
    // Locked while it is written, so that removeStaleParts in any run leaves it be.
    const int lock = error.empty() ? lockPart(part) : -1;
    if (error.empty()) error = fill(out, part);
    if (const std::string closed = out.close(); error.empty()) error = closed;
    if (error.empty()) std::filesystem::rename(part, file, ec);
    if (error.empty() && ec) error = "cannot keep " + file.string() + ": " + ec.message();
    if (!error.empty()) std::filesystem::remove(part, ec);
    if (lock >= 0) ::close(lock);
    return error;
}

}  // namespace mb
