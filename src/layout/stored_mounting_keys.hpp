#pragma once
#include <string_view>

namespace vantero {

// The values a roof may keep per mounting kind in `mountingSettings`:
// tilt, azimuth, their sources and confirmations, rowGap, pairAzimuth,
// eaveEdge and ridgeEdge.
bool isStoredMountingKey(std::string_view key);

}  // namespace vantero
