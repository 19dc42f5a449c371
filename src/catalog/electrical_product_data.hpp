#pragma once
#include <string>

#include "document/json.hpp"

namespace vantero {

// The data-sheet values of a module or inverter (`electrical`). With
// requireReviewed, or once the block says it is reviewed, every value must be
// present, sourced and dated (strict mode).
void validateElectricalProductData(const Json& electrical, const std::string& category,
                                   bool requireReviewed = false);

// The island-operation record of an inverter (`electrical.backup`).
void validateBackupPowerData(const Json& backup);

}  // namespace vantero
