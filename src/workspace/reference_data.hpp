#pragma once
// The reference data asset: read once at start-up and handed to every
// calculation and validation.
#include <string>

#include "document/json.hpp"

namespace vantero {

// Reads <assetsDir>/reference_data.json, passes it through the import guard
// and requires a JSON object. Throws a FormatError with a German sentence.
Json loadReferenceData(const std::string& assetsDir);

// $VANTERO_ASSETS_DIR when set and not empty, else the folder "assets"
// beside the running executable.
std::string assetsDirectory();

}  // namespace vantero
