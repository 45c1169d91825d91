#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/audio/ClipBank.h"
#include "host/base/Result.h"

namespace mb {

struct ClipExportOptions {
    std::filesystem::path clipsDir;        // assets/clips
    std::filesystem::path recordingsRoot;  // what the recordings' files are named from
    ClipBankOptions sound;                 // as the launch sets it up
    // libvorbis' variable bit rate quality, 0 (smallest) to 1 (best), as libsndfile takes it.
    double quality = 0.3;
    std::set<std::string> only;  // empty: every clip of the catalogue
    // When set, clips.json also lists the clips each scene can play (SceneClips).
    std::filesystem::path scenesDir;
};

struct ExportedClip {
    std::string name;
    std::size_t frames = 0;
    std::size_t bytes = 0;
};

// Every clip's sound made as the desktop makes it (ClipBank: scores rendered, recordings decoded,
// levelled by loudness, faded at the edges, taken from the cache when it holds them), encoded as
// Ogg Vorbis with libsndfile into clips/NAME.ogg, and clips.json with each clip's exact length:
//
//   {"clips": {"click": {"file": "clips/click.ogg", "frames": 12000, "sampleRate": 48000,
//                        "channels": 2}, ...},
//    "scenes": {"Piano": ["click", "piano_ode_to_joy", ...], ...}, "shared": [...]}
//
// ("scenes" and "shared" only with a scenes folder: the clips each scene and the objects that
// outlive scenes can play, of those exported, so that the web holds only the ones it may sound.)
//
// Vorbis pads the end of a stream to its blocks and a decoder may not give back exactly the
// frames put in; the browser cuts or pads the decoded sound to "frames", the length the host and
// the mix know the clip by. The error names the clip and what it needed (a recording, the
// soundfont) when one cannot be made, and the file when one cannot be written.
class ClipExport {
public:
    static Result<std::vector<ExportedClip>> write(const ClipExportOptions& options,
                                                   const std::filesystem::path& outDir);
};

}  // namespace mb
