#pragma once
// The planning record "vantero.quotara-planning" that tells the quoting
// tool what was planned for one variant, built together with its material
// list and data-sheet files. Pure: touches no file, screen or store.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kMeterKinds[] = {"dwelling", "common", "charging", "other"};

// {planning, materials, sheets}. meterKinds maps unit ids to a chosen meter
// kind; units without an entry get their kind from their name. Throws a
// FormatError with the first broken rule; changes none of its inputs.
Json buildQuotaraPlanning(const Json& catalog, std::int64_t generatedAtMicros, const Json& project,
                          const std::string& projectId, const Json& result, const Json& meterKinds = Json::object());

// (azimuth + 180) mod 360 in [0, 360): the project's south 0°, east −90°
// turned into compass degrees (north 0°, east 90°).
double azimuthCompassDeg(double azimuthDeg);

}  // namespace vantero
