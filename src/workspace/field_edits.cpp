/*
 * Applies a single field edit to the project together with the changes that follow from it. An
 * edit outside the sections with rules is written straight into the document. Any other edit runs
 * on a copy: pre-checks see the state before the edit, then the value is written, then the
 * dependent-field rules run, and the copy replaces the project only when all of that succeeded.
 * The rules work by path and reset what the edited value no longer supports, such as the planner,
 * the roof, the electrical design or the offer items. Separate functions re-check an adopted
 * design against the catalog and store the planner.
 */
#include "workspace/field_edits.hpp"

#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "consumption/timeline_models.hpp"
#include "design/electrical_inputs.hpp"
#include "design/electrical_selection.hpp"
#include "document/clock.hpp"
#include "engine/energy/ground_park.hpp"
#include "geodata/reference_irradiation.hpp"
#include "geodata/site_coordinates.hpp"
#include "layout/planner_copy.hpp"
#include "parks/ground_site.hpp"

namespace vantero {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr shortens the count to what is there, so a text shorter than the prefix simply
    // compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

void removeKey(Json& object, const char* key) {
    // A value that is not an object, or an object without the key, is left as it is.
    if (object.is_object()) object.erase(key);
}

// The object a rule writes into; a document without it cannot take the
// rule, so the whole edit fails like a bad path.
Json& objectAt(Json& project, std::string_view path) {
    // Walks the path key by key and creates nothing on the way. Each step needs an object to look
    // in, so lists cannot be entered here; the check after the loop covers the value found last.
    Json* current = &project;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        const std::string_view step = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!current->is_object()) throw PathError("missing object on path: " + std::string(path));
        const auto it = current->find(step);
        if (it == current->end()) throw PathError("missing object on path: " + std::string(path));
        current = &*it;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (!current->is_object()) throw PathError("missing object on path: " + std::string(path));
    return *current;
}

// ---- pre-check ------------------------------------------------------------

