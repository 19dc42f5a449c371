#pragma once
// The three fixed, fictitious example plants of the presentation mode,
// built from the reference data's example project and computed by the real
// calculation engine. Nothing here reads or writes a customer project.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr int kExampleProjectCount = 3;
inline constexpr const char* kUnknownExampleProject = "Unbekannte Musterplanung.";
inline constexpr const char* kSampleReportFileName = "Vantero-Musterplanung.pdf";

// "Einfamilienhaus · Steildach", "Gewerbe · Ost/West 10°", "Freifläche · Süd".
const std::vector<std::string>& exampleProjectNames();

// The example as an opened, validated project document with confirmed
// prices; index outside 0 … 2 fails with "Unbekannte Musterplanung.".
Json buildExampleProject(const Json& referenceData, int index);

// {data: reference data, index} → [result with storage, result of the
// storage-free variant "Ohne Speicher"]. Runs in a background worker.
Json runExampleCalculation(const Json& input);

}  // namespace vantero
