#include "launch/BuildConfigLoader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <system_error>

#include "host/base/JsonData.h"

namespace mb {

namespace {

// Checks a value, and may tidy it; returns what is wrong, or "" when it is fine.
using Check = std::string (*)(std::string& value);

struct Field {
    const char* name;
    const char* variable;
    std::string BuildConfig::*member;
    Check check;
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string checkSdkKey(std::string& value) {
    constexpr std::size_t kLength = 86;
    const bool allowed = std::all_of(value.begin(), value.end(), [](char c) {
        return isLetter(c) || isDigit(c) || c == '-' || c == '_';
    });
    if (value.size() == kLength && allowed) return "";
    // Only the length is told: the key itself must stay out of every message.
    const std::string got = value.size() == kLength ? "got a character outside that set"
                                                    : "got " + std::to_string(value.size());
    return "must be 86 characters of letters, digits, '-' or '_' (" + got + ")";
}

std::string checkAdUnit(std::string& value) {
    if (value.size() == 16 && std::all_of(value.begin(), value.end(), isHexDigit)) return "";
    return "must be 16 hexadecimal digits";
}

// Dot-separated labels of letters, digits and '-', none empty or starting or ending with '-'.
bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (char c : label) {
            if (!isLetter(c) && !isDigit(c) && c != '-') return false;
        }
        if (end == host.size()) return true;
        start = end + 1;
    }
}

// https only: the URL openers open nothing else (isStorePage), so a plain http address would
// load and then leave the rating prompt's store page unopened.
std::string checkStoreBaseAddress(std::string& value) {
    const std::string problem =
        "must be an https:// address of a host alone, such as https://play.google.com";
    constexpr std::string_view scheme = "https://";
    std::string_view rest = value;
    if (!rest.starts_with(scheme)) return problem;
    rest.remove_prefix(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (!isHostName(rest)) return problem;
    // Kept without the '/' so that callers can append paths that start with one.
    value = std::string(scheme) + std::string(rest);
    return "";
}

// Java-style: at least two dot-separated parts, each a letter or '_' then letters, digits, '_'.
std::string checkPackageId(std::string& value) {
    const std::string problem =
        "must be a dotted identifier such as com.example.app (each part letters, digits or '_', "
        "not starting with a digit)";
    if (value.find('.') == std::string::npos) return problem;
    bool partStart = true;
    for (char c : value) {
        if (c == '.') {
            if (partStart) return problem;
            partStart = true;
        } else if (isLetter(c) || c == '_' || (isDigit(c) && !partStart)) {
            partStart = false;
        } else {
            return problem;
        }
    }
    return partStart ? problem : "";
}

const std::array<Field, 5> kFields = {{
    {"sdkKey", "MUSICBOX_AD_SDK_KEY", &BuildConfig::sdkKey, checkSdkKey},
    {"bannerAdUnitId", "MUSICBOX_BANNER_AD_UNIT", &BuildConfig::bannerAdUnitId, checkAdUnit},
    {"interstitialAdUnitId", "MUSICBOX_INTERSTITIAL_AD_UNIT", &BuildConfig::interstitialAdUnitId,
     checkAdUnit},
    {"storeBaseAddress", "MUSICBOX_STORE_BASE_ADDRESS", &BuildConfig::storeBaseAddress,
     checkStoreBaseAddress},
    {"packageId", "MUSICBOX_PACKAGE_ID", &BuildConfig::packageId, checkPackageId},
}};

constexpr std::size_t kSdkKeyField = 0;
constexpr std::size_t kInterstitialField = 2;
constexpr const char* kSampleField = "sample";

// Thrown by the parser's callback at the first list or object past the depth limit.
struct TooDeep {};

using Sources = std::array<std::string, kFields.size()>;  // where each field's value came from

// Where the parser stopped, as "line L, column C"; byte is the 1-based offset of that character.
std::string positionOf(const std::string& text, std::size_t byte) {
    const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// Reads the whole of a regular file into `text`; returns what is wrong, or "".
std::string readText(const std::filesystem::path& file, std::string& text) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return "no such file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (!in || in.bad()) return "cannot be read";
    text = buffer.str();
    return "";
}

// Reads the user's own file into `text`; returns what stands in the way, or "". Nothing at its
// place (no such file, or a file where a folder of its path should be) sets `absent` instead:
// the file is optional, and this is what most users have.
std::string readUsersFile(const std::filesystem::path& file, std::string& text, bool& absent) {
    std::error_code ec;
    const std::filesystem::file_status link = std::filesystem::symlink_status(file, ec);
    if (link.type() == std::filesystem::file_type::not_found) {
        absent = true;
        return "";
    }
    // A folder on the way that cannot be entered, links in a loop, a name too long.
    if (ec) return "cannot be reached (" + ec.message() + ")";
    if (std::filesystem::is_symlink(link)) {
        const std::filesystem::file_status target = std::filesystem::status(file, ec);
        if (target.type() == std::filesystem::file_type::not_found) return "a link to nothing";
        if (ec) return "cannot be reached (" + ec.message() + ")";
    }
    return readText(file, text);
}

// Reads the fields the text of the file `where` sets over `config`; returns what is wrong, or "".
// A file holding sample values says so in a "sample" text.
std::string readLayer(const std::string& where, const std::string& text, BuildConfig& config,
                      Sources& source, bool& sample) {
    // The same depth limit as every other JSON file the app reads (kMaxJsonDepth); depth counts
    // the lists and objects around the one that opens.
    const auto limitDepth = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::array_start ||
                           event == nlohmann::json::parse_event_t::object_start;
        if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
        return true;
    };
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text, limitDepth);
    } catch (const TooDeep&) {
        // The project's reader stops at the same place and names it ("... at line L, column C");
        // any other text it gave could quote what it read, which may be the key.
        const std::string tooDeep =
            "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        const Result<Data> again = parseJson(text);
        const bool named = !again && again.error().starts_with(tooDeep + " at ");
        return where + ": " + (named ? again.error() : tooDeep);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes what it read, which may be the key: give the place only.
        return where + ": not valid JSON (" + positionOf(text, e.byte) + ")";
    } catch (const nlohmann::json::exception&) {
        // A number too large for the parser, say; its message could quote the text too.
        return where + ": not valid JSON (a value out of range)";
    }
    if (!doc.is_object()) return where + ": must hold a JSON object";

    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const Field& field = kFields[i];
        const auto found = doc.find(field.name);
        if (found == doc.end()) continue;
        if (!found->is_string()) return where + ": " + field.name + ": must be a string";
        config.*field.member = found->get<std::string>();
        source[i] = where;
    }
    for (const auto& item : doc.items()) {
        if (item.key() == kSampleField) {
            if (!item.value().is_string()) return where + ": sample: must be a string";
            sample = true;
            continue;
        }
        const bool known = std::any_of(kFields.begin(), kFields.end(),
                                       [&](const Field& f) { return item.key() == f.name; });
        // A long name is not repeated: it could be the key, pasted in the wrong place.
        if (!known && item.key().size() > 32) return where + ": a field is not known";
        if (!known) return where + ": " + item.key() + ": not a known field";
    }
    return "";
}

}  // namespace

