#pragma once
// The plan package for the quoting tool (".vtplan.zip"): planning record,
// material list, customer report and the verified data-sheet PDFs, with a
// manifest naming the export. Built in the export worker.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kPlanPackageManifest = "manifest.json";
inline constexpr const char* kPlanPackagePlanning = "planning.json";
inline constexpr const char* kPlanPackageMaterials = "materials.json";
inline constexpr const char* kPlanPackageReport = "Kundenbericht.pdf";

// 32 lower-case hex digits from 16 cryptographically secure random bytes.
std::string newExportId();

// The planning reference of the export without its exportId:
// {application, projectId, variantId, revisionId, edition}.
Json planPackageSource(const Json& planning);

}  // namespace vantero
