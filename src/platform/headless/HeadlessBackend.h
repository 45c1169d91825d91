#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/Backend.h"

namespace mb {

struct HeadlessOptions {
    std::filesystem::path renderAudio;  // "": no sound is mixed
};

// The headless backend: the virtual clock at the engine's fixed step, input from a script,
// nothing drawn; the run's sound can be mixed into a WAV file, sample for sample the same for
// the same script, seed and assets.
class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(HeadlessOptions options, std::ostream& errors)
        : options_(std::move(options)), errors_(errors) {}

    bool needsScript() const override { return true; }
    std::unique_ptr<UrlOpener> urlOpener(const std::string& storeBaseAddress,
                                         Log& diagnostics) const override;
    int run(RunRequest& request) override;

private:
    HeadlessOptions options_;
    std::ostream& errors_;
};

}  // namespace mb
