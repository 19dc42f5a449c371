#include "design/electrical_selection.hpp"

#include "design/electrical_inputs.hpp"

namespace vantero {

bool isElectricalYieldEnabled(const Json& project) {
    return jsonAt(jsonAt(jsonAt(project, "system"), "electricalYield"), "enabled") == Json(true);
}

bool isElectricalSelectionCurrent(const Json& project) {
    const Json& electrical = jsonAt(project, "electrical");
    const Json& selected = jsonAt(electrical, "selected");
    if (!electrical.is_object() || !selected.is_object()) return false;
    if (!matchesFingerprint(jsonAt(electrical, "fingerprint"), project)) return false;
    if (jsonAt(selected, "loadLimitingRequired") == true && jsonAt(electrical, "loadLimitAccepted") != true) {
        return false;
    }
    return readNumber(jsonAt(jsonAt(project, "system"), "inverterKw")) == readNumber(jsonAt(selected, "acKw"));
}

}  // namespace vantero
