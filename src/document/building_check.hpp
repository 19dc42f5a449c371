#pragma once
// The building check of the roof capture (`browserWorkflow`) and the aerial
// image confirmation: records, stamps and what is still open.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The record a project without `browserWorkflow` stands on.
Json defaultBuildingCheck();
// Validates `aerial`, `browserCatalog` and `browserWorkflow` where present.
void validateBuildingCheckSections(const Json& project);

// Fingerprint of what a building check confirms: address, site, roofs and
// obstacles without layout results, the roof source and the aerial image.
std::string buildingCheckStamp(const Json& project);
// Fingerprint of what an aerial alignment confirms, layouts included.
std::string computeAerialAlignmentStamp(const Json& project);
// The aerial record without its image data and alignment stamp.
Json withoutAerialImageData(const Json& aerial);

// The open item of a project whose customer street or city is missing.
inline constexpr const char* kBuildingAddressMissing = "Gebäudeadresse ergänzen";

std::vector<std::string> buildingCheckOpenItems(const Json& project);
std::vector<std::string> aerialImageOpenItems(const Json& project);

}  // namespace vantero
