#include "sdk/device/LocalAdvertisingId.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <span>
#include <system_error>
#include <utility>

namespace mb {

namespace {

constexpr std::size_t kUuidLength = 36;

// Limit ad tracking, always: the app is for children.
constexpr bool kTrackingEnabled = false;

bool isDash(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// The file's text without the line end and spaces around it; at most a little more than a UUID,
// so that a large file is not read in whole just to be rejected.
std::optional<std::string> readId(const std::filesystem::path& file) {
    std::string why;
    const auto bytes = readRegularFile(file, why, kUuidLength + 8);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && space(text.back())) text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    return text;
}

// Fills `bytes` from the system's entropy, which differs on every device and every install.
void randomBytes(std::span<unsigned char> bytes) {
    while (!bytes.empty()) {
#if defined(__EMSCRIPTEN__)
        // In the browser, its crypto.getRandomValues, at most 256 bytes at a time.
        const std::size_t piece = std::min<std::size_t>(bytes.size(), 256);
        const ssize_t n = ::getentropy(bytes.data(), piece) == 0 ? static_cast<ssize_t>(piece) : -1;
#else
        const ssize_t n = ::getrandom(bytes.data(), bytes.size(), 0);
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    if (bytes.empty()) return;
    // Without getrandom (an old kernel), the library's own device source.
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
}

}  // namespace

LocalAdvertisingId::LocalAdvertisingId(std::filesystem::path dataFolder, Log& log)
    : folder_(dataFolder), file_(std::move(dataFolder) / kFileName), log_(log) {}

void LocalAdvertisingId::request(Done done) {
    if (!id_) loadOrCreate();
    waiting_.push_back(std::move(done));
}

void LocalAdvertisingId::pump(double) {
    // Requests made by a callback wait for the next pump.
    std::vector<Done> due;
    due.swap(waiting_);
    for (const Done& done : due) done(*id_, kTrackingEnabled, error_);
}

bool LocalAdvertisingId::isUuid(std::string_view text) {
    if (text.size() != kUuidLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (isDash(i) ? c != '-' : !hex) return false;
    }
    return true;
}

void LocalAdvertisingId::loadOrCreate() {
    std::error_code ec;
    if (std::filesystem::exists(file_, ec)) {
        std::optional<std::string> stored = readId(file_);
        if (stored && isUuid(*stored)) {
            std::transform(stored->begin(), stored->end(), stored->begin(),
                           [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
            id_ = std::move(*stored);
            return;
        }
        log_.write("Advertising id: " + file_.string() +
                   " does not hold a valid id; replacing it with a new one");
    }
    id_ = makeUuid();
    error_ = save(*id_);
}

std::string LocalAdvertisingId::makeUuid() {
    unsigned char bytes[16];
    randomBytes(bytes);
    bytes[6] = (bytes[6] & 0x0f) | 0x40;  // version 4: random
    bytes[8] = (bytes[8] & 0x3f) | 0x80;  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (isDash(text.size())) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0f];
    }
    return text;
}

std::string LocalAdvertisingId::save(const std::string& id) {
    const std::filesystem::path& folder = folder_.root();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create the data folder " + folder.string() + ": " + ec.message();
    // Flushed and renamed over the old file as the save file is, so that neither a kill nor a
    // power cut leaves half an id or none.
    const std::string text = id + "\n";
    std::string error;
    folder_.writeAtomically(
        kFileName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &error);
    return error;
}

}  // namespace mb
