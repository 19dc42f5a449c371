/*
 * Supplies, checks and stores the electrical yield record of a project. Readers get either the
 * stored record or the defaults, and the store path runs the check before it hands the record to
 * the controller. A refusal ends as a sentence in the editor state, not as an exception for the
 * caller.
 */
#include "design/electrical_yield_settings.hpp"

#include <exception>

#include "document/error_sentence.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

Json defaultElectricalYieldSettings() {
    Json s = Json::object();
    s["version"] = 1;
    s["enabled"] = false;
    s["confirmed"] = false;
    s["moduleId"] = "";
    s["inverterId"] = "";
    s["moduleFingerprint"] = "";
    s["inverterFingerprint"] = "";
    s["module"] = nullptr;
    s["inverter"] = nullptr;
    s["u0"] = 25.0;
    s["u1"] = 6.84;
    s["deltaT"] = 3.0;
    s["thermalSource"] = "";
    s["residualLoss"] = 0.0;
    s["lossSource"] = "";
    s["stringResistance"] = Json::object();
    s["batteryDevice"] = 0;
    s["batteryVoltage"] = nullptr;
    s["parkEquipment"] = Json::array();
    s["parkModule"] = nullptr;
    return s;
}

Json currentElectricalYieldSettings(const Json& project) {
    const Json& stored = jsonAt(jsonAt(project, "system"), "electricalYield");
    // A stored object is returned as it stands; keys it lacks are not filled in from the defaults.
    return stored.is_object() ? stored : defaultElectricalYieldSettings();
}

void checkElectricalYieldSettings(const Json& settings) {
    // The lenient rules read nothing but the record and the format version,
    // which the write raises to 23; a small stand-in project is enough.
    Json probe = Json::object();
    probe["schemaVersion"] = 23;
    probe["system"] = Json::object();
    probe["system"]["electricalYield"] = settings;
    validateElectricalYieldSettings(probe, false);
}

void storeElectricalYieldSettings(WorkspaceController& controller, DeviceProfilesEditorState& state,
                                  const Json& settings) {
    try {
        checkElectricalYieldSettings(settings);
        controller.setProjectField("system.electricalYield", settings);
        // Reached only when both the check and the write went through, so an earlier error stays
        // until a store succeeds or a new error replaces it.
        state.error.reset();
    } catch (const std::exception& error) {
        state.error = errorSentence(error);
    }
}

}  // namespace vantero
