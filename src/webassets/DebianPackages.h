#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "host/base/SystemData.h"

namespace mb {

// What dpkg knows of the installed packages an asset comes from (its status file): the version,
// and the source package it was built from, for the licence notes and the source offer.
struct PackageFacts {
    std::string version = "(not installed)";
    std::string source;  // the source package's name
};

class DebianPackages {
public:
    // Reads dpkg's status file; with none (another system), every package reads as not installed.
    explicit DebianPackages(const std::filesystem::path& status = "/var/lib/dpkg/status");

    PackageFacts facts(const std::string& package) const;
    // Where the package keeps its copyright file.
    static std::filesystem::path copyrightFile(const std::string& package) {
        return std::filesystem::path(systemdata::kPackageDocs) / package / "copyright";
    }

private:
    std::map<std::string, PackageFacts> packages_;
};

}  // namespace mb
