/*
 * Checks and edits the record of choices kept under one project key. validateDesignChoices throws
 * at the first broken rule, while the setters store what they are given unchecked.
 * withDesignChoice is setDesignChoice on a copy, and a null value means removal in both. The
 * record exists only while it holds at least one part.
 */
#include "design/design_choices.hpp"

#include "design/design_options.hpp"

namespace vantero {

namespace {

const char* const kChoiceParts[] = {"options", "optionsBasis", "moduleId", "moduleBasis", "battery"};

bool isChoicePart(const std::string& key) {
    for (const char* part : kChoiceParts) {
        if (key == part) return true;
    }
    return false;
}

// A missing text counts as the empty one.
const Json& choiceText(const Json& value) {
    // Static, because the function returns a reference that must outlive the call.
    static const Json empty = "";
    return value.is_null() ? empty : value;
}

void validateBatteryChoice(const Json& battery) {
    requireCondition(battery.is_object(), "Gewählte Speicherkombination ungültig.");
    for (const char* key : {"inverterId", "batteryId", "inverterFirmware", "batteryFirmware", "verificationNote"}) {
        requireTextMaxLength(choiceText(jsonAt(battery, key)), std::string("Speicherauswahl ") + key, 2000);
    }
    requireTextMaxLength(choiceText(jsonAt(battery, "ruleStamp")), "Speicherauswahl ruleStamp", 100000);
    // Unlike the texts above, this has no default: an absent value fails, so a stored pair states
    // true or false explicitly.
    requireCondition(jsonAt(battery, "conditionsConfirmed").is_boolean(), "Bedingungsprüfung fehlt.");
}

}  // namespace

void validateDesignChoices(const Json& record) {
    requireCondition(record.is_object(), "Auswahl der Verschaltung ungültig.");
    for (const auto& [key, value] : record.items()) {
        requireCondition(isChoicePart(key), "Auswahl der Verschaltung ungültig.");
    }
    // The isPresent test has to come first: reading a missing key with [] on a const object is not
    // allowed.
    if (isPresent(record, "options")) validateHeldDesignOptions(record["options"]);
    if (isPresent(record, "optionsBasis")) {
        requireCondition(record["optionsBasis"].is_object(), "Auswahl der Verschaltung ungültig.");
    }
    if (isPresent(record, "moduleId")) requireTextMaxLength(record["moduleId"], "Gewähltes PV-Modul", 2000);
    if (isPresent(record, "moduleBasis")) {
        const Json& basis = record["moduleBasis"];
        requireCondition(basis.is_array() && basis.size() == 2, "Auswahl der Verschaltung ungültig.");
        for (const Json& id : basis) {
            // Either id may be null, but the array still needs both places, since position tells
            // the two ids apart.
            if (!id.is_null()) requireTextMaxLength(id, "Gewähltes PV-Modul", 2000);
        }
    }
    if (isPresent(record, "battery")) validateBatteryChoice(record["battery"]);
}

const Json& storedDesignChoice(const Json& project, const char* part) {
    return jsonAt(jsonAt(project, kDesignChoicesKey), part);
}

// Changes project in place and does nothing when it is no object. A record that is not an object
// is replaced by an empty one before the part is written, so its old content is lost.
void setDesignChoice(Json& project, const char* part, Json value) {
    if (!project.is_object()) return;
    if (value.is_null()) {
        // Tested before any [] access, because [] on a changeable object would create the missing
        // key and leave an empty record behind.
        if (!project.contains(kDesignChoicesKey) || !project[kDesignChoicesKey].is_object()) return;
        project[kDesignChoicesKey].erase(part);
        if (project[kDesignChoicesKey].empty()) project.erase(kDesignChoicesKey);
        return;
    }
    Json& record = project[kDesignChoicesKey];
    if (!record.is_object()) record = Json::object();
    record[part] = std::move(value);
}

Json withDesignChoice(const Json& project, const char* part, Json value) {
    Json copy = deepCopyJson(project);
    setDesignChoice(copy, part, std::move(value));
    return copy;
}

}  // namespace vantero
