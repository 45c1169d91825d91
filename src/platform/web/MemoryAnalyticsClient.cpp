#include "platform/web/MemoryAnalyticsClient.h"

#include <variant>

#include "host/base/Data.h"
#include "host/base/JsonData.h"

namespace mb {

void MemoryAnalyticsClient::reportEvent(const std::string& name, const AnalyticsParams& params) {
    std::string line = "{\"event\":" + toJson(Data(name)) + ",\"params\":{";
    bool first = true;
    for (const auto& [key, value] : params) {
        line += (first ? "" : ",") + toJson(Data(key)) + ":";
        first = false;
        if (const auto* text = std::get_if<std::string>(&value))
            line += toJson(Data(*text));
        else if (const auto* number = std::get_if<std::int32_t>(&value))
            line += std::to_string(*number);
        else
            line += std::get<bool>(value) ? "true" : "false";
    }
    queued_.push_back(line + "}}");
}

void MemoryAnalyticsClient::sendBufferedEvents() {
    sent_.insert(sent_.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

}  // namespace mb
