/*
 * Decides whether a stored electrical design still belongs to its project, and adopts a design
 * proposal into a copy of the project. Both tasks rest on matchesFingerprint, which compares a
 * stored input text with the one built from the project now. Adoption writes the design,
 * system.inverterKw and system.phases together, and the currency test later holds that same power
 * against the selected design.
 */
#include "design/electrical_selection.hpp"

#include <cmath>

#include "design/electrical_inputs.hpp"
#include "design/string_design.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

namespace {

// The tolerance the park check uses for the same power: a sum of group
// powers such as 105.19999999999999 kW still equals a stored 105.2.
constexpr double kInverterKwTolerance = 1e-6;

}  // namespace

bool isElectricalYieldEnabled(const Json& project) {
    return jsonAt(jsonAt(jsonAt(project, "system"), "electricalYield"), "enabled") == Json(true);
}

bool isElectricalSelectionCurrent(const Json& project) {
    const Json& electrical = jsonAt(project, "electrical");
    const Json& selected = jsonAt(electrical, "selected");
    if (!electrical.is_object() || !selected.is_object()) return false;
    if (!matchesFingerprint(jsonAt(electrical, "fingerprint"), project)) return false;
    // A missing loadLimitAccepted counts as not accepted, while a missing loadLimitingRequired
    // asks for nothing.
    if (jsonAt(selected, "loadLimitingRequired") == true && jsonAt(electrical, "loadLimitAccepted") != true) {
        return false;
    }
    // The fingerprint does not cover inverterKw, so a later edit of that field alone is caught
    // here.
    const double difference =
        readNumber(jsonAt(jsonAt(project, "system"), "inverterKw")) - readNumber(jsonAt(selected, "acKw"));
    return std::abs(difference) <= kInverterKwTolerance;
}

Json applyStringDesignProposal(const Json& project, const Json& designResult, const Json& proposal,
                               const Json& catalog, bool loadLimitAccepted) {
    requireCondition(!isGroundParkProject(project), kParkStringsElsewhere);
    requireCondition(matchesFingerprint(jsonAt(designResult, "fingerprint"), project),
                     "Belegung oder Anforderungen wurden geändert. Vorschläge neu berechnen.");
    // Searched again for the proposal's inverter alone, so the stored
    // proposal is always the one the current inputs give.
    Json result = designStringsAndInverters(project, jsonAt(designResult, "module"),
                                            Json::array({jsonAt(proposal, "inverter")}),
                                            jsonAt(designResult, "options"), catalog);
    const Json* chosen = nullptr;
    // A match without conditions wins even when load limiting was accepted; a conditional match is
    // taken only with that acceptance.
    if (!result["matches"].empty()) {
        chosen = &result["matches"][0];
    } else if (loadLimitAccepted && !result["conditionalMatches"].empty()) {
        chosen = &result["conditionalMatches"][0];
    }
    requireCondition(chosen != nullptr, "Verschaltung ist nicht mehr gültig.");
    // Copied because chosen points into the lists that are set to null below.
    Json selected = *chosen;

    Json adopted = project;
    result["matches"] = nullptr;
    result["conditionalMatches"] = nullptr;
    result["rejected"] = nullptr;
    // Accepting a limit the chosen design does not need is stored as false.
    result["loadLimitAccepted"] = loadLimitAccepted && jsonAt(selected, "loadLimitingRequired") == Json(true);
    // Power and phases are read before selected is moved into the result.
    const Json acKw = selected["acKw"];
    const Json phases = jsonAt(jsonAt(selected["inverter"], "electrical"), "phases");
    result["selected"] = std::move(selected);
    adopted["electrical"] = std::move(result);
    adopted["system"]["inverterKw"] = acKw;
    adopted["system"]["phases"] = phases;
    raiseSchemaVersion(adopted);
    return adopted;
}

}  // namespace vantero
