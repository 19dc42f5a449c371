/*
 * Validates the inverter requirements record and builds the list of brands offered from the
 * catalog. The validator first checks the shape of the record and the range of each figure
 * present, then how the figures relate to each other; the strict mode adds the figures a
 * grid-failure supply cannot do without. The brand list and the backup query are independent of
 * it.
 */
#include "electrician_plan/inverter_requirements.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "design/backup_power_requirements.hpp"
#include "design/product_checks.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// Powers up to 1000 kW or kVA, the peak duration up to an hour; the labels
// are the editor's.
double boundOf(std::string_view key) { return key == "peakSeconds" ? 3600.0 : 1000.0; }

// Present figures only; missing and null values are checked where the
// strict rules require them.
void requireFigure(const Json& record, std::string_view key) {
    // Looks up the label for the message by key; a key without an entry in the label list is not
    // checked at all. Zero is refused, since the lower limit is 0.001.
    for (const BackupLabel& field : backupLoadFieldLabels()) {
        if (key == field.key) {
            requireNumberInRange(jsonAt(record, field.key), field.label, Json(0.001), Json(boundOf(key)));
        }
    }
}

}  // namespace

void validateInverterRequirements(const Json& record, bool strict) {
    requireCondition(record.is_object() && numberIs(jsonAt(record, "version"), 1),
                     "Wechselrichter-Anforderungen ungültig.");
    requireTextMaxLength(jsonAt(record, "manufacturer"), "Wechselrichter-Marke", 160);
    const Json& mode = jsonAt(record, "mode");
    requireCondition(textIs(mode, "none") || textIs(mode, "emergency") || textIs(mode, "backup"),
                     "Not-/Ersatzstromwahl ungültig.");
    const Json& phases = jsonAt(record, "phases");
    requireCondition(numberIs(phases, 1) || numberIs(phases, 3), "Phasen im Inselbetrieb wählen.");
    // Runs in both modes and ahead of the comparisons below, so those read only figures already in
    // range.
    for (const BackupLabel& field : backupLoadFieldLabels()) {
        if (isPresent(record, field.key)) requireFigure(record, field.key);
    }
    const bool supplyWanted = strict && !textIs(mode, "none");
    if (supplyWanted) requireFigure(record, "loadKw");
    const bool hasLoadKw = isPresent(record, "loadKw");
    const bool hasLoadKva = isPresent(record, "loadKva");
    // Apparent power cannot be below active power: 5 kW with 4 kVA is refused, 5 kW with 5 kVA
    // passes. With one of the two missing there is nothing to compare.
    if (hasLoadKw && hasLoadKva) {
        requireCondition(readNumber(jsonAt(record, "loadKva")) >= readNumber(jsonAt(record, "loadKw")),
                         "Scheinleistung (kVA) darf nicht kleiner als Wirkleistung (kW) sein.");
    }
    // Peak power and its duration belong together: giving one makes the other required, giving
    // neither is fine.
    if (supplyWanted && (isPresent(record, "peakKva") || isPresent(record, "peakSeconds"))) {
        requireFigure(record, "peakKva");
        requireFigure(record, "peakSeconds");
        // The peak includes the running load. With 3 kW and 4 kVA the base is 4, so a peak of 3.5
        // kVA is refused; without loadKva the base is loadKw, which was required above.
        const double base = readNumber(jsonAt(record, hasLoadKva ? "loadKva" : "loadKw"));
        requireCondition(readNumber(jsonAt(record, "peakKva")) >= base,
                         "Gesamte Anlaufspitze einschließlich der übrigen Verbraucher eintragen.");
    }
}

// A mode other than the text "none" counts as selected.
bool isBackupPowerSelected(const Json& project) {
    return !textIs(jsonAt(readBackupPowerRequirements(project), "mode"), "none");
}

std::vector<std::string> listCatalogInverterManufacturers(const Json& articles) {
    std::vector<std::pair<std::string, std::string>> brands;  // folded form, spelling
    std::set<std::string> folded;
    if (!articles.is_array()) return {};
    for (const Json& article : articles) {
        if (!textIs(jsonAt(article, "category"), "inverter")) continue;
        const std::string name(trimWhitespace(valueText(jsonAt(article, "manufacturer"))));
        if (name.empty()) continue;
        std::string key = normalizeTextKey(Json(name));
        // The set decides by folded form and the list keeps the first spelling, so "Alpha"
        // followed by " ALPHA " yields one entry, "Alpha". The key is moved only after the set has
        // its own copy.
        if (folded.insert(key).second) brands.emplace_back(std::move(key), name);
    }
    std::stable_sort(brands.begin(), brands.end(),
                     [](const auto& a, const auto& b) { return utf16Less(a.first, b.first); });
    std::vector<std::string> names;
    names.reserve(brands.size());
    for (auto& brand : brands) names.push_back(std::move(brand.second));
    return names;
}

}  // namespace vantero
