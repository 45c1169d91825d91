#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/DataFolder.h"
#include "host/base/Log.h"
#include "host/ports/AdvertisingIdService.h"

namespace mb {

// An advertising identifier made on the device: a random version-4 UUID (lowercase,
// 8-4-4-4-12) drawn from the system's entropy, never from the run's seed, made on the first
// request of the install and kept durably in the file advertising_id in the data folder. A file
// that does not hold a UUID is replaced, with a line in the log. When the file cannot be written
// the id still serves this run, and every answer carries the error.
//
// Every answer says tracking is off (limit ad tracking): this app is for young children, and no
// ad or analytics service may tie what a child does to the device. The id stays on the device:
// it is kept in the data folder and goes into nothing that is sent.
class LocalAdvertisingId : public AdvertisingIdService {
public:
    static constexpr const char* kFileName = "advertising_id";

    LocalAdvertisingId(std::filesystem::path dataFolder, Log& log);

    void request(Done done) override;
    void pump(double realSeconds) override;

    // 36 characters 8-4-4-4-12 of hexadecimal digits in either case.
    static bool isUuid(std::string_view text);

private:
    void loadOrCreate();
    static std::string makeUuid();
    std::string save(const std::string& id);  // returns what went wrong, or ""

    DataFolder folder_;
    std::filesystem::path file_;
    Log& log_;
    std::optional<std::string> id_;
    std::string error_;
    std::vector<Done> waiting_;
};

}  // namespace mb
