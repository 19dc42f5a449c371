#pragma once
// The small rule sets of the storage and combination studies: the storage
// sizes the comparison starts with, the snapshot it keeps of the project,
// the acceptance of the tested sizes and the choice of the three
// suggestions of the combination search.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Four options {capacity, power, cost, replacementCost} for 0, 4, 8 and
// 12 kWh; costs scale the project's storage prices per kWh (null while the
// storage has no price).
Json defaultStorageSizeOptions(const Json& project);

// What the storage comparison remembers when it opens: its own copy of the
// project, the edit revision and project id it refuses to outlive, and the
// sizes it tests.
struct StorageComparisonSnapshot {
    Json project;
    std::int64_t editRevision = 0;
    std::string projectId;
    Json options;
};
StorageComparisonSnapshot openStorageComparison(const Json& project, std::int64_t editRevision,
                                                const std::string& projectId);

// The acceptance rules of the storage-size comparison, in order; throws
// FormatError with the first broken one.
void requireAcceptableStorageOptions(const Json& project, const Json& options);

// The inverter alternative of a combination: the one product of the
// catalog's products with that id; FormatError "Wechselrichter im Katalog
// nicht gefunden." for none or several.
const Json& requireCatalogInverter(const Json& catalog, const Json& id);

// "Keine zulässige Kombination. " + the first three rejected entries as
// "name: reason" joined by " · ".
std::string describeNoAdmissibleCombination(const Json& rejected);

// The three suggestions {goal, id, reason} over the combination rows: the
// first row with the highest npv, the lowest invest and the highest selfUse
// (pv when every row has selfUse 0); empty for no rows.
Json pickCombinationSuggestions(const Json& rows);

}  // namespace vantero
