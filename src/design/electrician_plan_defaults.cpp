/*
 * Builds the default records of the electrical plan and decides whether a stored plan counts as
 * part of the project. The plan default embeds a fresh assessment record, while cables start as an
 * empty list to which records from newCableRecord fit. Switching the scope works on a copy and
 * returns only the plan record, so the caller has to store it in the project.
 */
#include "design/electrician_plan_defaults.hpp"

namespace vantero {

Json defaultAssessmentRecord() {
    const std::string empty;
    return Json::object({{"status", "unknown"},
                         {"reasons", Json::array()},
                         {"findings", empty},
                         {"measures", empty},
                         {"replacementReason", empty},
                         {"source", empty},
                         {"reviewer", empty},
                         {"date", empty},
                         {"stamp", empty}});
}

Json defaultElectricalDesign() {
    const std::string empty;
    return Json::object({{"version", 2},
                         {"enabled", false},
                         {"voltageLevel", "unknown"},
                         {"gridOperator", empty},
                         {"tabSource", empty},
                         {"tabDate", empty},
                         {"connectionKw", 0.0},
                         {"exportKw", 0.0},
                         {"networkSystem", empty},
                         {"metering", "unknown"},
                         {"meteringReference", empty},
                         {"meteringApproved", false},
                         {"meteringStamp", empty},
                         {"cabinet", empty},
                         {"cabinetAssessment", defaultAssessmentRecord()},
                         {"transformer", empty},
                         {"protection", empty},
                         {"referencePoint", empty},
                         {"cables", Json::array()},
                         {"reviews", Json::object()}});
}

// The id is taken over unchecked, so the caller must keep it unique. Length, current and the
// protection values start at 0, whereas voltage, section and temperature start with usable
// figures.
Json newCableRecord(const std::string& id) {
    const std::string empty;
    return Json::object({{"id", id},
                         {"name", "Neue Leitung"},
                         {"from", empty},
                         {"to", empty},
                         {"circuit", "ac3"},
                         {"material", "cu"},
                         {"section", 6.0},
                         {"length", 0.0},
                         {"allowance", 0.0},
                         {"voltage", 400.0},
                         {"current", 0.0},
                         {"temperature", 70.0},
                         {"cosPhi", 1.0},
                         {"reactance", 0.08},
                         {"reactiveSign", 1},
                         {"r20OhmKm", 0.0},
                         {"dropLimit", 1.0},
                         {"installation", empty},
                         {"source", empty},
                         {"iz", 0.0},
                         {"in", 0.0},
                         {"i2", 0.0},
                         {"faultKa", 0.0},
                         {"tripSeconds", 0.0},
                         {"k", 0.0},
                         {"route", Json::array()}});
}

bool isElectricalDesignEnabled(const Json& project) {
    const Json& design = jsonAt(project, "electricalDesign");
    if (!design.is_object()) return false;
    const Json& enabled = jsonAt(design, "enabled");
    // Version 1 counts as enabled whatever its enabled field says. For version 2 the field must be
    // a real boolean: a stored 1 or "true" gives false, and the type test also keeps get<bool>
    // from throwing.
    return numberIs(jsonAt(design, "version"), 1) || (enabled.is_boolean() && enabled.get<bool>());
}

Json setElectricalPlanScope(const Json& project, bool enabled) {
    const Json& stored = jsonAt(project, "electricalDesign");
    // The stored record is copied, so captured cables and reviews survive switching the plan off
    // and on again.
    Json design = stored.is_object() ? Json(stored) : defaultElectricalDesign();
    // Needed for switching off: a record left at version 1 would still count as enabled with
    // enabled set to false.
    design["version"] = 2;
    design["enabled"] = enabled;
    return design;
}

}  // namespace vantero
