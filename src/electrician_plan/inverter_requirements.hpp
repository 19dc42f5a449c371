#pragma once
// The customer's inverter requirements (section inverterRequirements): the
// preferred brand and the supply wanted during a grid failure.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Nothing when the record holds; otherwise throws a FormatError with the
// first broken rule. The normal mode checks a stored section; the strict mode
// (design search, backup assessment) also requires the load figures that a
// grid-failure supply needs.
void validateInverterRequirements(const Json& record, bool strict = false);

// True when the backup mode of readBackupPowerRequirements is not "none".
bool isBackupPowerSelected(const Json& project);

// The inverter brands of the catalog articles for the brand choice: trimmed,
// one per case-folded spelling (the first met wins), sorted by folded form.
std::vector<std::string> listCatalogInverterManufacturers(const Json& articles);

}  // namespace vantero
