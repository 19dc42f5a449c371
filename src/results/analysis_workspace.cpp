/*
 * Supplies the default study records, reads the analysis section of a project and validates it as
 * a whole. Readers get the project's own section or a shared default, while
 * analysisWorkspaceWithRecord works on a copy and leaves the project untouched. Validation checks
 * the version first and then passes each record to its own validator, stopping at the first broken
 * rule.
 */
#include "results/analysis_workspace.hpp"

#include "results/project_dossier.hpp"

namespace vantero {
namespace {

bool isBoolean(const Json& value) { return value.is_boolean(); }

// The module only has to be an object. Its parameters are not checked, so the nulls set by
// defaultDiodeStudy pass.
void validateDiodeStudy(const Json& diode) {
    requireCondition(diode.is_object() && jsonAt(diode, "module").is_object() &&
                         jsonAt(diode, "irradiances").is_array() && jsonAt(diode, "irradiances").size() <= 1200,
                     "Diodenstudie ungültig.");
    requireTextMaxLength(jsonAt(diode, "source"), "Diodenquelle", 1500);
    requireTextMaxLength(jsonAt(diode, "object"), "Stringbezug", 500);
    requireNumberInRange(jsonAt(diode, "temperature"), "Zelltemperatur °C", Json(-50.0), Json(120.0));
    requireNumberInRange(jsonAt(diode, "sections"), "Teilstrings pro Modul", Json(1.0), Json(24.0), true);
    for (const Json& irradiance : jsonAt(diode, "irradiances")) {
        requireNumberInRange(irradiance, "Teilstring-Einstrahlung", Json(0.0), Json(2000.0));
    }
}

void validateSourceDraft(const Json& draft) {
    requireCondition(draft.is_object() && jsonAt(draft, "rows").is_array() && jsonAt(draft, "rows").size() <= 100,
                     "Quellvorschläge ungültig.");
    requireTextMaxLength(jsonAt(draft, "source"), "Dokumentreferenz", 1500);
    for (const Json& row : jsonAt(draft, "rows")) {
        for (const char* key : {"field", "label", "source", "quote"}) {
            requireTextMaxLength(jsonAt(row, key), key, 1500);
        }
        requireNumberInRange(jsonAt(row, "value"), "Quellwert", Json(-10000.0), Json(1000000.0));
        // Both flags must be real booleans; a missing one is refused and not read as false.
        requireCondition(isBoolean(jsonAt(row, "confirmed")) && isBoolean(jsonAt(row, "ambiguous")),
                         "Prüfstatus des Quellwerts fehlt.");
    }
}

}  // namespace

Json defaultAnalysisWorkspace() { return Json::object({{"version", 1}}); }

Json defaultDiodeStudy() {
    Json module = Json::object();
    // The keys are created with null so that each parameter exists in the record before it has a
    // value.
    for (const char* key : {"il", "io", "rs", "rsh", "a", "alpha", "bypass"}) module[key] = nullptr;
    return Json::object({{"source", ""},
                         {"object", ""},
                         {"temperature", 25.0},
                         {"sections", 3},
                         {"irradiances", Json::array()},
                         {"module", std::move(module)}});
}

// Both percentages sit at the wide end of what validateOptimizationJob accepts: 100 for the
// maximum, 0 for the minimum.
Json defaultOptimizationJob() {
    return Json::object({{"version", 1},
                         {"budget", 0.0},
                         {"maxAcKw", 0.0},
                         {"maxClippingPercent", 100.0},
                         {"minAutarkyPercent", 0.0},
                         {"source", ""},
                         {"confirmed", false},
                         {"inverters", Json::array()},
                         {"storage", Json::array()}});
}

// Passes validateRouteStudy in normal mode but not in strict mode, which needs the confirmation
// and a source.
Json defaultRouteStudy() {
    return Json::object({{"version", 1},
                         {"confirmed", false},
                         {"source", ""},
                         {"gridNode", ""},
                         {"collectorNode", ""},
                         {"nodes", Json::array()},
                         {"edges", Json::array()},
                         {"stations", Json::array()},
                         {"blocks", Json::array()}});
}

const Json& readAnalysisWorkspace(const Json& project) {
    // Static, because the function returns a reference that must outlive the call. Otherwise the
    // reference points into project and is valid only as long as that is.
    static const Json fallback = defaultAnalysisWorkspace();
    const Json& section = jsonAt(project, "analysisWorkspace");
    return section.is_null() ? fallback : section;
}

Json analysisWorkspaceWithRecord(const Json& project, std::string_view key, Json record) {
    Json copy = readAnalysisWorkspace(project);
    // A stored section of another type, such as an array, cannot take a named key, so it is
    // replaced by the default before the record is set.
    if (!copy.is_object()) copy = defaultAnalysisWorkspace();
    copy[std::string(key)] = std::move(record);
    return copy;
}

void validateAnalysisWorkspace(const Json& section) {
    if (section.is_null()) return;
    requireCondition(section.is_object() && numberIs(jsonAt(section, "version"), 1), "Analysebereich ungültig.");
    validateProjectDossier(jsonAt(section, "journal"));
    validateOperatingData(jsonAt(section, "operation"));
    validateOptimizationJob(jsonAt(section, "optimization"));
    // Not strict, so a study still being drawn up can be kept in the project.
    validateRouteStudy(jsonAt(section, "routing"), false);
    // Null is tested here because the diode and source draft validators demand an object, while
    // those for operation, optimization and routing accept null themselves.
    if (const Json& diode = jsonAt(section, "diode"); !diode.is_null()) validateDiodeStudy(diode);
    if (const Json& draft = jsonAt(section, "sourceDraft"); !draft.is_null()) validateSourceDraft(draft);
}

}  // namespace vantero
