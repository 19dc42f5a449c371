#pragma once
// The customer document "Ihre Anlagenvarianten im Vergleich": two to four
// calculated variants side by side on landscape A4, then the assumptions
// and data sources of each. Built inside the export worker; the builder
// itself (buildVariantComparisonPdf) is declared with the other documents
// in exports/document_builders.hpp.
#include <functional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kTwoToFourCalculatedVariants = "Zwei bis vier berechnete Varianten erforderlich.";
inline constexpr const char* kVariantWithoutProject = "Variante ohne Projektdaten.";

// A line of the comparison table: its label and the cell text of one row.
struct VariantKeyFigure {
    std::string label;
    std::function<std::string(const Json& row)> text;
};

// The eleven fixed key figures, then "Kapitalwert" and "Amortisation" when
// a row has pricesComplete exactly true, then "Betrachtungszeitraum".
std::vector<VariantKeyFigure> variantDocumentKeyFigures(const Json& rows);

// "<name>: <source>. <shading sentence>" of one row.
std::string describeVariantAssumptions(const Json& row);

}  // namespace vantero