bool plannerHoldsRoofs(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

void precheckInstallationType(Json& project, const Json& value) {
    // Writing the type that is already stored passes before the other checks, so it is accepted
    // even when the planner holds roofs.
    if (jsonEquals(value, readValueAtPath(project, "system.installationType"))) return;
    requireCondition(textIs(value, "rooftop") || textIs(value, "ground") || textIs(value, "balcony"),
                     "Anlagenart ungültig.");
    requireCondition(!plannerHoldsRoofs(project),
                     "Anlagenart vor dem Erfassen der Flächen wählen. Für einen anderen Anlagentyp ein neues "
                     "Projekt anlegen.");
    // The ground site record is filled in only where there is none, so existing entries survive.
    // This already changes the document, which is why the pre-check must be given the working
    // copy.
    if (textIs(value, "ground") && jsonAt(project, "groundSite").is_null())
        project["groundSite"] = defaultGroundSiteEvidence();
}

// The timeline in use holds the car or the heat pump: its flat profile
// switched on as well would count it twice. Its values stay as stored.
void precheckFlatProfile(const Json& project, std::string_view path, const Json& value) {
    // Only switching on can count twice; every other value, false included, passes.
    if (value != Json(true)) return;
    const char* key = path == "consumption.ev.enabled"         ? "ev"
                      : path == "consumption.heatPump.enabled" ? "heatPump"
                                                               : nullptr;
    if (key == nullptr) return;
    // An empty refusal text means the profile may be switched on; otherwise the text itself
    // becomes the error message.
    const std::string refusal = flatProfileRefusal(jsonAt(project, "consumption"), key);
    requireCondition(refusal.empty(), refusal);
}

// A module count the rules would set back to 0 (out of its range, or with
// other than one surface, where the count row does not apply) is refused at
// the field instead: the field never shows a count the project does not hold.
void precheckModuleCount(const Json& project, std::string_view path, const Json& value) {
    // A value that is not a number, such as null from a cleared field, is not judged here.
    if (path != "system.moduleCount" || !value.is_number()) return;
    requireNumberInRange(value, "Modulanzahl", Json(0.0), Json(5000.0), true);
    // A count of 0 is accepted with any number of surfaces; only a positive count needs exactly
    // one.
    if (!(readNumber(value) > 0)) return;
    const Json& surfaces = jsonAt(jsonAt(project, "system"), "surfaces");
    requireCondition(surfaces.is_array() && surfaces.size() == 1,
                     "Die Modulanzahl gilt nur bei genau einer Fläche. Bei mehreren Flächen die Leistung je Fläche "
                     "eintragen.");
}

// ---- dependent-field rules -------------------------------------------------

// Index of "system.surfaces.<digits>.kwp", or -1 for any other path.
long long surfaceKwpIndex(std::string_view path) {
    constexpr std::string_view prefix = "system.surfaces.";
    constexpr std::string_view suffix = ".kwp";
    // At least one character must stand between prefix and suffix, so the minimum is 16 + 4 + 1 =
    // 21. The shorter "system.surfaces.kwp" would otherwise let both share a dot and make the
    // length below wrap around. "system.surfaces.2.kwp" just fits and gives 2.
    if (!startsWith(path, prefix) || path.size() < prefix.size() + suffix.size() + 1) return -1;
    if (path.substr(path.size() - suffix.size()) != suffix) return -1;
    const std::string_view digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    for (const char c : digits)
        if (c < '0' || c > '9') return -1;
    unsigned long long index = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // A row of digits too large for the integer type is treated as another path.
    if (res.ec != std::errc()) return -1;
    return static_cast<long long>(index);
}

int currentLocalYear() {
    const std::string today = localTodayIso();
    return std::stoi(today.substr(0, 4));
}

// Derives the year from the first four characters: "2024-05-01" gives 2024, while "abcd" gives the
// current local year. A text shorter than four UTF-16 units, as while typing, and a value that is
// not a text keep the stored year.
void applyCommissioningYear(Json& project, const Json& value) {
    if (!value.is_string()) return;
    const std::string& text = value.get_ref<const std::string&>();
    if (utf16Length(text) < 4) return;
    bool digits = text.size() >= 4;
    for (std::size_t k = 0; digits && k < 4; ++k) digits = text[k] >= '0' && text[k] <= '9';
    const int year = digits ? std::stoi(text.substr(0, 4)) : currentLocalYear();
    objectAt(project, "system")["commissioningYear"] = year;
}

// Sets the whole group of fields at once. Writes made by a rule do not start other rules, so what
// an edit of system.phases would clear, the electrical design and the battery selection, is
// cleared here as well.
void applyBalconyDefaults(Json& project) {
    Json& system = objectAt(project, "system");
    system["phases"] = 1;
    system["inverterKw"] = 0.8;
    system["feedInLimit"] = false;
    Json& economics = objectAt(project, "economics");
    // Set as a pair because the two feed-in choices exclude each other, as in the rules for their
    // own paths.
    economics["unpaidExport"] = true;
    economics["fullFeedIn"] = false;
    project["electrical"] = nullptr;
    project.erase("batterySelection");
}

// Everything tied to the old place is dropped first, and only then is the reference irradiation
// looked up. When both coordinates change one after the other, this runs twice, the first time
// with one new and one old coordinate.
void applyNewSite(Json& project, const FieldEditContext& context) {
    Json& location = objectAt(project, "location");
    location.erase("weather");
    location.erase("weatherYears");
    // Twelve zeros, one per month, hold the place until setProjectLocation succeeds.
    location["ghiMonthly"] = Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    location["source"] = "";
    project["roof"] = nullptr;
    project["planner"] = nullptr;

    const Json lat = jsonAt(location, "lat");
    const Json lon = jsonAt(location, "lon");
    const Json city = jsonAt(location, "city");
    // Without a city text there is no lookup, and the site keeps the zeros.
    if (!city.is_string()) return;
    try {
        validateSiteCoordinates(lat, lon);
        setProjectLocation(project, context.referenceData, city.get<std::string>(), readNumber(lat), readNumber(lon));
    } catch (const std::exception&) {
        // Outside the reference window the site keeps zero irradiation
        // until the planner fetches weather; the edit itself stands.
    }
}

// Gives a pointer into the document, so callers change the surfaces in place; nullptr when the
// list is missing or is not an array.
Json* surfaceList(Json& system) {
    const auto it = system.find("surfaces");
    return it != system.end() && it->is_array() ? &*it : nullptr;
}

// The module count and power rows; true when the single-surface row applied.
bool applySingleSurfaceModules(Json& project, std::string_view path, const Json& value) {
    if (path != "system.moduleCount" && path != "system.modulePowerWp") return false;
    if (value.is_null()) return false;
    Json& system = objectAt(project, "system");
    Json* surfaces = surfaceList(system);
    if (surfaces == nullptr || surfaces->size() != 1) return false;
    // Both numbers are read from the document, where the edited one has already been written, so
    // the same code serves an edit of either field.
    const Json count = jsonAt(system, "moduleCount");
    const Json power = jsonAt(system, "modulePowerWp");
    // Without a positive count the surface keeps its power, and the caller goes on with its other
    // rules.
    if (!(readNumber(count) > 0)) return false;
    Json& surface = (*surfaces)[0];
    if (!surface.is_object()) throw PathError("path step applied to a plain value: system.surfaces.0");
    surface["modules"] = count;
    surface["moduleWp"] = power;
    // Watts to kilowatts: 20 modules of 450 Wp give 9 kWp.
    surface["kwp"] = readNumber(count) * readNumber(power) / 1000.0;
    return true;
}

// Used when the single-surface row did not apply. Only surfaces with a positive module count of
// their own follow the new module power: 12 modules at 440 Wp become 5.28 kWp. A surface without a
// count keeps the kWp entered for it.
void applyModulePowerToSurfaces(Json& project, const Json& value) {
    Json* surfaces = surfaceList(objectAt(project, "system"));
    if (surfaces == nullptr) return;
    const double wp = readNumber(value);
    for (Json& surface : *surfaces) {
        if (!surface.is_object()) continue;
        const Json& modules = jsonAt(surface, "modules");
        if (!modules.is_number() || !(readNumber(modules) > 0)) continue;
        surface["moduleWp"] = value;
        surface["kwp"] = readNumber(modules) * wp / 1000.0;
    }
}

// Runs after the value has been written. The conditions are independent, so one edit can meet
// several: economics.fullFeedIn set to true clears unpaidExport and also empties the offer items.
// An exception from any rule abandons the copy and with it the whole edit.
void applyDependentFieldRules(Json& project, std::string_view path, const Json& value,
                              const FieldEditContext& context) {
    // A measured profile switches both flat profiles off; their other values stay stored.
    if (path == "consumption.profile" && textIs(value, "measured")) {
        Json& consumption = objectAt(project, "consumption");
        objectAt(consumption, "heatPump")["enabled"] = false;
        objectAt(consumption, "ev")["enabled"] = false;
    }
    // Switching one of the two on switches the other off; switching one off leaves the other
    // alone.
    if (path == "economics.unpaidExport" && value == Json(true)) objectAt(project, "economics")["fullFeedIn"] = false;
    if (path == "economics.fullFeedIn" && value == Json(true)) objectAt(project, "economics")["unpaidExport"] = false;
    if (path == "battery.coupling") {
        project.erase("batterySelection");
        project.erase("compatibilityStatus");
    }
    if (path == "system.installationType" && textIs(value, "balcony")) applyBalconyDefaults(project);
    if (path == "phaseComparison.enabled" && value == Json(true)) {
        // Both variants start from the current inverter power and investment, replacing earlier
        // comparison values each time the comparison is switched on.
        const Json inverterKw = readValueAtPath(project, "system.inverterKw");
        const Json invest = readValueAtPath(project, "economics.invest");
        Json& comparison = objectAt(project, "phaseComparison");
        comparison["singlePhaseKw"] = inverterKw;
        comparison["threePhaseKw"] = inverterKw;
        comparison["singlePhaseInvest"] = invest;
        comparison["threePhaseInvest"] = invest;
    }
    // The adopted electrical design and battery selection do not survive an edit of the phases,
    // whatever value is written.
    if (path == "system.phases") {
        project["electrical"] = nullptr;
        project.erase("batterySelection");
    }
    if (path == "system.commissioningDate") applyCommissioningYear(project, value);
    if (path == "location.lat" || path == "location.lon") applyNewSite(project, context);
    // A power entered directly no longer follows from a module count, so the surface loses its
    // module data and the system count goes to 0. The surface exists at this point, because
    // setValueAtPath has already followed the same path.
    if (const long long index = surfaceKwpIndex(path); index >= 0) {
        Json& surface = project["system"]["surfaces"][static_cast<std::size_t>(index)];
        removeKey(surface, "modules");
        removeKey(surface, "moduleWp");
        project["system"]["moduleCount"] = 0;
    }
    // Must run before the next two rules, which are the fallback for when it did not apply.
    const bool singleSurface = applySingleSurfaceModules(project, path, value);
    if (path == "system.modulePowerWp" && !value.is_null() && !singleSurface)
        applyModulePowerToSurfaces(project, value);
    // A count that the single-surface row did not take is stored as 0.
    if (path == "system.moduleCount" && !value.is_null() && !singleSurface)
        objectAt(project, "system")["moduleCount"] = 0;
    // Any edit below a surface, not just its power, drops the roof and planner, as do the two
    // module fields.
    if (startsWith(path, "system.surfaces.") || path == "system.moduleCount" || path == "system.modulePowerWp") {
        project["roof"] = nullptr;
        project["planner"] = nullptr;
    }
    // The prefix also covers longer paths that begin with "economics.invest".
    if (startsWith(path, "economics.invest") || path == "economics.priceBasis" || path == "battery.enabled" ||
        path == "economics.fullFeedIn") {
        project["offerItems"] = Json::array();
    }
}

// Paths whose rules look at the value written; any other value is moved
// into the document without a copy.
bool rulesReadValue(std::string_view path) {
    // A rule that starts to read its value needs its path in this list; otherwise it is handed
    // null and its condition fails silently.
    for (const std::string_view p :
         {"consumption.profile", "economics.unpaidExport", "economics.fullFeedIn", "system.installationType",
          "phaseComparison.enabled", "system.commissioningDate", "system.moduleCount", "system.modulePowerWp"}) {
        if (path == p) return true;
    }
    return false;
}

// Whether a dependent-field rule or pre-check may apply at path: all of
// them live under these sections.
bool mayHaveDependentRules(std::string_view path) {
    // A path without a dot is its own section. A rule for a further section needs an entry here,
    // or applyProjectFieldEdit takes the direct way and never runs it.
    const std::string_view section = path.substr(0, path.find('.'));
    for (const std::string_view s : {"system", "economics", "consumption", "battery", "phaseComparison", "location"}) {
        if (section == s) return true;
    }
    return false;
}

}  // namespace

