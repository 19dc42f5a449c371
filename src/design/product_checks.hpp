#pragma once
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The fields a product fingerprint covers: identity and technical data, the
// register record reduced to its certificate facts. Price, notes and the
// release are outside, so editing them never voids a release or a rule.
Json productFingerprintFields(const Json& article);
// Lower-case hex SHA-256 of the canonical JSON of those fields.
std::string fingerprintProduct(const Json& article);

// The released, complete data-sheet values of an article as a copy, or a
// FormatError with the reason why the design may not use them.
Json requireReleasedElectricalData(const Json& article);

// What the manufacturer data of an article still lacks, as German texts in a
// fixed order; empty when complete. Never throws.
std::vector<std::string> listMissingProductData(const Json& article);

// The fit of a fixed-voltage optimizer design between module and inverter.
void requireOptimizerStringFit(const Json& design, const Json& moduleElectrical,
                               const Json& inverterElectrical, double vocCold, double iscHot);

// Trimmed, lower-cased text of a value (empty for null): compares names.
std::string normalizeTextKey(const Json& value);
// "offen" for null, else one decimal, German ("1.234,5"), halves away from zero.
std::string formatOneDecimalOrOpen(const Json& value);

}  // namespace vantero
