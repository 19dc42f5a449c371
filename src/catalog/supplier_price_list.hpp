#pragma once
// A supplier's price list (CSV): read, matched to catalog articles by id or
// by manufacturer and article number, shown as planned changes and written
// in one transaction that re-checks every article it touches.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr std::size_t kPriceListMaxBytes = 2097152;
inline constexpr const char* kPriceTemplateName = "Vantero-Preisvorlage.csv";

// Records of trimmed cells; blank records dropped; 2 to 10,001 records.
std::vector<std::vector<std::string>> parsePriceListCsv(std::string_view text);

// {basis, updates [{id, name, old, price, before}], unmatched, matched}.
// The catalog is the in-memory catalog document.
Json buildPriceUpdatePreview(std::string_view text, const Json& catalog, const std::string& basis,
                             bool decimalComma);

// Writes the preview's prices in one immediate transaction; refuses the
// whole import when the basis or any article changed since the preview.
void applyPriceUpdates(const ProjectStore& store, const Json& preview);

// "<u> Änderungen · <m> zugeordnet · <x> nicht zugeordnet · Brutto|Netto".
std::string describePricePreview(const Json& preview);
// "<old> → <new> €" of one update, " · ACHTUNG: Nullpreis" for a new price of 0.
std::string describePriceChange(const Json& update);

// UTF-8 byte order mark and the header line.
std::string priceTemplateBytes();

}  // namespace vantero
