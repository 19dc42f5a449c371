#include "design/battery_selection.hpp"

#include "design/battery_compatibility.hpp"
#include "document/schema_version.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

const Json& selectedProposal(const Json& project) { return jsonAt(jsonAt(project, "electrical"), "selected"); }

const Json& catalogArticle(const Json& catalog, const std::string& id) {
    static const Json none;
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return none;
    for (const Json& article : products) {
        if (textIs(jsonAt(article, "id"), id)) return article;
    }
    return none;
}

Json emptySelection() {
    return Json::object({{"inverterFirmware", ""},
                         {"batteryFirmware", ""},
                         {"verificationNote", ""},
                         {"ruleStamp", ""},
                         {"conditionsConfirmed", false}});
}

}  // namespace

BatterySelectionCardState initialBatterySelectionState(const Json& project) {
    BatterySelectionCardState state;
    const Json& stored = jsonAt(project, "batterySelection");
    const Json& adoptedInverter = jsonAt(jsonAt(selectedProposal(project), "inverter"), "id");
    state.inverterId = adoptedInverter.is_string() ? adoptedInverter.get<std::string>()
                                                   : textOf(jsonAt(stored, "inverterId"));
    state.batteryId = textOf(jsonAt(stored, "batteryId"));
    state.selection = stored.is_object() ? deepCopyJson(stored) : emptySelection();
    return state;
}

int adoptedInverterUnits(const Json& project) {
    const Json& units = jsonAt(selectedProposal(project), "units");
    return units.is_number() ? static_cast<int>(readNumber(units)) : 1;
}

Json evaluateBatteryCard(const Json& project, const Json& catalog, const BatterySelectionCardState& state) {
    return evaluateInverterBatteryCompatibility(catalog, state.inverterId, state.batteryId,
                                                adoptedInverterUnits(project), state.selection);
}

void chooseBatteryCardDevice(BatterySelectionCardState& state, bool inverter, const std::string& id) {
    std::string& chosen = inverter ? state.inverterId : state.batteryId;
    // The device chosen again keeps the check.
    if (chosen == id) return;
    chosen = id;
    state.selection["conditionsConfirmed"] = false;
    state.selection["ruleStamp"] = "";
}

void setBatteryCardText(BatterySelectionCardState& state, const std::string& key, const std::string& text) {
    if (textIs(jsonAt(state.selection, key), text)) return;
    state.selection[key] = text;
    state.selection["conditionsConfirmed"] = false;
}

void confirmBatteryConditions(BatterySelectionCardState& state, const Json& rule, bool confirmed) {
    state.selection["conditionsConfirmed"] = confirmed;
    state.selection["ruleStamp"] = canonicalJson(rule);
}

Json buildBatteryCombinationProject(const Json& project, const Json& catalog, const std::string& inverterId,
                                    const std::string& batteryId, const Json& selection, int units) {
    const Json evaluation = evaluateInverterBatteryCompatibility(catalog, inverterId, batteryId, units, selection);
    requireCondition(textIs(jsonAt(evaluation, "status"), "compatible"), textOf(jsonAt(evaluation, "reason")));
    const Json& rule = evaluation["rule"];

    Json next = deepCopyJson(project);
    const Json& battery = catalogArticle(catalog, batteryId);
    const Json& inverter = catalogArticle(catalog, inverterId);
    if (!isPresent(next, "electrical")) {
        const Json& electrical = jsonAt(inverter, "electrical");
        next["system"]["inverterKw"] = jsonAt(electrical, "acKw");
        next["system"]["phases"] = jsonAt(electrical, "phases");
    }
    next["battery"]["enabled"] = true;
    raiseSchemaVersion(next);
    next["battery"]["usableKwh"] = jsonAt(jsonAt(battery, "batterySpec"), "usableKwh");
    const Json& charge = jsonAt(rule, "maxChargeKw");
    const Json& discharge = jsonAt(rule, "maxDischargeKw");
    next["battery"]["powerKw"] = readNumber(charge) < readNumber(discharge) ? charge : discharge;

    Json stored = selection.is_object() ? deepCopyJson(selection) : Json::object();
    stored["inverterId"] = inverterId;
    stored["batteryId"] = batteryId;
    stored["ruleStamp"] = canonicalJson(rule);
    stored["units"] = units;
    next["batterySelection"] = std::move(stored);
    return next;
}

void applyInverterBatteryCombination(WorkspaceController& controller, const std::string& inverterId,
                                     const std::string& batteryId, const Json& selection) {
    const Json& project = controller.project();
    if (isPresent(project, "electrical")) {
        requireCondition(textIs(jsonAt(jsonAt(selectedProposal(project), "inverter"), "id"), inverterId),
                         "Der Wechselrichter muss zum übernommenen Verschaltungsvorschlag passen.");
    }
    const Json next = buildBatteryCombinationProject(project, controller.catalog(), inverterId, batteryId, selection,
                                                     adoptedInverterUnits(project));
    controller.replaceCurrentProject(next, controller.projectId());
}

void removeBatterySelection(WorkspaceController& controller) {
    Json& project = controller.project();
    if (project.is_object()) project.erase("batterySelection");
    const EditTargetScope target({"batterySelection"});
    controller.markProjectChanged(true);
}

}  // namespace vantero
