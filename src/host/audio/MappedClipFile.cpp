#include "host/audio/MappedClipFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "host/audio/ClipAudio.h"

namespace mb {

namespace {

constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xfffe;
constexpr std::size_t kFrameBytes = kOutputChannels * sizeof(float);

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool isId(const unsigned char* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// The format chunk's body: float samples, two channels, 48 kHz, 32 bits.
bool isMixingFormat(std::span<const unsigned char> fmt) {
    if (fmt.size() < 16) return false;
    std::uint16_t tag = le16(&fmt[0]);
    // The extensible form names its real format in the first two bytes of its sub-format.
    if (tag == kFormatExtensible && fmt.size() >= 26) tag = le16(&fmt[24]);
    return tag == kFormatFloat && le16(&fmt[2]) == kOutputChannels &&
           le32(&fmt[4]) == static_cast<std::uint32_t>(kSampleRate) &&
           le16(&fmt[12]) == kFrameBytes && le16(&fmt[14]) == 32;
}

// A file cut short by someone else while it is mapped would end the app at the first read past
// its new end (SIGBUS). The mapped clips are known here, and such a read finds silence instead:
// the missing page is replaced by a page of zeros and the read goes on.
struct Mapping {
    std::atomic<std::uintptr_t> base{0};
    std::atomic<std::size_t> length{0};
};
std::array<Mapping, 256> mappings;
std::mutex mappingsLock;  // taken by the threads that add and remove, never by the handler
struct sigaction previousAction {};

bool inMapping(std::uintptr_t address) {
    for (const Mapping& m : mappings) {
        const std::uintptr_t base = m.base.load(std::memory_order_acquire);
        if (base != 0 && address >= base &&
            address - base < m.length.load(std::memory_order_acquire))
            return true;
    }
    return false;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (inMapping(address)) {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        void* at = reinterpret_cast<void*>(address & ~(page - 1));
        if (::mmap(at, page, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
            MAP_FAILED)
            return;
    }
    // Not ours: whoever handled it before does, or the default ends the app as it would have.
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN &&
               previousAction.sa_handler) {
        previousAction.sa_handler(signal);
    } else {
        ::signal(signal, SIG_DFL);
    }
}

// Notes a mapping; false when every place is taken.
bool remember(void* base, std::size_t length) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
    const std::lock_guard lock(mappingsLock);
    for (Mapping& m : mappings) {
        if (m.base.load(std::memory_order_relaxed) != 0) continue;
        m.length.store(length, std::memory_order_release);
        m.base.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_release);
        return true;
    }
    return false;
}

void forget(void* base) {
    const std::lock_guard lock(mappingsLock);
    for (Mapping& m : mappings)
        if (m.base.load(std::memory_order_relaxed) == reinterpret_cast<std::uintptr_t>(base))
            m.base.store(0, std::memory_order_release);
}

// A whole regular file mapped, shared with the file, or nullptr with what is wrong.
void* mapWholeFile(const std::filesystem::path& file, bool writable, std::size_t& length,
                   std::string& what) {
    const int fd = ::open(file.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        what = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        what = "not a regular file";
        return nullptr;
    }
    length = static_cast<std::size_t>(st.st_size);
    void* base =
        ::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) {
        what = std::string("cannot map: ") + std::strerror(errno);
        return nullptr;
    }
    return base;
}

}  // namespace

std::optional<WavFloatData> findWavFloatData(std::span<const unsigned char> file,
                                             std::string& error) {
    if (file.size() < 12 || !isId(&file[0], "RIFF") || !isId(&file[8], "WAVE")) {
        error = "not a WAV file";
        return std::nullopt;
    }
    bool formatSeen = false;
    std::size_t at = 12;
    while (file.size() - at >= 8) {
        const unsigned char* chunk = &file[at];
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t room = file.size() - body;
        if (isId(chunk, "fmt ")) {
            if (size > room || !isMixingFormat(file.subspan(body, size))) {
                error = "not 48 kHz stereo 32-bit float";
                return std::nullopt;
            }
            formatSeen = true;
        } else if (isId(chunk, "data")) {
            if (!formatSeen) break;
            if (size > room || size % kFrameBytes != 0) {
                error = "cut short";
                return std::nullopt;
            }
            if (body % alignof(float) != 0) {
                error = "samples off their alignment";
                return std::nullopt;
            }
            return WavFloatData{body, size / kFrameBytes};
        }
        // Chunks are padded to an even length.
        const std::size_t next = size + (size & 1);
        if (next > room) break;
        at = body + next;
    }
    error = formatSeen ? "no samples" : "no format";
    return std::nullopt;
}

std::string levelClipFileInPlace(const std::filesystem::path& file, float gain) {
    const auto fail = [&](const std::string& what) { return file.string() + ": " + what; };
    if constexpr (std::endian::native != std::endian::little) return fail("not levelled here");
    std::size_t length = 0;
    std::string what;
    void* base = mapWholeFile(file, true, length, what);
    if (!base) return fail(what);
    auto* bytes = static_cast<unsigned char*>(base);
    const auto data = findWavFloatData({bytes, length}, what);
    if (data) {
        // A window's changes stay in the system's file cache when its pages are let go.
        constexpr std::size_t kWindowFrames = 32768;
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        auto* samples = reinterpret_cast<float*>(bytes + data->offset);
        for (std::size_t first = 0; first < data->frames; first += kWindowFrames) {
            const std::size_t n = std::min(kWindowFrames, data->frames - first);
            float* window = samples + first * kOutputChannels;
            levelAndFadePart({window, n * kOutputChannels}, first, data->frames, gain);
            const auto from = reinterpret_cast<std::uintptr_t>(window) & ~(page - 1);
            const auto to = reinterpret_cast<std::uintptr_t>(window + n * kOutputChannels);
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        }
    }
    ::munmap(base, length);
    return data ? std::string() : fail(what);
}

std::shared_ptr<const MappedClipFile> MappedClipFile::open(const std::filesystem::path& file,
                                                           std::string& error) {
    const auto fail = [&](const std::string& what) {
        error = file.string() + ": " + what;
        return nullptr;
    };
    // Samples are read as they lie in the file, which is little-endian.
    if constexpr (std::endian::native != std::endian::little) return fail("not mapped here");
    std::size_t length = 0;
    std::string what;
    void* base = mapWholeFile(file, false, length, what);
    if (!base) return fail(what);
    if (!remember(base, length)) {
        ::munmap(base, length);
        return fail("too many files mapped");
    }
    const auto data = findWavFloatData({static_cast<const unsigned char*>(base), length}, what);
    if (!data) {
        forget(base);
        ::munmap(base, length);
        return fail(what);
    }
    ::madvise(base, length, MADV_SEQUENTIAL);
    const auto* samples =
        reinterpret_cast<const float*>(static_cast<const unsigned char*>(base) + data->offset);
    return std::shared_ptr<const MappedClipFile>(
        new MappedClipFile(base, length, samples, data->frames));
}

MappedClipFile::~MappedClipFile() {
    forget(base_);
    ::munmap(base_, length_);
}

void MappedClipFile::letGoOfPages() const {
    ::madvise(base_, length_, MADV_DONTNEED);
}

}  // namespace mb
