#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/ports/BuildConfig.h"

namespace mb {

// Either a valid configuration, or one message naming where the problem is (the file or the
// environment variable), the field and what is wrong. No message ever holds the SDK key, nor any
// other value read, in case the key was put into the wrong field.
struct BuildConfigResult {
    std::optional<BuildConfig> config;
    std::string error;
    // Where the SDK key came from (a file's path or a variable's name), never the key itself.
    std::string keySource;
    // The key is from a file that says it holds sample values (the repository's own).
    bool sampleKey = false;
    // One line for the diagnostics, with a configuration or without: the user's own file is
    // there but cannot be reached or read, so it was left out. "" when there is nothing to say.
    std::string notice;
};

// Looks up an environment variable; nullptr when it is not set.
using GetEnv = std::function<const char*(const char*)>;

// Reads the JSON object in `file` (the fields of BuildConfig, all strings), then the one in
// `localFile` when there is one (the user's own, outside the repository, for a real key), each of
// whose fields replaces the file's; then lets these environment variables replace single fields
// when set and not empty:
//   MUSICBOX_AD_SDK_KEY, MUSICBOX_BANNER_AD_UNIT, MUSICBOX_INTERSTITIAL_AD_UNIT,
//   MUSICBOX_STORE_BASE_ADDRESS, MUSICBOX_PACKAGE_ID
// and checks every field. A field may be left out of the file when a later source sets it. A file
// may carry a "sample" text saying that its values are samples, not for release. A user's file
// that is not there is none; one that is there but cannot be reached or read is none too, and
// said in `notice`.
BuildConfigResult loadBuildConfig(const std::filesystem::path& file, const GetEnv& getenv,
                                  const std::filesystem::path& localFile = {});

// The user's own configuration file: $XDG_CONFIG_HOME/musicbox/config.json, or
// ~/.config/musicbox/config.json; empty when neither variable is set.
std::filesystem::path localConfigFile(const GetEnv& getenv);

// The same with the process environment and the user's own file.
BuildConfigResult loadBuildConfig(const std::filesystem::path& file);

}  // namespace mb