void applyProjectFieldEdit(Json& project, std::string_view path, Json value, const FieldEditContext& context) {
    requireCondition(project.is_object(), "Projektdatei ungültig.");
    if (!fieldEditMayChangeMore(path)) {
        // Only the value changes, and setValueAtPath refuses a path it
        // cannot follow before it writes: no copy of the document needed.
        setValueAtPath(project, path, std::move(value));
        return;
    }
    Json edited = editedProjectCopy(project, path, std::move(value), context);
    // The open document changes only here, after every step that can throw.
    project.swap(edited);
}

bool fieldEditMayChangeMore(std::string_view path) { return mayHaveDependentRules(path); }

Json editedProjectCopy(const Json& project, std::string_view path, Json value, const FieldEditContext& context) {
    requireCondition(project.is_object(), "Projektdatei ungültig.");
    // Every step works on a copy: a rule that cannot be applied leaves the
    // open document as it was, never half-edited.
    Json edited = project;
    // The pre-checks come before the write because they compare with the stored state; afterwards
    // the new type would always equal the stored one.
    if (path == "system.installationType") precheckInstallationType(edited, value);
    precheckFlatProfile(edited, path, value);
    precheckModuleCount(edited, path, value);
    // Copied before value is moved away in the next step; rules that do not read it receive null.
    const Json ruleValue = rulesReadValue(path) ? value : Json();
    setValueAtPath(edited, path, std::move(value));
    applyDependentFieldRules(edited, path, ruleValue, context);
    return edited;
}

