#pragma once
// The texts of the variants page: the subtitle of a group entry and the
// key figure lines, source lines and assumption hint of the comparison card.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// One line of the comparison table: its label and one cell per row.
struct ComparisonLine {
    std::string label;
    std::vector<std::string> cells;
};

// "<kWp of the surfaces, 2 decimals> kWp · <U> kWh Speicher" or "… · Ohne Speicher".
std::string describeVariantEntry(const Json& project);

// The page and the comparison PDF show the same figures; they differ in
// four labels and in a missing share (0 on the page, "–" in the document).
enum class ComparisonForm { Page, Document };

// The key figures of the rows, in table order; "Kapitalwert" and
// "Amortisation" only when a row has pricesComplete exactly true.
std::vector<ComparisonLine> variantComparisonLines(const Json& rows, ComparisonForm form = ComparisonForm::Page);

// What the rows' "Eigenverbrauchsquote" holds: the PV energy used or stored
// including the storage losses; with shared building supply the PV energy
// allocated in the building, which leaves the losses out.
std::string selfConsumptionNote(const Json& rows);

// "<name>: <source>" per row, "Hinterlegte Standortdaten" without a source.
std::vector<std::string> variantSourceLines(const Json& rows);

// "Abweichende Annahmen: <groups>. …" over the rows' projects, empty when
// their inputs do not differ.
std::string describeDifferingAssumptions(const Json& rows);

}  // namespace vantero
