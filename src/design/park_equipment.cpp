/*
 * Builds the settings copies behind the park section and runs the string assignment on them. The
 * with functions copy the settings, change one key and give old and new to
 * clearConfirmationOnChange; they store nothing. assignParkStringsInto reads equipment and options
 * through the same working functions, runs the search and returns a new project; only
 * applyParkStringAssignment hands a project to the controller.
 */
#include "design/park_equipment.hpp"

#include <exception>
#include <utility>

#include "document/confirmation_rule.hpp"
#include "design/design_options.hpp"
#include "design/park_strings.hpp"
#include "design/product_checks.hpp"
#include "document/error_sentence.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

const Json& parkBlocks(const Json& project) { return jsonAt(jsonAt(project, "groundPark"), "blocks"); }

}  // namespace

// Follows the blocks, not the stored list: with groups A, B and stored entries B, C the result is
// a new entry for A and the stored one for B, while C drops out. Without a blocks array the list
// is empty.
Json workingParkEquipment(const Json& project, const Json& settings) {
    Json list = Json::array();
    const Json& blocks = parkBlocks(project);
    if (!blocks.is_array()) return list;
    const Json& stored = jsonAt(settings, "parkEquipment");
    for (const Json& block : blocks) {
        const Json& id = jsonAt(block, "id");
        const Json* found = nullptr;
        if (stored.is_array()) {
            for (const Json& entry : stored) {
                if (jsonAt(entry, "id") == id) {
                    found = &entry;
                    break;
                }
            }
        }
        list.push_back(found ? *found : Json{{"id", id}, {"inverter", nullptr}, {"curve", nullptr}});
    }
    return list;
}

// Stored options are taken whole; a partly filled object gets no defaults merged in.
Json workingParkOptions(const Json& settings) {
    const Json& options = jsonAt(settings, "parkOptions");
    return options.is_object() ? options : defaultDesignOptions();
}

Json withParkModule(const Json& settings, const Json& article) {
    Json next = settings;
    next["parkModule"] = deepCopyJson(article);
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

// Stores the whole working list, so other groups without an entry gain one here and entries of
// removed groups go. An id no group has changes no entry's inverter.
Json withParkInverter(const Json& project, const Json& settings, const std::string& groupId, const Json& article) {
    Json list = workingParkEquipment(project, settings);
    for (Json& entry : list) {
        if (!textIs(jsonAt(entry, "id"), groupId)) continue;
        Json copy = entry;
        copy["inverter"] = deepCopyJson(article);
        copy["curve"] = jsonAt(jsonAt(jsonAt(article, "manufacturerSpec"), "deviceImport"), "inverterCurve");
        entry = std::move(copy);
    }
    Json next = settings;
    next["parkEquipment"] = std::move(list);
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

Json withParkOptions(const Json& settings, const Json& options) {
    Json next = settings;
    next["parkOptions"] = options;
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

Json assignParkStringsInto(const Json& project) {
    const Json settings = currentElectricalYieldSettings(project);
    const Json& module = jsonAt(settings, "parkModule");
    requireCondition(module.is_object(), "Parkmodul auswählen.");
    const Json equipment = workingParkEquipment(project, settings);
    const Json options = workingParkOptions(settings);
    // A refused search throws here, before any part of the project copy exists.
    Json result = assignParkStrings(project, module, equipment, options);

    Json next = settings;
    next["parkEquipment"] = equipment;
    next["parkOptions"] = options;
    // selected and devices point into result, so everything taken from them must be read before
    // result is moved into the project below.
    const Json& selected = jsonAt(result, "selected");
    next["moduleId"] = jsonAt(jsonAt(result, "module"), "id");
    next["inverterId"] = jsonAt(jsonAt(selected, "inverter"), "id");
    next["moduleFingerprint"] = fingerprintProduct(jsonAt(result, "module"));
    next["inverterFingerprint"] = fingerprintProduct(jsonAt(selected, "inverter"));
    const Json& devices = jsonAt(selected, "devices");
    next["inverter"] = devices.is_array() && !devices.empty() ? jsonAt(devices[0], "curve") : Json();
    const Json& before = jsonAt(settings, "stringResistance");
    // Rebuilt from the new strings alone: a string id that stays keeps its value, ids that
    // vanished lose theirs.
    Json resistances = Json::object();
    const Json& strings = jsonAt(selected, "strings");
    if (strings.is_array()) {
        for (const Json& string : strings) {
            const Json& id = jsonAt(string, "id");
            if (!id.is_string()) continue;
            const std::string& key = id.get_ref<const std::string&>();
            resistances[key] = jsonAt(before, key);
        }
    }
    next["stringResistance"] = std::move(resistances);
    clearConfirmationOnChange(settings, next, "confirmed", false);

    Json copy = deepCopyJson(project);
    copy["electrical"] = std::move(result);
    if (!copy["system"].is_object()) copy["system"] = Json::object();
    copy["system"]["electricalYield"] = std::move(next);
    return copy;
}

void applyParkStringAssignment(WorkspaceController& controller, DeviceProfilesEditorState& state) {
    try {
        // The new project is complete before the controller sees it, and the old error goes only
        // once the replacement went through.
        const Json assigned = assignParkStringsInto(controller.project());
        controller.replaceCurrentProject(assigned, controller.projectId());
        state.error.reset();
    } catch (const std::exception& error) {
        state.error = errorSentence(error);
    }
}

}  // namespace vantero
