#pragma once

#include <vector>

#include "host/scene/Reflect.h"

namespace mb {

// The sound clips of one mode; entry j is sound slot j.
struct SoundsList {
    std::vector<AudioClip> audioClips;
    static void describe(RecordBuilder<SoundsList>& r) {
        r.field("audioClips", &SoundsList::audioClips);
    }
};

}  // namespace mb
