#pragma once
// Product-level checks of the electrical design.
#include <string>

#include "document/json.hpp"

namespace vantero {

// Lower-case hex SHA-256 of the canonical JSON of the article's identity and
// electrical fields.
std::string fingerprintProduct(const Json& article);

// A deep copy of the article's electrical block once its release and data
// checks pass; throws the first refusal.
Json requireReleasedElectricalData(const Json& article);

// Fit of a fixed-voltage optimizer design to module and inverter.
void requireOptimizerStringFit(const Json& optimizer, const Json& moduleElectrical, const Json& inverterElectrical,
                               double vocCold, double iscHot);

}  // namespace vantero
