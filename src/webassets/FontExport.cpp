/*
 * Ships the font the app's texts are drawn with: the first of the known fonts that is installed is
 * copied into the fonts folder, and fonts.json names its family and file. The returned
 * ShippedSource carries the package and licence of that same table row, so the notes match the
 * font really copied.
 */
#include "webassets/FontExport.h"

#include <string_view>
#include <system_error>

#include "host/base/Data.h"
#include "host/base/JsonData.h"
#include "platform/desktop/TextPainter.h"
#include "webassets/OutputFiles.h"

namespace mb {

namespace {

struct TextFont {
    std::string_view pattern, family, package, licence;
};

// findTextFont()'s choices, in its order, with where Debian's copies come from.
constexpr TextFont kTextFonts[] = {
    {"Comic Neue:bold", "Comic Neue", "fonts-comic-neue", "OFL-1.1"},
    {"DejaVu Sans:bold", "DejaVu Sans", "fonts-dejavu-core", "Bitstream Vera"},
};

}  // namespace

Result<ShippedSource> FontExport::write(const std::filesystem::path& outDir) {
    for (const TextFont& font : kTextFonts) {
        // Each pattern is asked for on its own, so that the file found is known to belong to this
        // row's family, package and licence.
        const std::filesystem::path file = findFont({font.pattern});
        if (file.empty()) continue;
        std::error_code ec;
        std::filesystem::create_directories(outDir / "fonts", ec);
        const std::string relative = "fonts/" + file.filename().string();
        if (Status s = copyWholeFile(file, outDir / relative); !s) return Error{s.error()};
        const Data map = Data::Object{
            {"families", Data::Object{{std::string(font.family),
                                       Data::Object{{"file", relative}, {"weight", "bold"}}}}},
            {"text", std::string(font.family)}};
        if (Status s = writeTextFile(outDir / "fonts.json", toJson(map) + "\n"); !s)
            return Error{s.error()};
        return ShippedSource{
            std::string(font.package), std::string(font.licence),
            "the texts' font, " + relative + ", and the labels drawn over pictures in the atlases"};
    }
    // Reached only when no row's font was found; a failed copy or write has already returned its
    // own error.
    return Error{
        "no font for texts: neither Comic Neue Bold nor DejaVu Sans Bold is installed "
        "(install fonts-comic-neue)"};
}

}  // namespace mb
