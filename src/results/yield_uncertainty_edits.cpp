/*
 * Produces changed copies of a project's uncertainty record and checks each one before handing it
 * back. The value, component, correlation and switch edits share one path: copy, change, withdraw
 * the confirmation if the record differs from the stored one, then run the basic check. Confirming
 * takes its own path with a check that can be strict. Neither the project nor the record passed in
 * is modified, so storing the returned record is up to the caller.
 */
#include "results/yield_uncertainty_edits.hpp"

#include <string>
#include <unordered_set>

#include "document/clock.hpp"
#include "document/confirmation_rule.hpp"
#include "engine/electrical/yield_uncertainty.hpp"

namespace vantero {
namespace {

// The candidate exists only for the validation and is then discarded; a broken rule leaves this
// function as an exception. A project that is not an object is replaced by an empty one, so the
// record can still be checked.
void checkRecord(const Json& project, const Json& record, bool strict) {
    // A copy of the project in which only the two keys differ.
    Json candidate =
        project.is_object() ? objectWithout(project, {"schemaVersion", "yieldUncertainty"}) : Json::object();
    // The version is set for the check whatever the project holds, so the record is always judged
    // as part of a version 26 document.
    candidate["schemaVersion"] = 26;
    candidate["yieldUncertainty"] = record;
    validateYieldUncertainty(candidate, strict);
}

// A change of the stored record ends its confirmation; the record written
// back as it was keeps it.
Json unconfirmedChecked(const Json& project, Json record) {
    // The comparison is with the record stored in the project, not with the one the edit started
    // from. It runs before the check, so the check sees the record exactly as it will be returned.
    clearConfirmationOnChange(jsonAt(project, "yieldUncertainty"), record, "confirmed", false);
    checkRecord(project, record, false);
    return record;
}

}  // namespace

Json defaultYieldUncertainty() {
    return Json::object({{"version", 1},
                         {"enabled", false},
                         {"confirmed", false},
                         {"basis", ""},
                         {"source", ""},
                         {"normalizationFactor", 1.0},
                         {"years", 1},
                         {"annualCorrelation", 0.0},
                         {"correlationSource", ""},
                         {"components", Json::array()},
                         {"correlations", Json::array()}});
}

Json readYieldUncertainty(const Json& project) {
    const Json& stored = jsonAt(project, "yieldUncertainty");
    // The copy lets a caller edit the result without touching the project.
    return stored.is_object() ? deepCopyJson(stored) : defaultYieldUncertainty();
}

Json newUncertaintyComponent() {
    return Json::object({{"id", "u-" + std::to_string(activeClock().nowMicros())},
                         {"name", ""},
                         {"kind", "persistent"},
                         {"source", ""}});
}

Json newUncertaintyCorrelation(const Json& record) {
    const Json& components = jsonAt(record, "components");
    // Missing components give an empty id: with one component, a holds its id and b is "".
    auto idAt = [&](std::size_t i) {
        return components.is_array() && components.size() > i ? Json(jsonAt(components[i], "id")) : Json("");
    };
    return Json::object({{"a", idAt(0)}, {"b", idAt(1)}, {"rho", 0.0}, {"source", ""}});
}

Json yieldUncertaintyWithValues(const Json& project, const Json& values) {
    return unconfirmedChecked(project, values.is_object() ? deepCopyJson(values) : Json::object());
}

// A correlation survives only if both of its ids are among the new components. With u-1, u-2 and
// u-3, removing u-2 drops the pair u-1/u-2 and keeps u-1/u-3. The pairs are filtered before the
// check, so it never sees one that names a removed component.
Json yieldUncertaintyWithComponents(const Json& project, const Json& record, const Json& components) {
    Json changed = deepCopyJson(record);
    std::unordered_set<std::string> ids;
    for (const Json& component : components) {
        if (const Json& id = jsonAt(component, "id"); id.is_string()) ids.insert(id.get<std::string>());
    }
    Json kept = Json::array();
    for (const Json& correlation : jsonAt(record, "correlations")) {
        const Json& a = jsonAt(correlation, "a");
        const Json& b = jsonAt(correlation, "b");
        if (a.is_string() && b.is_string() && ids.count(a.get<std::string>()) && ids.count(b.get<std::string>())) {
            kept.push_back(correlation);
        }
    }
    changed["components"] = components;
    changed["correlations"] = std::move(kept);
    return unconfirmedChecked(project, std::move(changed));
}

Json yieldUncertaintyWithCorrelations(const Json& project, const Json& record, const Json& correlations) {
    Json changed = deepCopyJson(record);
    changed["correlations"] = correlations;
    return unconfirmedChecked(project, std::move(changed));
}

Json yieldUncertaintyWithEnabled(const Json& project, const Json& record, bool enabled) {
    Json changed = deepCopyJson(record);
    changed["enabled"] = enabled;
    return unconfirmedChecked(project, std::move(changed));
}

// Calls checkRecord directly, because unconfirmedChecked contains the step that withdraws a
// confirmation. If the check throws, no record is returned and the stored one stays as it was.
Json yieldUncertaintyConfirmed(const Json& project, const Json& record, bool confirmed) {
    Json changed = deepCopyJson(record);
    changed["confirmed"] = confirmed;
    checkRecord(project, changed, confirmed);
    return changed;
}

}  // namespace vantero
