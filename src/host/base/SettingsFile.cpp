#include "host/base/SettingsFile.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "host/base/DataFolder.h"
#include "host/base/JsonData.h"
#include "host/base/Log.h"
#include "host/base/Settings.h"

namespace mb {

namespace {

// The JSON text of the settings, laid out as toJson(object, 2) lays it out, in one pass over the
// map. A map's keys are unique already, so no member is looked up again on the way: building a
// Data object (or the JSON library's ordered object) searches its members for each key added,
// which makes a write take time in the square of the key count.
std::string settingsText(const std::map<std::string, int>& values) {
    if (values.empty()) return "{}\n";
    std::string text = "{";
    const char* separator = "\n  ";
    for (const auto& [key, value] : values) {
        text += separator;
        text += toJson(Data(key));  // the key quoted and escaped
        text += ": ";
        text += std::to_string(value);
        separator = ",\n  ";
    }
    text += "\n}\n";
    return text;
}

// Reads one byte past the limit at most, so that a huge file costs no more than a small one.
Result<Data> readSettingsFile(const std::filesystem::path& file) {
    std::string why;
    const auto bytes = readRegularFile(file, why, SettingsFile::kMaxBytes + 1);
    if (!bytes) return Error{"cannot be read" + why.substr(why.find(':'))};
    if (bytes->size() > SettingsFile::kMaxBytes)
        return Error{"larger than " + std::to_string(SettingsFile::kMaxBytes) +
                     " bytes, far more than any settings file holds"};
    return parseJson(std::string(bytes->begin(), bytes->end()));
}

}  // namespace

void SettingsFile::load() {
    if (folder_.root().empty()) return;
    const auto file = folder_.root() / "settings.json";
    std::string error;
    if (!entryExists(file, error)) return;
    std::optional<Data> data;
    if (error.empty()) {
        Result<Data> read = readSettingsFile(file);
        if (read)
            data = std::move(*read);
        else
            error = read.error();
    }
    std::map<std::string, int> values;
    if (data && data->isObject()) {
        for (const auto& [k, v] : data->asObject()) {
            // The range test comes before the conversion, which is undefined outside it.
            const bool whole = v.isNumber() && v.asNumber() >= std::numeric_limits<int>::min() &&
                               v.asNumber() <= std::numeric_limits<int>::max() &&
                               v.asNumber() == std::trunc(v.asNumber());
            if (!whole) {
                error = k + ": expected a whole number from " +
                        std::to_string(std::numeric_limits<int>::min()) + " to " +
                        std::to_string(std::numeric_limits<int>::max());
                data.reset();
                break;
            }
            values[k] = static_cast<int>(v.asNumber());
        }
    } else if (data) {
        error = "expected an object of whole numbers";
        data.reset();
    }
    if (!data) {
        // Keep the unreadable file for inspection rather than overwriting it.
        std::error_code ec;
        std::filesystem::rename(file, file.string() + ".bad", ec);
        const std::string kept =
            ec ? "it could not be set aside (" + ec.message() + ")" : "kept as settings.json.bad";
        diagnostics_.write(file.string() + ": " + error + "; " + kept +
                           ", starting with no stored settings");
        return;
    }
    settings_.replaceAll(std::move(values));
}

void SettingsFile::flush() {
    if (!settings_.dirty() || folder_.root().empty()) return;
    settings_.markClean();
    const std::string text = settingsText(settings_.values());
    std::string error;
    if (!folder_.writeAtomically("settings.json",
                                 {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                 &error))
        diagnostics_.write(error + "; the settings are kept in memory");
}

}  // namespace mb
