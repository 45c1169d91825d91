#include "host/base/SettingsFile.h"

#include <cmath>
#include <limits>
#include <map>

#include "host/base/DataFolder.h"
#include "host/base/JsonData.h"
#include "host/base/Log.h"
#include "host/base/Settings.h"

namespace mb {

void SettingsFile::load() {
    if (folder_.root().empty()) return;
    const auto file = folder_.root() / "settings.json";
    std::string error;
    if (!entryExists(file, error)) return;
    std::optional<Data> data;
    if (error.empty()) {
        Result<Data> read = readJsonFile(file);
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
    Data out = Data::Object{};
    for (const auto& [k, v] : settings_.values()) out.set(k, v);
    const std::string text = toJson(out, 2) + "\n";
    std::string error;
    if (!folder_.writeAtomically("settings.json",
                                 {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                 &error))
        diagnostics_.write(error + "; the settings are kept in memory");
}

}  // namespace mb
