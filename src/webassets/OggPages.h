#pragma once

#include <cstdint>
#include <string>

#include "host/base/Result.h"

namespace mb {

// Gives every page of an Ogg stream held in `bytes` the stream serial number `serial`, each
// page's checksum made again. libsndfile picks a random serial for every file it writes; with
// one that follows from the clip, the same sound always gives the same bytes. The error says
// where the bytes stop being Ogg pages.
Status setOggSerial(std::string& bytes, std::uint32_t serial);

}  // namespace mb
