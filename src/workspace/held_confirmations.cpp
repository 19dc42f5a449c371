#include "workspace/held_confirmations.hpp"

#include <algorithm>

#include "engine/energy/price_status.hpp"
#include "single_line/metering_stamp.hpp"

namespace vantero {
namespace {

bool isTrueAt(const Json& record, const char* key) {
    const Json& value = jsonAt(record, key);
    return value.is_boolean() && value.get<bool>();
}

}  // namespace

std::vector<std::string> heldConfirmations(const Json& project) {
    std::vector<std::string> held;
    if (!project.is_object()) return held;
    if (arePricesConfirmed(project)) held.emplace_back("Anlagenpreise vollständig erfasst und geprüft");
    const Json& design = jsonAt(project, "electricalDesign");
    // The stamp is hashed only while the approval is given.
    if (isTrueAt(design, "meteringApproved") && isMeteringApprovalCurrent(project)) {
        held.emplace_back("Freigabe des konkreten Messkonzepts liegt vor");
    }
    const Json& consumption = jsonAt(project, "consumption");
    if (isTrueAt(jsonAt(consumption, "management"), "confirmed")) {
        held.emplace_back("Tarif, Reserve und täglich verschiebbare Anteile geprüft");
    }
    if (isTrueAt(jsonAt(consumption, "timeline"), "confirmed")) {
        held.emplace_back("Lastabgrenzung, Zeitfenster, Quellen und gegebenenfalls Wärmeparameter geprüft");
    }
    const Json& yield = jsonAt(jsonAt(project, "system"), "electricalYield");
    if (isTrueAt(yield, "confirmed")) {
        held.emplace_back("Gerätezuordnung, Zellaufbau, Kennlinien, Temperatur- und Verlustannahmen geprüft");
    }
    if (isTrueAt(jsonAt(yield, "optimizer"), "confirmed")) {
        held.emplace_back("Herstellergrenzen, Zubehör und Kompatibilität der gewählten Geräte geprüft");
    }
    return held;
}

std::vector<std::string> clearedConfirmations(const Json& before, const Json& after) {
    const std::vector<std::string> was = heldConfirmations(before);
    if (was.empty()) return {};
    const std::vector<std::string> now = heldConfirmations(after);
    std::vector<std::string> cleared;
    for (const std::string& label : was) {
        if (std::find(now.begin(), now.end(), label) == now.end()) cleared.push_back(label);
    }
    return cleared;
}

std::string clearedConfirmationsSentence(const std::vector<std::string>& labels) {
    if (labels.empty()) return {};
    std::string named;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) named += i + 1 == labels.size() ? " und " : ", ";
        named += "„" + labels[i] + "“";
    }
    return named + " aufgehoben: Die geprüften Angaben wurden geändert. Bitte erneut prüfen.";
}

}  // namespace vantero
