#include "host/audio/RecordingDecoder.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace mb {

namespace {

struct FileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// A file descriptor, closed at the end of its scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The longest recording read: a sound effect, not an album.
constexpr sf_count_t kMaxSeconds = 10 * 60;

}  // namespace

std::string decodeRecording(const std::filesystem::path& file, ClipAudio& out) {
    // Opened here without blocking, and read only when it is a regular file: libsndfile would
    // wait on a FIFO for a writer for ever, and read a device without end. Told apart on the
    // file opened (fstat), so that nothing can be put in its place between the look and the read.
    const Descriptor opened{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    // In libsndfile's words, as when it opened the file by name.
    if (opened.fd < 0) return file.string() + ": System error : " + std::strerror(errno) + ".";
    struct stat st {};
    if (::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return file.string() + ": not a regular file";
    ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
    SF_INFO info{};
    std::unique_ptr<SNDFILE, FileCloser> in(sf_open_fd(opened.fd, SFM_READ, &info, SF_FALSE));
    if (!in) return file.string() + ": " + sf_strerror(nullptr);
    if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 384000)
        return file.string() + ": not a sound this app can play (" + std::to_string(info.channels) +
               " channels at " + std::to_string(info.samplerate) + " Hz)";
    if (info.frames > kMaxSeconds * info.samplerate)
        return file.string() + ": longer than ten minutes";

    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> raw(static_cast<std::size_t>(info.frames) * channels);
    const sf_count_t read = sf_readf_float(in.get(), raw.data(), info.frames);
    if (read <= 0 && info.frames > 0)
        return file.string() + ": " +
               (sf_error(in.get()) ? sf_strerror(in.get()) : "no sound in it");
    const auto frames = static_cast<std::size_t>(read);

    // Both sides: a mono file to both, the first two channels of a wider file.
    std::vector<float> stereo(frames * kOutputChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = raw[i * channels];
        stereo[2 * i + 1] = raw[i * channels + (channels > 1 ? 1 : 0)];
    }
    if (info.samplerate == kSampleRate) {
        out.samples = std::move(stereo);
        return {};
    }

    const double ratio = static_cast<double>(kSampleRate) / info.samplerate;
    out.samples.assign(
        (static_cast<std::size_t>(static_cast<double>(frames) * ratio) + 1) * kOutputChannels,
        0.0f);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.input_frames = static_cast<long>(frames);
    data.data_out = out.samples.data();
    data.output_frames = static_cast<long>(out.frames());
    data.src_ratio = ratio;
    if (const int e = src_simple(&data, SRC_SINC_FASTEST, kOutputChannels); e != 0)
        return file.string() + ": " + src_strerror(e);
    out.samples.resize(static_cast<std::size_t>(data.output_frames_gen) * kOutputChannels);
    return {};
}

}  // namespace mb
