#include <cstdint>
#include <cstdlib>

#include "host/save/NrbfCodec.h"

// Reads arbitrary bytes as a save file. Whatever the reader accepts must survive being written
// back and read again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const mb::NrbfReadResult first = mb::readDateTimeRecord(bytes, "PlayerData", "savedData");
    if (first.status == mb::NrbfReadResult::Status::Malformed && first.error.empty()) std::abort();
    if (first.status != mb::NrbfReadResult::Status::Ok) return 0;

    const std::vector<std::uint8_t> written = mb::writeDateTimeRecord(first.record);
    const mb::NrbfReadResult second = mb::readDateTimeRecord(written, "PlayerData", "savedData");
    if (second.status != mb::NrbfReadResult::Status::Ok || !(second.record == first.record)) {
        std::abort();
    }
    return 0;
}
