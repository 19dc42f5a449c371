#pragma once
// The CSV profile of the hand-off section: which material-list columns are
// written, in which order, under which header, and how units are renamed.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

struct CsvColumn {
    const char* key;
    const char* header;  // default header
};

// The 21 columns in catalogue order.
inline constexpr CsvColumn kCsvColumns[] = {
    {"formatVersion", "Formatversion"},   {"fingerprint", "Datenfingerabdruck"},
    {"generatedAt", "Exportiert am"},     {"projectId", "Projekt-ID"},
    {"projectNumber", "Projektnummer"},   {"customerName", "Kunde"},
    {"customerStreet", "Straße"},         {"customerCity", "Ort"},
    {"variantId", "Variante-ID"},         {"variantGroupId", "Variantengruppe"},
    {"variantName", "Variante"},          {"positionId", "Positions-ID"},
    {"source", "Herkunft"},               {"category", "Kategorie"},
    {"manufacturer", "Hersteller"},       {"name", "Artikel"},
    {"articleNumber", "Artikelnummer"},   {"quantity", "Menge"},
    {"unit", "Einheit"},                  {"quantityOpen", "Menge offen"},
    {"notes", "Hinweis"},
};

bool isCsvColumnKey(std::string_view key);
// The columns of a preset ("complete", "procurement", "compact"); an empty
// list for "custom" and unknown names.
Json csvPresetColumns(std::string_view preset);

Json defaultCsvProfile();
// Throws a FormatError with the first broken rule.
void validateCsvProfile(const Json& profile);

}  // namespace vantero
