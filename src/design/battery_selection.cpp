/*
 * Holds the state of the battery card and moves it between the screen, the project's design
 * choices and the adopted batterySelection. A pair under test lives in the design choice "battery"
 * and changes nothing in the plan until it is applied; applying demands a "compatible" rating,
 * writes the battery's figures into the project and clears the choice. Edits to a device or text
 * withdraw the confirmation, so the conditions have to be ticked again before the pair can be
 * applied. Removal goes the other way and turns the adopted pair back into an unconfirmed choice.
 */
#include "design/battery_selection.hpp"

#include "design/battery_compatibility.hpp"
#include "design/design_choices.hpp"
#include "document/schema_version.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

const Json& selectedProposal(const Json& project) { return jsonAt(jsonAt(project, "electrical"), "selected"); }

// Returns a reference into the catalog, or to a static null that outlives the call. The first
// article with the id wins, as in the compatibility rating.
const Json& catalogArticle(const Json& catalog, const std::string& id) {
    static const Json none;
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return none;
    for (const Json& article : products) {
        if (textIs(jsonAt(article, "id"), id)) return article;
    }
    return none;
}

// These five keys also serve as the list of fields that the functions below copy between card,
// choice and adopted selection. A field missing here would be lost on the way.
Json emptySelection() {
    return Json::object({{"inverterFirmware", ""},
                         {"batteryFirmware", ""},
                         {"verificationNote", ""},
                         {"ruleStamp", ""},
                         {"conditionsConfirmed", false}});
}

// The first offer position of the category that names a catalog article:
// the device the adopted offer prices.
std::string offeredDeviceId(const Json& project, const char* category) {
    const Json& items = jsonAt(project, "offerItems");
    if (!items.is_array()) return {};
    for (const Json& item : items) {
        // Positions without a usable id are passed over, so a later position of the same category
        // can still supply the device.
        if (textIs(jsonAt(item, "category"), category) && jsonAt(item, "id").is_string() && !item["id"].get_ref<const std::string&>().empty()) {
            return item["id"].get<std::string>();
        }
    }
    return {};
}

}  // namespace

BatterySelectionCardState initialBatterySelectionState(const Json& project) {
    BatterySelectionCardState state;
    const Json& stored = jsonAt(project, "batterySelection");
    const Json& adoptedInverter = jsonAt(jsonAt(selectedProposal(project), "inverter"), "id");
    // The adopted design's inverter outranks the one stored with the battery, so the card starts
    // with the device the plan uses.
    state.inverterId = adoptedInverter.is_string() ? adoptedInverter.get<std::string>()
                                                   : textOf(jsonAt(stored, "inverterId"));
    state.batteryId = textOf(jsonAt(stored, "batteryId"));
    // Without a stored pair the devices of the adopted offer are preselected.
    if (state.inverterId.empty()) state.inverterId = offeredDeviceId(project, "inverter");
    // A stored selection with an empty battery id stays empty; only a project without any
    // selection takes the battery from the offer. The inverter has no such condition.
    if (state.batteryId.empty() && !stored.is_object()) state.batteryId = offeredDeviceId(project, "battery");
    state.selection = stored.is_object() ? deepCopyJson(stored) : emptySelection();
    return state;
}

BatterySelectionCardState batteryCardState(const Json& project) {
    const Json& held = storedDesignChoice(project, "battery");
    if (!held.is_object()) return initialBatterySelectionState(project);
    BatterySelectionCardState state;
    state.inverterId = textOf(jsonAt(held, "inverterId"));
    state.batteryId = textOf(jsonAt(held, "batteryId"));
    state.selection = emptySelection();
    // Walks the default keys rather than the held ones: missing fields keep their default, and
    // keys the card does not know stay out of its state.
    for (const auto& [key, value] : state.selection.items()) {
        if (isPresent(held, key)) value = held[key];
    }
    return state;
}

// Writes all seven fields each time, with defaults for absent ones, so that two records can be
// compared as canonical text.
Json batteryChoiceRecord(const BatterySelectionCardState& state) {
    Json record = Json::object({{"inverterId", state.inverterId}, {"batteryId", state.batteryId}});
    const Json empty = emptySelection();
    for (const auto& [key, value] : empty.items()) {
        const Json& held = jsonAt(state.selection, key);
        record[key] = held.is_null() ? value : held;
    }
    return record;
}

// Writes to one of two places: to the adopted selection if the card shows that pair and no choice
// is held, else to the design choice. An unchanged state causes no edit.
void storeBatteryCardState(WorkspaceController& controller, const BatterySelectionCardState& state) {
    Json record = batteryChoiceRecord(state);
    const Json& held = storedDesignChoice(controller.project(), "battery");
    // While no other pair is under test the card shows the adopted one:
    // its firmware texts and its tick are those of the plan's system, so a
    // change there is one of the adopted pair and ends its check.
    const Json& adopted = jsonAt(controller.project(), "batterySelection");
    if (!held.is_object() && adopted.is_object() && textIs(jsonAt(adopted, "inverterId"), state.inverterId) &&
        textIs(jsonAt(adopted, "batteryId"), state.batteryId)) {
        // Starting from a copy keeps what the card does not edit, such as the ids and the unit
        // count.
        Json next = deepCopyJson(adopted);
        const Json texts = emptySelection();
        for (const auto& [key, value] : texts.items()) next[key] = record[key];
        if (canonicalJson(next) == canonicalJson(adopted)) return;
        // The scope object has to stay alive until the commit below is done, so it needs a name of
        // its own.
        const EditTargetScope target({"batterySelection"});
        controller.commitProjectEdit([&](Json& project) { project["batterySelection"] = std::move(next); });
        return;
    }
    // With no choice held, the record is compared with what the card would show anyway. Merely
    // opening the card with its preselected devices thus stores nothing.
    const Json shown = batteryChoiceRecord(batteryCardState(controller.project()));
    if (held.is_object() ? canonicalJson(held) == canonicalJson(record) : canonicalJson(shown) == canonicalJson(record)) {
        return;
    }
    const EditTargetScope target({std::string(kDesignChoicesKey) + ".battery"});
    controller.commitProjectEdit([&](Json& project) { setDesignChoice(project, "battery", std::move(record)); },
                                 false);
}

