#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "host/ports/AnalyticsClient.h"

// The analytics reporter alone on a "Services" object: loaded as "SplashScreen" it stands where a
// launch puts it, and it survives into the scenes a test opens after it.
inline const char* const kReporterServices =
    R"({"objects":[{"name":"Services","components":[{"type":"AnalyticsEvents"}]}]})";

// A test double for the analytics SDK: keeps every reported event in order, and counts the sends
// and the drops.
struct RecordingAnalytics : mb::AnalyticsClient {
    struct Event {
        std::string name;
        mb::AnalyticsParams params;
    };
    std::vector<Event> sent;
    int sends = 0;
    // When set, what this settings file holds on disk as each event arrives.
    std::filesystem::path settingsFile;
    std::vector<std::string> storedAtReport;
    int drops = 0;

    void reportEvent(const std::string& name, const mb::AnalyticsParams& params) override {
        sent.push_back({name, params});
        if (!settingsFile.empty()) storedAtReport.push_back(readText(settingsFile));
    }
    void sendBufferedEvents() override { ++sends; }
    void dropQueued() override { ++drops; }

    // The names of the reported events, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Event& e : sent) out.push_back(e.name);
        return out;
    }
};
