#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/base/Result.h"
#include "webassets/DebianPackages.h"

namespace mb {

// One source of what the output holds: a Debian package (or this project, with no package), its
// licence, and what of it went where.
struct ShippedSource {
    std::string package;  // "" for this project's own work
    std::string licence;
    std::string what;
};

// The licence notes of the output: LICENSES.txt listing every source with its package, version
// and licence; each package's own copyright file in licenses/PACKAGE.copyright; and, when any
// source is under the GPL, GPL-2.txt and SOURCE-OFFER.txt, a written offer of the complete
// source, which names the Debian source package and version it was built from and where Debian
// keeps it.
class LicenceNotes {
public:
    // Whether a licence lets the assets be shipped in the web build.
    static bool redistributable(const std::string& licence);
    // Writes the notes; an error names a source whose licence does not allow shipping it or a
    // file that could not be copied.
    static Status write(const std::vector<ShippedSource>& sources, const DebianPackages& packages,
                        const std::filesystem::path& outDir);
};

}  // namespace mb
