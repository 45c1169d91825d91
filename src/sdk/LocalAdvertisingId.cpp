/*
 * Keeps one random UUID in a file under the data folder and hands it to callers through queued
 * callbacks. The first request() reads the id, or makes and saves a new one when the file is
 * absent or invalid; the id then stays in memory, so the disk is consulted once per object.
 * Callbacks run only from pump(), which also passes on the error text left by a failed save.
 */
#include "sdk/LocalAdvertisingId.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

namespace mb {

namespace {

constexpr std::size_t kUuidLength = 36;

// Counts positions in the finished text, dashes included (8-4-4-4-12 digits), so checking and
// building share it.
bool isDash(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// The file's text without the line end and spaces around it; at most a little more than a UUID,
// so that a large file is not read in whole just to be rejected.
std::optional<std::string> readId(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(kUuidLength + 8, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer leaves NULs at the end, which would make isUuid() fail on
    // length.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && space(text.back())) text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    return text;
}

}  // namespace

LocalAdvertisingId::LocalAdvertisingId(std::filesystem::path dataFolder, std::uint64_t seed,
                                       Log& log)
    : file_(std::move(dataFolder) / "advertising_id"), random_(seed), log_(log) {}

void LocalAdvertisingId::request(Done done) {
    if (!id_) loadOrCreate();
    waiting_.push_back(std::move(done));
}

void LocalAdvertisingId::pump(double) {
    // Requests made by a callback wait for the next pump.
    std::vector<Done> due;
    due.swap(waiting_);
    // id_ is set by now, since request() fills it before queueing. A failed save still delivers
    // the id, with error_ saying why it was not stored.
    for (const Done& done : due) done(*id_, true, error_);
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
            // Lower case matches what makeUuid() produces; the file itself keeps its spelling.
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
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = random_();
        // Shifting out the low byte first makes the id independent of the machine's byte order.
        for (int i = 0; i < 8; ++i, bits >>= 8) bytes[half * 8 + i] = bits & 0xff;
    }
    bytes[6] = (bytes[6] & 0x0f) | 0x40;  // version 4: random
    bytes[8] = (bytes[8] & 0x3f) | 0x80;  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // The size includes dashes already added: four bytes give 8 digits, the dash makes 9, two
        // more bytes reach 13, the next dash position.
        if (isDash(text.size())) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0f];
    }
    return text;
}

std::string LocalAdvertisingId::save(const std::string& id) {
    const std::filesystem::path folder = file_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create the data folder " + folder.string() + ": " + ec.message();

    // Written beside it and renamed over it, so a cut-off write never leaves half an id.
    std::filesystem::path temporary = file_;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return "cannot write " + temporary.string();
        }
    }
    std::filesystem::rename(temporary, file_, ec);
    if (ec) {
        // A separate code keeps ec holding the rename's failure for the message below.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "cannot write " + file_.string() + ": " + ec.message();
    }
    return "";
}

}  // namespace mb
