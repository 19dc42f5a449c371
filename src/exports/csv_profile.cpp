/*
 * Supplies the column presets and the default profile, and decides whether a given CSV profile may
 * be used. The table kCsvColumns is the reference for all of it: keys are accepted only when
 * listed there, and the "complete" preset is read from it. Validation stops at the first broken
 * rule, so code that runs after it can rely on the shape of columns, headers and unitMap.
 */
#include "exports/csv_profile.hpp"

#include <unordered_set>

#include "document/trim_text.hpp"

namespace vantero {
namespace {

// Length counts UTF-16 code units, so an emoji outside the basic plane counts as two.
bool isTextWithin(const Json& value, std::size_t limit) {
    return value.is_string() && utf16Length(value.get_ref<const std::string&>()) <= limit;
}

// Needs a string, as get_ref throws on other types; the callers run isTextWithin first.
bool isBlank(const Json& value) { return isBlankText(value.get_ref<const std::string&>()); }

}  // namespace

bool isCsvColumnKey(std::string_view key) {
    for (const CsvColumn& column : kCsvColumns) {
        if (key == column.key) return true;
    }
    return false;
}

// A new catalogue entry joins "complete" by itself, while the other two presets name their keys by
// hand. List order is column order: "compact" puts the article number before the name, unlike the
// catalogue.
Json csvPresetColumns(std::string_view preset) {
    Json columns = Json::array();
    if (preset == "complete") {
        for (const CsvColumn& column : kCsvColumns) columns.push_back(column.key);
    } else if (preset == "procurement") {
        for (const char* key : {"projectNumber", "variantName", "positionId", "source", "category", "manufacturer",
                                "name", "articleNumber", "quantity", "unit", "quantityOpen", "notes"}) {
            columns.push_back(key);
        }
    } else if (preset == "compact") {
        for (const char* key : {"articleNumber", "name", "quantity", "unit"}) columns.push_back(key);
    }
    return columns;
}

// Empty headers mean the default ones, and the unit map sends each unit to itself.
Json defaultCsvProfile() {
    return Json::object({{"preset", "complete"},
                         {"columns", csvPresetColumns("complete")},
                         {"headers", Json::object()},
                         {"unitMap", Json::object({{"Stück", "Stück"}, {"m", "m"}, {"System", "System"}})}});
}

void validateCsvProfile(const Json& profile) {
    requireCondition(profile.is_object(), "CSV-Profil ungültig.");
    const Json& preset = jsonAt(profile, "preset");
    // Only the name is checked, not whether columns match that preset; the columns list decides
    // what is written.
    requireCondition(textIs(preset, "complete") || textIs(preset, "procurement") || textIs(preset, "compact") ||
                         textIs(preset, "custom"),
                     "CSV-Vorlage ungültig.");
    const Json& columns = jsonAt(profile, "columns");
    // 21 is the size of kCsvColumns and must grow with it.
    requireCondition(columns.is_array() && !columns.empty() && columns.size() <= 21, "CSV-Spalten ungültig.");
    std::unordered_set<std::string> seen;
    for (const Json& column : columns) {
        // The order of the tests matters: get_ref needs a string, and insert reports false for a
        // key already seen, so ["name", "name"] fails at the second entry.
        requireCondition(column.is_string() && isCsvColumnKey(column.get_ref<const std::string&>()) &&
                             seen.insert(column.get<std::string>()).second,
                         "CSV-Spalte unbekannt oder doppelt.");
    }
    const Json& headers = jsonAt(profile, "headers");
    requireCondition(headers.is_object(), "CSV-Spaltennamen ungültig.");
    for (const auto& [key, header] : headers.items()) {
        requireCondition(isCsvColumnKey(key), "CSV-Spaltenname gehört zu keiner bekannten Spalte.");
        requireCondition(isTextWithin(header, 80), "CSV-Spaltenname: Text mit höchstens 80 Zeichen erforderlich.");
        requireCondition(!isBlank(header), "CSV-Spaltenname darf nicht leer sein.");
    }
    const Json& unitMap = jsonAt(profile, "unitMap");
    requireCondition(unitMap.is_object() && unitMap.size() <= 30, "CSV-Einheitenzuordnung ungültig.");
    for (const auto& [source, target] : unitMap.items()) {
        requireCondition(utf16Length(source) <= 40, "CSV-Ausgangseinheit: Text mit höchstens 40 Zeichen erforderlich.");
        requireCondition(isTextWithin(target, 40), "CSV-Zieleinheit: Text mit höchstens 40 Zeichen erforderlich.");
        requireCondition(!isBlankText(source) && !isBlank(target), "CSV-Einheiten dürfen nicht leer sein.");
    }
}

}  // namespace vantero
