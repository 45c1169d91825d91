/*
 * Reads dpkg's status file once, in the constructor, into a map by package name that facts() then
 * answers from.
 */
#include "webassets/DebianPackages.h"

#include <fstream>

namespace mb {

DebianPackages::DebianPackages(const std::filesystem::path& status) {
    std::ifstream in(status);
    std::string line, package;
    PackageFacts facts;
    // Files the finished stanza under its package. Without a "Source" line the source has the
    // package's own name.
    const auto keep = [&] {
        if (package.empty()) return;
        if (facts.source.empty()) facts.source = package;
        packages_[package] = facts;
    };
    // Stanzas of "Field: value" lines, a blank line between; "Source" may add the source's
    // version in parentheses.
    while (std::getline(in, line)) {
        if (line.empty()) {
            keep();
            package.clear();
            facts = {};
        } else if (line.rfind("Package: ", 0) == 0) {
            package = line.substr(9);
        } else if (line.rfind("Version: ", 0) == 0) {
            facts.version = line.substr(9);
        } else if (line.rfind("Source: ", 0) == 0) {
            // "Source: foo (1.2)" gives "foo"; without a space the count is huge and substr stops
            // at the line's end.
            facts.source = line.substr(8, line.find(' ', 8) - 8);
        }
    }
    // The last stanza may have no blank line after it.
    keep();
}

PackageFacts DebianPackages::facts(const std::string& package) const {
    auto it = packages_.find(package);
    if (it == packages_.end()) return {"(not installed)", package};
    return it->second;
}

}  // namespace mb
