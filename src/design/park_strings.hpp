#pragma once
// String assignment of ground parks to their exact inverter devices.
#include <string>

#include "document/json.hpp"

namespace vantero {

// The park form of the electrical record: {fingerprint, module, options,
// groups, parkFingerprint, selected {inverter, devices, units, acKw, strings}}.
Json assignParkStrings(const Json& project, const Json& module, const Json& parkEquipment, const Json& options);

// Lower-case hex SHA-256 of the canonical JSON of the assignment's inputs.
std::string fingerprintParkStringInputs(const Json& project, const Json& module, const Json& parkEquipment,
                                        const Json& options);

}  // namespace vantero
