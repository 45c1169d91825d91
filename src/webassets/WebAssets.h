#pragma once

#include <ostream>

namespace mb {

// The musicbox-webassets tool: what the web build needs that the browser cannot make, prepared by
// the native build into one folder:
//
//   musicbox-webassets OUTDIR [--assets DIR] [--recordings DIR] [--soundfont FILE]
//                      [--cache-dir DIR] [--clips NAME,...] [--parts clips,pictures,fonts]
//                      [--quality Q] [--largest-side PIXELS]
//
// clips/ and clips.json (ClipExport.h), atlas-N.png and atlas.json (PictureAtlas.h), fonts/ and
// fonts.json (FontExport.h), and the licence notes of all of it (LicenceNotes.h). The same
// sources give the same bytes. Anything it cannot make or may not ship stops it with one message
// naming it, and a non-zero exit.
int runWebAssets(int argc, const char* const* argv, std::ostream& out, std::ostream& errors);

}  // namespace mb
