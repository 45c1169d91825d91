#pragma once

#include <functional>
#include <string>

namespace mb {

// The device's advertising identifier, as the game sees it. The answer to a request is delivered
// later, from pump(), never from inside request().
class AdvertisingIdService {
public:
    // On success error is empty; otherwise it tells what went wrong, and id may still be usable.
    using Done =
        std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;

    virtual ~AdvertisingIdService() = default;
    virtual void request(Done done) = 0;
    // Called by the host once per frame boundary with the run's real time in seconds.
    virtual void pump(double realSeconds) = 0;
};

}  // namespace mb
