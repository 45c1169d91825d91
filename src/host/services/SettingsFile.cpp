/*
 * Carries the settings between memory and settings.json in the data folder. load replaces the
 * stored values in one go, and flush writes them back when they have changed. An empty root turns
 * both into no-ops. Neither returns a result: problems go to diagnostics_ and the app carries on.
 */
#include "host/services/SettingsFile.h"

#include <map>

#include "host/services/DataFolder.h"
#include "host/services/JsonData.h"
#include "host/services/Log.h"
#include "host/services/Settings.h"

namespace mb {

void SettingsFile::load() {
    if (folder_.root().empty()) return;
    const auto file = folder_.root() / "settings.json";
    if (!std::filesystem::exists(file)) return;
    std::string error;
    auto data = readJsonFile(file, error);
    // Values are gathered here first, so one bad entry rejects the whole file and settings_ is
    // never left half loaded.
    std::map<std::string, int> values;
    if (data && data->isObject()) {
        for (const auto& [k, v] : data->asObject()) {
            // 3 equals its own int conversion and passes; 2.5 converts to 2, differs and is
            // refused.
            if (!v.isNumber() ||
                v.asNumber() != static_cast<double>(static_cast<int>(v.asNumber()))) {
                error = k + ": expected a whole number";
                data.reset();
                break;
            }
            values[k] = static_cast<int>(v.asNumber());
        }
    } else if (data) {
        error = "expected an object of whole numbers";
        // Emptying data sends a wrongly shaped file down the same path as one that did not parse.
        data.reset();
    }
    if (!data) {
        // Keep the unreadable file for inspection rather than overwriting it.
        std::error_code ec;
        std::filesystem::rename(file, file.string() + ".bad", ec);
        diagnostics_.write(file.string() + ": " + error +
                           "; kept as settings.json.bad, starting with no stored settings");
        return;
    }
    settings_.replaceAll(std::move(values));
}

void SettingsFile::flush() {
    if (!settings_.dirty() || folder_.root().empty()) return;
    // Marked clean whether or not the write below succeeds, so a failed write alone does not leave
    // the settings dirty.
    settings_.markClean();
    Data out = Data::Object{};
    for (const auto& [k, v] : settings_.values()) out.set(k, v);
    const std::string text = toJson(out, 2) + "\n";
    std::string error;
    // The span only borrows the bytes of text, which therefore has to live until the call returns.
    if (!folder_.writeAtomically("settings.json",
                                 {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                 &error))
        diagnostics_.write(error + "; the settings are kept in memory");
}

}  // namespace mb
