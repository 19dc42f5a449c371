/*
 * Supplies both profile dialogs with a starting profile, checks what they return and stores it in
 * a copy of the settings. For each kind the path is the same: initial…, takeOver…, then with…. The
 * inputs stay unchanged throughout, so a take-over that throws leaves the caller's profile and
 * settings as they were. Storing does not check again, so a profile should have passed its
 * take-over before.
 */
#include "design/device_profile_edits.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/confirmation_rule.hpp"
#include "design/device_profile_texts.hpp"
#include "engine/electrical/device_profiles.hpp"

namespace vantero {

namespace {

const Json& deviceImport(const Json& article) { return jsonAt(jsonAt(article, "manufacturerSpec"), "deviceImport"); }

// A missing or non-text id becomes the empty text, so the settings hold a text in either case.
Json idOf(const Json& article) {
    const Json& id = jsonAt(article, "id");
    return id.is_string() ? id : Json("");
}

// Returns the first entry with this id, as a pointer into settings that is valid only as long as
// settings is.
const Json* equipmentEntry(const Json& settings, const std::string& groupId) {
    const Json& list = jsonAt(settings, "parkEquipment");
    if (!list.is_array()) return nullptr;
    for (const Json& entry : list) {
        if (textIs(jsonAt(entry, "id"), groupId)) return &entry;
    }
    return nullptr;
}

}  // namespace

Json initialModuleProfile(const Json& project, const Json& settings) {
    if (jsonAt(settings, "module").is_object()) return settings["module"];
    const Json& parkModule = jsonAt(settings, "parkModule");
    // A park module wins over the adopted one even when it carries no device import; the profile
    // then starts empty instead of falling back to the adopted module.
    const Json& device = parkModule.is_null() ? jsonAt(jsonAt(project, "electrical"), "module") : parkModule;
    const Json& imported = deviceImport(device);
    Json profile = Json::object();
    profile["version"] = 1;
    profile["source"] = jsonAt(imported, "source").is_string() ? imported["source"] : Json("");
    profile["rows"] = nullptr;
    profile["columns"] = nullptr;
    if (jsonAt(imported, "moduleReference").is_object()) {
        profile["reference"] = imported["moduleReference"];
    } else {
        Json reference = Json::object();
        // The keys are laid out with null, so the new profile already has the full set of fields,
        // still to be filled in.
        for (const char* key : {"il", "io", "rs", "rsh", "a", "alpha", "bypass"}) reference[key] = nullptr;
        profile["reference"] = std::move(reference);
    }
    profile["stages"] = Json::array();
    return profile;
}

Json takeOverModuleProfile(const Json& profile, std::string_view stageText) {
    Json taken = profile;
    taken["stages"] = parseBypassStages(stageText);
    // Runs after the stages are replaced, so the check covers the new stages together with the
    // rest of the profile.
    validateModuleCellNetwork(taken);
    return taken;
}

Json withModuleProfile(const Json& project, const Json& settings, const Json& profile) {
    Json next = settings;
    next["module"] = profile;
    // The id comes from the project's adopted module, not from the profile, and records which
    // module the profile was stored for.
    next["moduleId"] = idOf(jsonAt(jsonAt(project, "electrical"), "module"));
    // Needs the old and the finished new settings, so it has to follow the last change to next.
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

// With a groupId only that group is searched: an unknown group gives the empty profile, never the
// adopted inverter's curve. The device import is tried only when the stored value is null; a
// stored value of another wrong type also ends in the empty profile.
Json initialInverterCurve(const Json& project, const Json& settings, const std::optional<std::string>& groupId) {
    Json initial;
    if (groupId) {
        if (const Json* entry = equipmentEntry(settings, *groupId)) {
            initial = jsonAt(*entry, "curve");
            if (initial.is_null()) initial = jsonAt(deviceImport(jsonAt(*entry, "inverter")), "inverterCurve");
        }
    } else {
        initial = jsonAt(settings, "inverter");
        if (initial.is_null()) {
            const Json& inverter = jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "inverter");
            initial = jsonAt(deviceImport(inverter), "inverterCurve");
        }
    }
    if (initial.is_object()) return initial;
    return Json{{"version", 1}, {"source", ""}, {"standbyW", nullptr}, {"startupW", nullptr}, {"curves", Json::array()}};
}

Json takeOverInverterCurve(const Json& profile, const Json& rows) {
    Json curves = parseCurveRows(rows);
    std::vector<Json> sorted(curves.begin(), curves.end());
    // Curves of equal voltage keep their row order: 600, 400, 600 becomes 400, first 600, second
    // 600. A missing voltage counts as 0 only for sorting and stays missing in the stored curve.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
        return readNumber(jsonAt(a, "voltage")) < readNumber(jsonAt(b, "voltage"));
    });
    Json taken = profile;
    taken["curves"] = Json::array();
    for (Json& curve : sorted) taken["curves"].push_back(std::move(curve));
    // Checks the sorted list, so the user may enter the rows in any order.
    validateInverterCurve(taken);
    return taken;
}

Json withInverterCurve(const Json& project, const Json& settings, const Json& profile,
                       const std::optional<std::string>& groupId) {
    Json next = settings;
    if (groupId) {
        Json list = Json::array();
        // The list is rebuilt entry by entry, and entries of other groups are copied unchanged.
        // When the settings hold no array, an empty one is stored and the curve finds no place.
        if (jsonAt(settings, "parkEquipment").is_array()) {
            for (const Json& entry : settings["parkEquipment"]) {
                Json copy = entry;
                if (textIs(jsonAt(entry, "id"), *groupId)) copy["curve"] = profile;
                list.push_back(std::move(copy));
            }
        }
        next["parkEquipment"] = std::move(list);
    } else {
        next["inverter"] = profile;
        // Set only for the adopted inverter; in the group case inverterId keeps its old value.
        next["inverterId"] = idOf(jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "inverter"));
    }
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

}  // namespace vantero