int adoptedInverterUnits(const Json& project) {
    const Json& units = jsonAt(selectedProposal(project), "units");
    // Without a stored count one inverter is assumed. A fraction would be cut off: 2.5 becomes 2.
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
    // Tick and stamp belong to the pair as a whole, so changing either device clears both.
    state.selection["conditionsConfirmed"] = false;
    state.selection["ruleStamp"] = "";
}

void setBatteryCardText(BatterySelectionCardState& state, const std::string& key, const std::string& text) {
    if (textIs(jsonAt(state.selection, key), text)) return;
    state.selection[key] = text;
    // The stamp may stay, since the rule is the same; without the tick the rating remains
    // "conditional" anyway.
    state.selection["conditionsConfirmed"] = false;
}

void confirmBatteryConditions(BatterySelectionCardState& state, const Json& rule, bool confirmed) {
    state.selection["conditionsConfirmed"] = confirmed;
    // The stamp records which rule text the user saw. It is also written when the tick is taken
    // away, which does no harm because the rating demands both.
    state.selection["ruleStamp"] = canonicalJson(rule);
}

// Rates the pair first and throws the reason unless it is "compatible". The changes go into a
// copy, so the given project stays as it was.
Json buildBatteryCombinationProject(const Json& project, const Json& catalog, const std::string& inverterId,
                                    const std::string& batteryId, const Json& selection, int units) {
    const Json evaluation = evaluateInverterBatteryCompatibility(catalog, inverterId, batteryId, units, selection);
    requireCondition(textIs(jsonAt(evaluation, "status"), "compatible"), textOf(jsonAt(evaluation, "reason")));
    // Reading the key on a const value requires that it exists. The check above ensures this,
    // because a "compatible" result carries its rule.
    const Json& rule = evaluation["rule"];

    Json next = deepCopyJson(project);
    const Json& battery = catalogArticle(catalog, batteryId);
    const Json& inverter = catalogArticle(catalog, inverterId);
    // An existing electrical section already has its inverter, so the system figures are taken
    // from the catalog article only when there is none.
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
    // The project has one power figure for both directions, so the smaller limit applies: 5 kW
    // charge and 4.6 kW discharge give 4.6.
    next["battery"]["powerKw"] = readNumber(charge) < readNumber(discharge) ? charge : discharge;

    Json stored = selection.is_object() ? deepCopyJson(selection) : Json::object();
    stored["inverterId"] = inverterId;
    stored["batteryId"] = batteryId;
    // Rewritten in canonical form, so later ratings match it by plain text comparison.
    stored["ruleStamp"] = canonicalJson(rule);
    stored["units"] = units;
    next["batterySelection"] = std::move(stored);
    // The pair under test is the adopted one now.
    setDesignChoice(next, "battery", Json());
    return next;
}

void applyInverterBatteryCombination(WorkspaceController& controller, const std::string& inverterId,
                                     const std::string& batteryId, const Json& selection) {
    const Json& project = controller.project();
    if (isPresent(project, "electrical")) {
        // With a design adopted, the battery must go with its inverter; another one would
        // contradict the string layout. Without an electrical section any rated pair may be
        // applied.
        requireCondition(textIs(jsonAt(jsonAt(selectedProposal(project), "inverter"), "id"), inverterId),
                         "Der Wechselrichter muss zum übernommenen Verschaltungsvorschlag passen.");
    }
    const Json next = buildBatteryCombinationProject(project, controller.catalog(), inverterId, batteryId, selection,
                                                     adoptedInverterUnits(project));
    // Reached only if the build did not throw, so a refused pair leaves the open project
    // untouched.
    controller.replaceCurrentProject(next, controller.projectId());
}

void removeBatterySelection(WorkspaceController& controller, const BatterySelectionCardState& state) {
    // The chosen ids and texts stay under test, unconfirmed.
    BatterySelectionCardState kept = state;
    kept.selection["conditionsConfirmed"] = false;
    Json record = batteryChoiceRecord(kept);
    const EditTargetScope target({"batterySelection", std::string(kDesignChoicesKey) + ".battery"});
    controller.commitProjectEdit(
        [&](Json& project) {
            // Both changes happen in one edit: the plan loses its battery selection and the card
            // keeps the pair, with no state in between where it is in neither place.
            project.erase("batterySelection");
            setDesignChoice(project, "battery", std::move(record));
        },
        true);
}

}  // namespace vantero
