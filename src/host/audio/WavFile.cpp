/*
 * Streams float frames into a WAV file through one libsndfile handle, and reads such a file back
 * whole. The writer goes from open through any number of writes to close; file_ is non-null just
 * between them, and path_ serves the error texts.
 */
#include "host/audio/WavFile.h"

#include <sndfile.h>

namespace mb {

// An error in closing is lost here; call close first to learn of it.
WavWriter::~WavWriter() {
    close();
}

std::string WavWriter::open(const std::filesystem::path& file) {
    close();
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = kOutputChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!file_) return "cannot write \"" + file.string() + "\": " + sf_strerror(nullptr);
    // The peak chunk carries the time of writing: without it the same mix is the same file.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    path_ = file;
    return {};
}

std::string WavWriter::write(const float* samples, std::size_t frames) {
    if (!file_) return "no file is open";
    const auto count = static_cast<sf_count_t>(frames);
    if (sf_writef_float(file_, samples, count) != count)
        return "cannot write \"" + path_.string() + "\": " + sf_strerror(file_);
    return {};
}

std::string WavWriter::close() {
    if (!file_) return {};
    // The handle is gone after sf_close even when that reports an error, hence file_ is cleared
    // before the result is looked at, and a second close does nothing.
    const int e = sf_close(file_);
    file_ = nullptr;
    if (e != 0) return "cannot finish \"" + path_.string() + "\": " + sf_error_number(e);
    return {};
}

std::string readWav(const std::filesystem::path& file, ClipAudio& out) {
    SF_INFO info{};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    if (!in) return file.string() + ": " + sf_strerror(nullptr);
    std::string error;
    if (info.samplerate != kSampleRate || info.channels != kOutputChannels) {
        error = file.string() + ": not 48 kHz stereo";
    } else {
        out.samples.assign(static_cast<std::size_t>(info.frames) * kOutputChannels, 0.0f);
        // Fewer frames than the header promised is an error, though out keeps what was read, with
        // zeros behind it.
        if (sf_readf_float(in, out.samples.data(), info.frames) != info.frames)
            error = file.string() + ": cut short";
    }
    sf_close(in);
    return error;
}

}  // namespace mb
