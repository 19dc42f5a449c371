#pragma once
#include <string>

#include "document/json.hpp"

namespace vantero {

// One inverter/battery compatibility rule of the catalog.
void validateCompatibilityRule(const Json& rule);

// Rates one inverter-battery pair of the catalog in memory ({products,
// compatibilityRules}) as {status, reason[, rule]}: "compatible",
// "conditional", "blocked" or "unknown". A null selection means none. Never
// throws for broken rule content; that becomes "unknown".
Json evaluateInverterBatteryCompatibility(const Json& catalog, const std::string& inverterId,
                                          const std::string& batteryId, int units = 1,
                                          const Json& selection = Json(), bool strict = true);

// The same rating for a pair whose one matching rule is already known,
// with the product stamps (fingerprintProduct) computed by the caller: the
// catalog update check rates 10,000 rules this way without scanning.
Json evaluateCompatibilityRule(const Json& inverter, const Json& battery, const Json& rule,
                               const std::string& inverterStamp, const std::string& batteryStamp, int units = 1,
                               const Json& selection = Json(), bool strict = true);

// The guard before a calculation, export or hand-over: throws
// "Speicherprüfung: <reason>" while an enabled storage has a battery
// selection that is not compatible with the catalog.
void requireBatteryCompatibility(const Json& project, const Json& catalog);

// What the storage check of the project's adopted design reads of the
// catalog: {products: the adopted inverter and the selected battery,
// compatibilityRules: the rules of that pair}, so a calculation need not
// carry the whole catalog. Null while no enabled storage has a selection.
Json storageCheckCatalog(const Json& project, const Json& catalog);

}  // namespace vantero
