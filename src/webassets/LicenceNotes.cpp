#include "webassets/LicenceNotes.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "host/base/SystemData.h"
#include "webassets/OutputFiles.h"

namespace mb {

namespace {

// Matches by prefix, so "GPL-2" and "GPL-2+" both count, while "OFL-1.1" does not.
bool underGpl(const std::string& licence) {
    return licence.rfind("GPL-2", 0) == 0;
}

}  // namespace

// The match is exact and case-sensitive: a licence spelt another way, such as "mit", is refused
// until it is added here. A new GPL spelling must also begin as underGpl expects, or its source
// gets no offer.
bool LicenceNotes::redistributable(const std::string& licence) {
    static const std::set<std::string> allowed = {"GPL-2", "GPL-2+",        "OFL-1.1",
                                                  "MIT",   "public domain", "Bitstream Vera"};
    return allowed.count(licence) > 0;
}

Status LicenceNotes::write(const std::vector<ShippedSource>& sources,
                           const DebianPackages& packages, const std::filesystem::path& outDir) {
    std::string text =
        "What this folder holds, where it comes from, and under which licence.\n"
        "The code of Music Box is under the MIT licence; the pictures drawn in code and the\n"
        "transcribed tunes are its own, given to the public domain.\n\n";
    std::set<std::string> copied;
    std::vector<std::string> gplSources;
    std::error_code ec;
    for (const ShippedSource& s : sources) {
        // Checked before anything is written for this source, and for the project's own work too;
        // a refusal ends the writing of the notes.
        if (!redistributable(s.licence))
            return Error{(s.package.empty() ? std::string("Music Box") : s.package) +
                         ": the licence \"" + s.licence + "\" of " + s.what +
                         " does not allow shipping it in the web build"};
        if (s.package.empty()) {
            text += "- Music Box's own work (" + s.licence + "): " + s.what + "\n";
            continue;
        }
        const PackageFacts facts = packages.facts(s.package);
        text += "- Debian package " + s.package + " " + facts.version + " (source package " +
                facts.source + "), " + s.licence + ": " + s.what + "\n";
        // insert gives true only the first time a package is met, so one listed for both sounds
        // and pictures has its notice copied and named once.
        if (copied.insert(s.package).second) {
            std::filesystem::create_directories(outDir / "licenses", ec);
            const std::filesystem::path copyright = DebianPackages::copyrightFile(s.package);
            if (Status c =
                    copyWholeFile(copyright, outDir / "licenses" / (s.package + ".copyright"));
                !c)
                return Error{s.package + "'s copyright notice: " + c.error()};
            text += "  Its copyright notice: licenses/" + s.package + ".copyright\n";
        }
        // Keyed on source package and version, so two binary packages built from one source, say
        // foo and foo-data from foo 1.2, give one line in the offer. The vector keeps the order in
        // which they were first met.
        const std::string offer = facts.source + " " + facts.version;
        if (underGpl(s.licence) &&
            std::find(gplSources.begin(), gplSources.end(), offer) == gplSources.end())
            gplSources.push_back(offer);
    }
    if (!gplSources.empty()) {
        text +=
            "\nThe works under the GNU General Public License, version 2, come with its text\n"
            "(GPL-2.txt) and a written offer of their source (SOURCE-OFFER.txt).\n";
        if (Status c =
                copyWholeFile(std::filesystem::path(systemdata::kGplTwoText), outDir / "GPL-2.txt");
            !c)
            return Error{"the GPL's text: " + c.error()};
        std::string offer =
            "Written offer of source\n\n"
            "Some of the sounds and pictures of this web build are works licensed under the GNU\n"
            "General Public License, version 2 (GPL-2.txt). They were taken unchanged from\n"
            "Debian packages, then decoded, levelled, rendered or rasterised and encoded for the\n"
            "browser by the musicbox-webassets tool of Music Box, whose source comes with Music\n"
            "Box. Their complete corresponding source is that of these Debian source packages:\n\n";
        for (const std::string& s : gplSources) offer += "  " + s + "\n";
        offer +=
            "\nDebian keeps every version of them at "
            "https://snapshot.debian.org/package/NAME/VERSION/\n"
            "(and the current ones at https://sources.debian.org/). For at least three years from\n"
            "when you received this build, whoever distributed it to you will also give anyone "
            "who\n"
            "asks a copy of that source, on a medium customarily used for software interchange,\n"
            "for no more than the cost of making the copy.\n";
        if (Status w = writeTextFile(outDir / "SOURCE-OFFER.txt", offer); !w) return w;
    }
    return writeTextFile(outDir / "LICENSES.txt", text);
}

}  // namespace mb
