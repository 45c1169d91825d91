#pragma once

#include <string>

namespace mb {

// The stored setting that caps the master volume, in percent of full scale: the mixer reads it,
// and a grown-up sets it in the corner.
inline const std::string kVolumeCapSetting = "VolumeCapPercent";
inline constexpr int kDefaultVolumeCapPercent = 40;

}  // namespace mb
