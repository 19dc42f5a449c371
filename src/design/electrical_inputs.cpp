#include "design/electrical_inputs.hpp"

#include "design/backup_power_requirements.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

Json selectOptimizerDesignFields(const Json& optimizerSettings) {
    Json fields = Json::object();
    for (const char* key : {"mode", "inverterId", "source", "compatibilitySource", "inputMaxV", "inputMaxIsc",
                            "inputMaxW", "outputMaxV", "outputMaxI", "minString", "maxString", "maxStringW",
                            "fixedVoltage", "systemMaxVoltage", "stringIsc"}) {
        fields[key] = jsonAt(optimizerSettings, key);
    }
    return fields;
}

std::string serializeElectricalInputs(const Json& project) {
    const Json& system = jsonAt(project, "system");
    Json inputs = Json::object();
    inputs["surfaces"] = jsonAt(system, "surfaces");

    // Only a fixed-bus optimizer sets the string voltage; a buck optimizer
    // leaves the string design as it is.
    if (isYieldOptimizerEnabled(project)) {
        const Json* settings = readYieldOptimizerSettings(project);
        if (settings != nullptr && textIs(jsonAt(*settings, "mode"), "fixedBus"))
            inputs["optimizerDesign"] = selectOptimizerDesignFields(*settings);
    }
    inputs["moduleCount"] = jsonAt(system, "moduleCount");
    inputs["modulePowerWp"] = jsonAt(system, "modulePowerWp");
    inputs["roof"] = jsonAt(project, "roof");

    const Json& requirements = jsonAt(project, "inverterRequirements");
    if (!requirements.is_null()) inputs["inverterRequirements"] = requirements;

    // Without a backup wish the storage choice does not touch the design.
    if (!textIs(jsonAt(readBackupPowerRequirements(project), "mode"), "none")) {
        inputs["backupStorage"] = {{"enabled", jsonAt(jsonAt(project, "battery"), "enabled")},
                                   {"selection", jsonAt(project, "batterySelection")}};
    }
    return canonicalJson(inputs);
}

bool matchesFingerprint(const Json& stored, const Json& project) {
    if (!stored.is_string()) return false;
    try {
        const Json parsed = parseJson(stored.get_ref<const std::string&>());
        checkImportedJson(parsed);
        return canonicalJson(parsed) == serializeElectricalInputs(project);
    } catch (const std::exception&) {
        // Text that is no valid JSON, or inputs that cannot be written,
        // match nothing.
        return false;
    }
}

}  // namespace vantero
