#pragma once

#include <filesystem>

#include "host/base/Result.h"
#include "webassets/LicenceNotes.h"

namespace mb {

// The font the texts are drawn in, the one the desktop's TextPainter finds through fontconfig
// (Comic Neue Bold, else DejaVu Sans Bold), copied into fonts/ with fonts.json naming it:
//
//   {"families": {"Comic Neue": {"file": "fonts/ComicNeue-Bold.otf", "weight": "bold"}},
//    "text": "Comic Neue"}
//
// "text" is the family the texts use.
class FontExport {
public:
    // What was shipped, for the licence notes; the error says which fonts were looked for.
    static Result<ShippedSource> write(const std::filesystem::path& outDir);
};

}  // namespace mb