// "meta.projectNo" gives false, "system.phases" gives true. The last prefix has no dot, so it
// covers analysisWorkspace itself and everything below it.
bool fieldEditNeedsRecalculation(std::string_view path) {
    if (path == "meta.customerStreet" || path == "meta.customerCity") return true;
    if (startsWith(path, "meta.")) return false;
    return !startsWith(path, "analysisWorkspace");
}

void checkSelectedProducts(const FieldEditContext& context, const Json& module, const Json& inverter) {
    requireUnchangedProducts(context.catalog, module, inverter);
}

// There are three outcomes: a project without a design comes back as it is, a design that still
// holds comes back kept or applied again, and any failure on the way gives a copy without the
// design.
Json applyCatalogToProject(const Json& project, const Json& catalog) {
    if (!isPresent(project, "electrical")) return project;
    try {
        // The conditions in this block throw to reach the catch below, so their texts are not
        // shown to the caller.
        requireCondition(isElectricalSelectionCurrent(project), "Verschaltung passt nicht zum Projekt.");
        const Json& electrical = jsonAt(project, "electrical");
        const Json& selected = jsonAt(electrical, "selected");
        if (isGroundParkProject(project)) {
            // A park's record comes from its own string assignment, which
            // the roof design's adoption refuses: it stays while the module
            // and every device still match the catalog.
            const Json& devices = jsonAt(selected, "devices");
            // An empty device list would pass the loop without a single check, so it is refused
            // first.
            requireCondition(devices.is_array() && !devices.empty(), "Verschaltung passt nicht zum Projekt.");
            for (const Json& device : devices) {
                requireUnchangedProducts(catalog, jsonAt(electrical, "module"), jsonAt(device, "inverter"));
            }
            return project;
        }
        requireUnchangedProducts(catalog, jsonAt(electrical, "module"), jsonAt(selected, "inverter"));
        // Only a stored true counts as acceptance of the load limit; a missing or other value does
        // not.
        return applyStringDesignProposal(project, electrical, selected, catalog,
                                         jsonAt(electrical, "loadLimitAccepted") == Json(true));
    } catch (const std::exception&) {
    }
    // Reached only after a failure; the rest of the project is carried over unchanged.
    Json dropped = project;
    dropped["electrical"] = nullptr;
    return dropped;
}

void storePlannerInProject(Json& project, const Json& planner) {
    requireCondition(project.is_object(), "Projektdatei ungültig.");
    // The copy is finished before the first write, so a failure leaves the project untouched and
    // planner may even be the project's own.
    Json stored = copyPlannerWithoutResults(planner);
    project["planner"] = std::move(stored);
    project["roof"] = nullptr;
}

}  // namespace vantero
