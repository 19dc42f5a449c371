/*
 * Words the customer's backup power requirements as one sentence and tests whether a catalog item
 * is the planned inverter. The two functions share no state; both only read the records they are
 * given.
 */
#include "results/inverter_preference.hpp"

#include "design/backup_power_requirements.hpp"
#include "design/product_checks.hpp"
#include "document/figure_text.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// A count as a person reads it ("3", never "3.0"); a stored text as it stands.
std::string countText(const Json& value) {
    return value.is_number() ? figureText(value, Figure::Count) : valueText(value);
}

}  // namespace

std::string describeInverterPreference(const Json& project) {
    const Json requirements = readBackupPowerRequirements(project);
    const std::string brand = valueText(jsonAt(requirements, "manufacturer"));
    const Json& mode = jsonAt(requirements, "mode");
    std::string text = "Wechselrichter-Marke: " + (brand.empty() ? std::string("alle") : brand) + ". ";
    const BackupLabel* chosen = nullptr;
    // The front entry supplies the text for "none" and for an unknown mode, so it must stay the
    // "none" entry; chosen keeps pointing into this table after the loop.
    for (const BackupLabel& label : backupModeLabels()) {
        if (textIs(mode, label.key)) chosen = &label;
    }
    // An unknown mode reads as "none", as the record's default.
    if (chosen == nullptr || textIs(mode, "none")) return text + backupModeLabels().front().label + ".";
    return text + backupModeLabel(project, *chosen) + ": " + formatOneDecimalOrOpen(jsonAt(requirements, "loadKw")) + " kW gleichzeitige Dauerlast, " +
           countText(jsonAt(requirements, "phases")) + "-phasig.";
}

bool isPlannedInverterArticle(const Json& item, const Json& plannedInverterId) {
    const Json& id = jsonAt(item, "id");
    // A null id never matches; otherwise an item without an id would pass while no inverter is
    // planned.
    return textIs(jsonAt(item, "category"), "inverter") && !id.is_null() && jsonEquals(id, plannedInverterId);
}

}  // namespace vantero
