#pragma once

#include <array>
#include <string_view>

// Where the data other packages install is looked for when nothing names it: the General MIDI
// soundfont for the melodies, the folder the recordings are named from, and the licence texts the
// web build ships. These are Debian's
// paths, and the only ones in the tree: a build for another layout (a Flatpak's /app, another
// distribution) changes them here, and at run time --soundfont and --recordings name others.
namespace mb::systemdata {

// The soundfonts tried, in this order, after FluidSynth's own default (its
// synth.default-soundfont setting, on Debian the default-GM.sf2 alternative): Debian's small
// TimGM6mb (timgm6mb-soundfont), then FluidR3 (fluid-soundfont-gm).
inline constexpr std::array<std::string_view, 2> kSoundfonts = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

// Where tuxpaint-stamps-default installs its stamps and their sounds: the "file" of every
// recording in assets/clips/ is relative to it.
inline constexpr std::string_view kRecordingsRoot = "/usr/share/tuxpaint/stamps";

// What the web build's licence notes ship: the GPL's text (base-files) and the folder of each
// package's copyright file.
inline constexpr std::string_view kGplTwoText = "/usr/share/common-licenses/GPL-2";
inline constexpr std::string_view kPackageDocs = "/usr/share/doc";

}  // namespace mb::systemdata
