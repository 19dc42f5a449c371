#pragma once
// The complete calculation of one project as the program sees it: the
// energy balance, or only the cash flows when the energy inputs and the
// reference data are those of the cached result, plus the shared supply
// result, the weather-year statistics, the yield uncertainty and the two
// fingerprints that decide the next reuse.
#include <memory>

#include "document/json.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kManualTariffRequired = "Geprüfte manuelle Vergütung erforderlich.";

// cached: the last result of this project (null for none). Taken by value
// so that a worker can move its copy in; the reuse path then rebuilds the
// map in place instead of copying every hourly series. checkCancelled runs
// between the weather years and inside the energy balance's loops on the
// worker pool (3D and tracker shading, the cell-level year). storageCatalog:
// what the storage check of the adopted design reads of the catalog
// (storageCheckCatalog); without it a cell-level project whose storage was
// chosen from the catalog is refused.
// Throws FormatErrors.
Json calculateProject(const std::shared_ptr<const Json>& referenceData, const Json& project, Json cached = nullptr,
                      const CancelCheck& checkCancelled = {}, Json storageCatalog = nullptr);

// The background worker's entry: message {project, cached, storageCatalog
// (optional)}; the reference data travel beside it as one shared, unchanged
// object.
Json calculationWorkerEntry(const std::shared_ptr<const Json>& referenceData, Json message);

}  // namespace vantero