std::filesystem::path localConfigFile(const GetEnv& getenv) {
    const char* xdg = getenv ? getenv("XDG_CONFIG_HOME") : nullptr;
    if (xdg && *xdg) return std::filesystem::path(xdg) / "musicbox" / "config.json";
    const char* home = getenv ? getenv("HOME") : nullptr;
    if (home && *home) return std::filesystem::path(home) / ".config" / "musicbox" / "config.json";
    return {};
}

BuildConfigResult loadBuildConfig(const std::filesystem::path& file, const GetEnv& getenv,
                                  const std::filesystem::path& localFile) {
    const std::string where = file.string();
    BuildConfig config;
    Sources source;
    std::string notice;
    const auto failure = [&notice](std::string message) {
        return BuildConfigResult{std::nullopt, std::move(message), "", false, notice};
    };
    bool fileIsSample = false;
    std::string text;
    if (std::string problem = readText(file, text); !problem.empty())
        return failure(where + ": " + problem);
    if (std::string problem = readLayer(where, text, config, source, fileIsSample);
        !problem.empty())
        return failure(problem);
    // The user's own file, outside the repository, is where a real key can live. One that cannot
    // be reached or read counts as none, so that an unreadable ~/.config does not stop the app:
    // the values before it still make a configuration, or say what is missing. A file that is
    // read but wrong stays an error, since it says what its writer meant.
    bool localIsSample = false;
    if (!localFile.empty()) {
        bool absent = false;
        std::string localText;
        const std::string unread = readUsersFile(localFile, localText, absent);
        if (!unread.empty()) {
            notice = localFile.string() + ": " + unread + "; going on without it";
        } else if (!absent) {
            if (std::string problem =
                    readLayer(localFile.string(), localText, config, source, localIsSample);
                !problem.empty())
                return failure(problem);
        }
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const char* value = getenv ? getenv(kFields[i].variable) : nullptr;
        if (value == nullptr || *value == '\0') continue;
        config.*kFields[i].member = value;
        source[i] = kFields[i].variable;
    }

    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const Field& field = kFields[i];
        if (source[i].empty()) {
            return failure(where + ": " + field.name + ": missing (set it here or in " +
                           field.variable + ")");
        }
        const std::string problem = field.check(config.*field.member);
        if (!problem.empty()) return failure(source[i] + ": " + field.name + ": " + problem);
    }
    if (config.bannerAdUnitId == config.interstitialAdUnitId) {
        return failure(source[kInterstitialField] +
                       ": interstitialAdUnitId: must differ from bannerAdUnitId");
    }
    const std::string& keySource = source[kSdkKeyField];
    const bool sampleKey =
        (keySource == where && fileIsSample) || (keySource == localFile.string() && localIsSample);
    return {config, "", keySource, sampleKey, notice};
}

BuildConfigResult loadBuildConfig(const std::filesystem::path& file) {
    const GetEnv getenv = [](const char* name) { return std::getenv(name); };
    return loadBuildConfig(file, getenv, localConfigFile(getenv));
}

}  // namespace mb
