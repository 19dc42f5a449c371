#pragma once
// The planning package of the report page: both report versions, the
// installation documents, the product data sheet files of the hand-off
// section and the electrician plan's files, as one ZIP archive with a
// manifest, checked after writing. Worker side.
#include "document/json.hpp"
#include "exports/document_builders.hpp"

namespace vantero {

inline constexpr const char* kPlanningPackageFormat = "vantero.planning-package";

// check: the planning check report, or null; without one the installation
// documents are left out (they print its findings).
std::string buildPlanningPackageZip(const Json& project, const Json& result, const Json& catalog, const Json* check,
                                    const ExportFonts& fonts);

}  // namespace vantero
