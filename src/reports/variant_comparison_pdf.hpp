#pragma once
// The customer document "Ihre Anlagenvarianten im Vergleich": two to four
// calculated variants side by side on landscape A4, then the assumptions
// and data sources of each. Built inside the export worker; the builder
// itself (buildVariantComparisonPdf) is declared with the other documents
// in exports/document_builders.hpp.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kTwoToFourCalculatedVariants = "Zwei bis vier berechnete Varianten erforderlich.";
inline constexpr const char* kVariantWithoutProject = "Variante ohne Projektdaten.";

// The key figures of the table are variantComparisonLines in the
// document's form (results/variant_comparison_texts.hpp).

// "<name>: <source>. <shading sentence>" of one row.
std::string describeVariantAssumptions(const Json& row);

}  // namespace vantero
