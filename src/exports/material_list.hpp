#pragma once
// The material list "vantero.material-list": the price-free, versioned
// exchange document of one plan, sealed by a fingerprint.
#include <string>

#include "document/json.hpp"

namespace vantero {

// SHA-256 of the canonical JSON of {format, formatVersion, project without
// revision, items}: export time, summary, notice and revision lie outside.
std::string computeMaterialListFingerprint(const Json& document);

// Throws a FormatError with the first broken rule.
void validateMaterialList(const Json& document);

}  // namespace vantero
