#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/device/BuildConfig.h"

namespace mb {

// Either a valid configuration, or one message naming where the problem is (the file or the
// environment variable), the field and what is wrong. No message ever holds the SDK key, nor any
// other value read, in case the key was put into the wrong field.
struct BuildConfigResult {
    std::optional<BuildConfig> config;
    std::string error;
};

// Looks up an environment variable; nullptr when it is not set.
using GetEnv = std::function<const char*(const char*)>;

// Reads the JSON object in `file` (the fields of BuildConfig, all strings), lets these
// environment variables replace single fields when set and not empty:
//   MUSICBOX_AD_SDK_KEY, MUSICBOX_BANNER_AD_UNIT, MUSICBOX_INTERSTITIAL_AD_UNIT,
//   MUSICBOX_STORE_BASE_ADDRESS, MUSICBOX_PACKAGE_ID
// and checks every field. A field may be left out of the file when its variable is set.
BuildConfigResult loadBuildConfig(const std::filesystem::path& file, const GetEnv& getenv);

// The same with the process environment.
BuildConfigResult loadBuildConfig(const std::filesystem::path& file);

}  // namespace mb
