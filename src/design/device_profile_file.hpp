#pragma once
// The device profile file "vantero-electrical-profiles", version 1: the
// module cell network and the inverter curves with the catalog ids they
// were captured for.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kDeviceProfileFileName = "Vantero-Geraeteprofile.json";
inline constexpr const char* kDeviceProfileTypeLabel = "Elektrische Geräteprofile";

// The file object from the settings' module, inverter and ids as they stand.
Json buildDeviceProfileFile(const Json& settings);

// {module, inverter, moduleId, inverterId} of a file text, each profile
// checked and holding only the keys of its record; throws the FormatError
// of the first broken rule.
Json readDeviceProfileFile(std::string_view text);

// A copy of settings with the file's profiles and ids, confirmed false.
Json withImportedDeviceProfiles(const Json& settings, const Json& imported);

}  // namespace vantero
