/*
 * Reads the decisions and records the model needs from the project, without changing the project.
 * The meter questions look at the stored single-line settings first and fall back on the metering
 * choice of the electrical design. The generation record has two sources, of which planned
 * generation takes precedence. The unit meters join the shared supply's units with the meter
 * records in the settings, matched by unit id.
 */
#include "electrician_plan/single_line_inputs.hpp"

#include "consumption/ggv_section.hpp"
#include "design/electrical_selection.hpp"
#include "electrician_plan/backup_concept.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "electrician_plan/planned_generation.hpp"
#include "electrician_plan/single_line_settings.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

const Json& storedSetting(const Json& project, std::string_view key) {
    return jsonAt(jsonAt(jsonAt(project, "electricalDesign"), "singleLine"), key);
}

// A setting over its default, without reading the whole settings record.
bool settingIs(const Json& project, std::string_view key, std::string_view defaultValue, std::string_view value) {
    const Json& stored = storedSetting(project, key);
    // A stored null counts as not set, so the default is compared instead.
    if (stored.is_null()) return defaultValue == value;
    return textIs(stored, value);
}

}  // namespace

std::string resolveMainMeterMode(const Json& project) {
    const Json& stored = storedSetting(project, "mainMeterMode");
    if (stored.is_null() || textIs(stored, "auto")) {
        const Json& metering = jsonAt(jsonAt(project, "electricalDesign"), "metering");
        // Without a metering choice, "auto" ends as "pending", which the main meter block draws as
        // a planned meter.
        return textIs(metering, "surplus") || textIs(metering, "full") ? "physical" : "pending";
    }
    // The record rules admit only "physical", "virtual" and "none" besides.
    return stored.is_string() ? stored.get<std::string>() : "pending";
}

bool showsGenerationMeter(const Json& project) {
    if (settingIs(project, "pvMeterMode", "auto", "on")) return true;
    // From here on only "auto" remains; another value, such as "off", hides the meter whatever the
    // metering is.
    if (!settingIs(project, "pvMeterMode", "auto", "auto")) return false;
    return isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")) ||
           textIs(jsonAt(jsonAt(project, "electricalDesign"), "metering"), "ggv");
}

std::optional<Json> readSelectedElectrical(const Json& project) {
    if (isPlannedGenerationEnabled(project) || !isElectricalSelectionCurrent(project)) return std::nullopt;
    return jsonAt(jsonAt(project, "electrical"), "selected");
}

std::optional<Json> readGenerationRecord(const Json& project) {
    // An empty result of the planned generation is passed on as it is, with no fallback to the
    // adopted design.
    if (isPlannedGenerationEnabled(project)) return resolvePlannedGeneration(project);
    return readSelectedElectrical(project);
}

Json listUnitMeters(const Json& project, const Json& settings) {
    Json meters = Json::array();
    const Json& ggv = jsonAt(project, "ggv");
    // Returns before the validation, so a section that is switched off cannot stop the build with
    // its errors.
    if (!isTrue(jsonAt(ggv, "enabled"))) return meters;
    validateGgvSection(ggv);
    // Declared beside units and kept for the whole loop, because the returned reference may point
    // into it.
    Json storage;
    const Json& units = listGgvUnits(ggv, project, storage);
    const bool provisional = !textIs(jsonAt(ggv, "inputMode"), "units");
    const Json& stored = jsonAt(settings, "unitMeters");
    meters.get_ref<Json::array_t&>().reserve(units.size());
    for (const Json& unit : units) {
        Json entry = objectWithout(unit, {"measured"});
        const Json& id = jsonAt(unit, "id");
        static const Json kNoMeter;
        // A unit whose id is not a text gets the null record, which becomes an empty object below,
        // so each entry has a "meter" object.
        const Json& meter = id.is_string() ? jsonAt(stored, id.get_ref<const std::string&>()) : kNoMeter;
        entry["provisional"] = provisional;
        entry["meter"] = meter.is_object() ? meter : Json::object();
        meters.push_back(std::move(entry));
    }
    return meters;
}

bool shouldDrawBackupBranch(const Json& project) {
    // The concept is checked only when backup power is selected. buildSingleLineModel applies the
    // same condition itself because it also needs the list of points; keep the two in step.
    return isBackupPowerSelected(project) && checkBackupConcept(project).empty();
}

}  // namespace vantero
