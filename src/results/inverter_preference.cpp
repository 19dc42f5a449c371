#include "results/inverter_preference.hpp"

#include "design/backup_power_requirements.hpp"
#include "design/product_checks.hpp"
#include "document/trim_text.hpp"

namespace vantero {

std::string describeInverterPreference(const Json& project) {
    const Json requirements = readBackupPowerRequirements(project);
    const std::string brand = valueText(jsonAt(requirements, "manufacturer"));
    const Json& mode = jsonAt(requirements, "mode");
    std::string text = "Wechselrichter-Marke: " + (brand.empty() ? std::string("alle") : brand) + ". ";
    if (textIs(mode, "emergency")) {
        text += "Notstrom für ausgewählte Verbraucher";
    } else if (textIs(mode, "backup")) {
        text += "Ersatzstrom für Haus / Anlage";
    } else {
        return text + "Kein Not- oder Ersatzstrom.";
    }
    return text + ": " + formatOneDecimalOrOpen(jsonAt(requirements, "loadKw")) + " kW gleichzeitige Dauerlast, " +
           valueText(jsonAt(requirements, "phases")) + "-phasig.";
}

bool isPlannedInverterArticle(const Json& item, const Json& plannedInverterId) {
    const Json& id = jsonAt(item, "id");
    return textIs(jsonAt(item, "category"), "inverter") && !id.is_null() && jsonEquals(id, plannedInverterId);
}

}  // namespace vantero
