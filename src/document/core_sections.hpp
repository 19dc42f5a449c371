#pragma once
// Value rules of the sections every project document has, of the storage
// choice, of the adopted roof record and of offer positions against the
// investment.
#include "document/json.hpp"

namespace vantero {

// Throws FormatError(sentence) unless readNumber(schemaVersion) >= version.
void requireSchemaVersion(const Json& project, int version, const std::string& sentence);

// Meta and installer, location, system, phase comparison, consumption,
// storage choice and battery, economics, scenarios — in this order.
void validateCoreSections(const Json& project, const Json& referenceData, bool strict);
void validateMetaAndInstaller(const Json& project);
void validateLocationSection(const Json& project, bool strict);
void validateSystemSection(const Json& project, bool strict);
void validatePhaseComparison(const Json& project, bool strict);
void validateConsumptionSection(const Json& project, const Json& referenceData);
void validateStorageSections(const Json& project);
void validateEconomicsSection(const Json& project);
void validateScenarios(const Json& scenarios);

// The adopted roof record `roof`.
void validateAdoptedRoofRecord(const Json& roof);
// Offer positions against the investment and the storage configuration.
void validateOfferSums(const Json& project);

}  // namespace vantero
