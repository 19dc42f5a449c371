// The whole-document rules, in their fixed order; the first broken rule
// ends the walk.
#include <set>
#include <stdexcept>

#include "document/field_labels.hpp"
#include "document/core_sections.hpp"
#include "document/project_document.hpp"
#include "document/schema_version.hpp"
#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/operating_rules.hpp"
#include "document/building_check.hpp"
#include "document/material_extras.hpp"
#include "document/mounting_exchange.hpp"
#include "document/offer_items.hpp"
#include "document/planner_validation.hpp"
#include "document/planning_workflow.hpp"
#include "engine/energy/product_draft.hpp"
#include "document/variant_info.hpp"
#include "design/design_choices.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "engine/electrical/yield_uncertainty.hpp"
#include "engine/energy/ground_park.hpp"
#include "exports/handoff_section.hpp"
#include "handover/quote_roundtrip.hpp"
#include "layout/adopted_layout.hpp"
#include "parks/ground_park.hpp"
#include "parks/ground_site.hpp"
#include "results/analysis_workspace.hpp"
#include "results/embedded_files.hpp"
#include "site_survey/survey_document.hpp"

namespace vantero {

namespace {

// Lets an absent list pass as an empty one. The empty array is static because a reference to it is
// returned; a value of another type goes on to the validator unchanged.
const Json& listOrEmpty(const Json& value) {
    static const Json empty = Json::array();
    return value.is_null() ? empty : value;
}

// One entry with one of the keys is enough. A value that is not an array, such as a missing
// section, counts as having none.
bool anyEntryHas(const Json& list, std::initializer_list<const char*> keys) {
    if (!list.is_array()) return false;
    for (const auto& entry : list) {
        for (const char* key : keys) {
            if (isPresent(entry, key)) return true;
        }
    }
    return false;
}

bool anyRoofHas(const Json& project, std::initializer_list<const char*> keys) {
    return anyEntryHas(jsonAt(jsonAt(project, "planner"), "roofs"), keys);
}

// True when the project uses something that needs format 11. The bifacial mark can sit on a
// planner roof or on a system surface, so both lists are searched.
bool featureRow11(const Json& p) {
    const Json& planner = jsonAt(p, "planner");
    return textIs(jsonAt(planner, "shadingModel"), "scene3d") || numberIs(jsonAt(planner, "layoutVersion"), 3) ||
           isPresent(p, "electricalDesign") || anyRoofHas(p, {"bifacial"}) ||
           anyEntryHas(jsonAt(jsonAt(p, "system"), "surfaces"), {"bifacial"});
}

// True when the project needs format 6. Besides the roof's own fields, each entry of its
// mountingSettings is searched, so a roof with plain fields still counts if one stored setting has
// pairAzimuth or an angle whose source is "optimization".
bool featureRow6(const Json& p) {
    const Json& roofs = jsonAt(jsonAt(p, "planner"), "roofs");
    if (!roofs.is_array()) return false;
    const auto optimization = [](const Json& o) {
        return textIs(jsonAt(o, "azimuthSource"), "optimization") || textIs(jsonAt(o, "tiltSource"), "optimization");
    };
    for (const auto& roof : roofs) {
        if (isPresent(roof, "pairAzimuth") || optimization(roof)) return true;
        const Json& settings = jsonAt(roof, "mountingSettings");
        if (!settings.is_object()) continue;
        for (const auto& [key, s] : settings.items()) {
            if (isPresent(s, "pairAzimuth") || optimization(s)) return true;
        }
    }
    return false;
}

// True when the project needs format 4. The template's values (rooftop, "ac", both switches false,
// 3 phases unless the selected inverter says otherwise) trigger none of these tests. Comparing
// with true lets a missing switch count as off.
bool featureRow4(const Json& p) {
    const Json& system = jsonAt(p, "system");
    return textIs(jsonAt(system, "installationType"), "balcony") || numberIs(jsonAt(system, "phases"), 1) ||
           textIs(jsonAt(jsonAt(p, "battery"), "coupling"), "dc") ||
           jsonAt(jsonAt(p, "economics"), "unpaidExport") == true ||
           jsonAt(jsonAt(p, "phaseComparison"), "enabled") == true;
}

// True when the project needs format 2: a variant, weather data at the location or shading
// switched on.
bool featureRow2(const Json& p) {
    return isPresent(p, "variant") || isPresent(jsonAt(p, "location"), "weather") ||
           jsonAt(jsonAt(p, "planner"), "shadingEnabled") == true;
}

// Two items "A" and "B" become "A · B"; an empty list gives an empty text.
std::string joinMissing(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += " · ";
        out += item;
    }
    return out;
}

void validatePlanningWorkflowRecord(const Json& project) {
    const Json& workflow = jsonAt(project, "planningWorkflow");
    // A project without this record is valid; opening removes it from the template, so it is
    // present only if the file brought it.
    if (workflow.is_null()) return;
    requireCondition(workflow.is_object() && numberIs(jsonAt(workflow, "version"), 1), "Planungsstatus ungültig.");
    const Json& purpose = jsonAt(workflow, "purpose");
    requireCondition(textIs(purpose, "customer") || textIs(purpose, "sensitivity"), "Planungszweck ungültig.");
    // 64 characters is the length of a SHA-256 in hex, the form in which the review stamp is
    // computed.
    requireTextMaxLength(jsonAt(workflow, "reviewStamp"), "Übergabe-Prüfstand", 64);
    requireIsoDate(jsonAt(workflow, "reviewedAt"), "Übergabe-Prüfdatum", true);
}

}  // namespace

// Makes the check in the unnamed namespace callable from other units without running the whole
// document walk.
void validatePlanningWorkflow(const Json& project) { validatePlanningWorkflowRecord(project); }

// Refuses by throwing and never changes the document. Moving a rule changes which sentence the
// user sees when several are broken. Opening calls this with strict false, so unfinished plannings
// can be loaded; strict true also tightens the section checks that take the flag and adds the
// completeness rules at the end.
void ProjectDocumentService::validateProjectDocument(const Json& p, bool strict, const Json& catalog) const {
    // Binds the document, so each rule below names only the lowest format it needs and the
    // sentence for older ones.
    const auto version = [&p](int n, const std::string& sentence) { requireSchemaVersion(p, n, sentence); };
    const Json& consumption = jsonAt(p, "consumption");
    const Json& design = jsonAt(p, "electricalDesign");
    const Json& planner = jsonAt(p, "planner");

    validateQuoteRoundtrip(p);  // 1
    if (usesSeparateDcLimits(p)) {
        version(27, "Getrennte DC-Leistungsgrenzen benötigen Projektformat 27 und Vantero ab 0.49.1.");  // 2
    }
    validatePlanningWorkflowRecord(p);  // 3
    validateBuildingCheckSections(p);   // 4
    if (isPresent(p, "embeddedFiles")) validateEmbeddedFiles(p);  // 5
    validateAnalysisWorkspace(jsonAt(p, "analysisWorkspace"));     // 6
    // One of these features is enough to need format 18: a workspace, measured interval values,
    // design studies or a cable split into segments.
    if (isPresent(p, "analysisWorkspace") || isPresent(jsonAt(consumption, "measured"), "intervalKwh") ||
        isPresent(design, "studies") || anyEntryHas(jsonAt(design, "cables"), {"segments"})) {
        version(18, "Analyse- und Intervallfunktionen benötigen Projektformat 18.");  // 7
    }
    validatePvResponseModels(p, strict);                  // 8
    validateElectricalYieldSettings(p, strict, catalog);  // 9
    validateOperatingRules(p, strict);                    // 10
    validateConsumptionTimeline(p, strict);               // 11
    validateMountingExchange(p);                          // 12
    validateYieldUncertainty(p, strict);                  // 13
    if (anyEntryHas(jsonAt(jsonAt(p, "ggv"), "units"), {"vehicle", "measured"})) {
        version(24, "GGV-Einzelzeitreihen benötigen Projektformat 24.");  // 14
    }
    validateGroundPark(p);  // 15
    // Shared by the rules for trackers, terrain, module tables and site evidence below.
    const bool ground = isGroundProject(p);
    if (hasTrackerSurface(p)) {
        // Plant type and format are tested together because one sentence covers both: a tracker is
        // refused on a rooftop project of format 29 and on a ground project of format 16.
        requireCondition(ground && readNumber(jsonAt(p, "schemaVersion")) >= 17,
                         "Tracker benötigen Freiflächenformat 17.");  // 16
    }
    if (isPresent(planner, "terrain")) {
        requireCondition(ground && readNumber(jsonAt(p, "schemaVersion")) >= 15,
                         "Gelände benötigt eine Freiflächenanlage im Projektformat 15.");  // 17
    }
    if (usesModuleTables(p)) {
        requireCondition(ground && readNumber(jsonAt(p, "schemaVersion")) >= 14,
                         "Modultische benötigen eine Freiflächenanlage im Projektformat 14.");  // 18
    }
    // Runs for each ground project, even without the section, and also for a groundSite left
    // behind in a project of another type.
    if (ground || isPresent(p, "groundSite")) {
        version(13, "Freiflächen-Nachweise benötigen Projektformat 13.");  // 19
        validateGroundSite(p);
    }
    // The content is checked before the format, so a malformed section is reported as such even in
    // an older file.
    if (isPresent(p, "inverterRequirements")) {  // 20
        validateInverterRequirements(p["inverterRequirements"]);
        version(21, "Wechselrichter-Anforderungen benötigen Projektformat 21.");
    }
    if (isPresent(p, kDesignChoicesKey)) validateDesignChoices(p[kDesignChoicesKey]);
    if (!design.is_null()) {  // 21
        validateElectricalDesign(design);
        if (isPresent(design, "backup")) version(22, "Ersatzstromkonzept benötigt Projektformat 22.");
        // A design of version 2 needs format 12; for other designs the demand for 11 in
        // featureRow11 is enough.
        if (numberIs(jsonAt(design, "version"), 2)) version(12, "Optionale Elektroplanung benötigt Projektformat 12.");
    }
    if (featureRow11(p)) version(11, "3D-/Elektroplanung benötigt Projektformat 11.");  // 22
    // Opening already guards the raw input with this; here it covers the finished document, also
    // when validation is called directly.
    checkImportedJson(p);                                                             // 23
    if (isPresent(p, "integratedStorage")) {                                          // 24
        const Json& storage = p["integratedStorage"];
        requireCondition(storage.is_object() && readNumber(jsonAt(p, "schemaVersion")) >= 5,
                         "All-in-One-Auswahl benötigt das aktuelle Projektformat.");
        requireTextMaxLength(jsonAt(storage, "productId"), "Komplettgerät", 200);
        requireNumberInRange(jsonAt(storage, "confirmedUsableKwh"), "Bestätigte Nutzenergie", Json(0.1),
                             Json(10000.0));
    }
    if (isPresent(p, "ggv")) {  // 25
        version(5, "GGV benötigt Vantero ab 0.8.0.");
        // A ggv of another type ends here with a shape error, whereas refusedSectionRules passes
        // over it.
        if (!p["ggv"].is_object()) throwShapeError("ggv");
        validateGgvSection(p["ggv"], strict);
    }
    if (anyEntryHas(jsonAt(jsonAt(p, "ggv"), "units"), {"ev"})) {
        version(8, "GGV-Wallboxen benötigen das aktuelle Projektformat.");  // 26
    }
    validateMaterialExtras(listOrEmpty(jsonAt(p, "materialExtras")));  // 27
    if (isPresent(p, "handoff")) readHandoffSection(p);                 // 28
    if (isPresent(p, "siteSurveys")) {                                  // 29
        const Json& surveys = p["siteSurveys"];
        // A 21st survey is refused.
        requireCondition(surveys.is_array() && surveys.size() <= 20, "Besichtigungsablage ungültig.");
        std::set<std::string> ids;
        for (const auto& survey : surveys) {
            validateSurveyDocument(survey);
            const Json& id = jsonAt(survey, "id");
            // An id that is not text is compared by its JSON form, so the number 5 and the text
            // "5" count as the same id. insert reports false for a key already in the set, which
            // reveals the duplicate.
            const std::string key = id.is_string() ? id.get<std::string>() : writeJson(id);
            requireCondition(ids.insert(key).second, "Doppelte Besichtigung im Projekt.");
        }
    }
    if (anyRoofHas(p, {"manualLayout"}) || isPresent(p, "materialExtras")) {
        version(3, "Manuelle Belegung und Montagepositionen benötigen Vantero ab 0.4.0.");  // 30
    }
    if (isPresent(p, "variant")) validateVariantInfo(p["variant"]);  // 31
    const Json& schema = jsonAt(p, "schemaVersion");                  // 32
    // The fallback of -1 lies outside the range. Whole numbers from 1 to 29 pass, the same range
    // that opening accepts; 30 and 12.5 do not.
    const double sv = readNumber(schema, -1);
    requireCondition(schema.is_number() && sv >= 1 && sv <= 29 && sv == static_cast<double>(static_cast<int>(sv)),
                     "Projektversion ungültig.");
    if (featureRow2(p)) version(2, "Diese Planung benötigt Projektformat 2 und Vantero ab 0.3.0.");  // 33
    // Covers both sides of the feature: dormers attached to a parent roof, and obstacles tied to a
    // single roof.
    if (anyRoofHas(p, {"dormerKind", "parentRoofId"}) || anyEntryHas(jsonAt(planner, "obstacles"), {"roofId"})) {
        version(7, "Gauben und flächenbezogene Sperrflächen benötigen Vantero ab 0.10.0.");  // 34
    }
    if (featureRow6(p)) version(6, "Variable Flachdachaufständerung benötigt Vantero ab 0.9.0.");  // 35
    if (featureRow4(p)) version(4, "Anschluss- und Speichermodell benötigen Vantero ab 0.7.0.");   // 36
    // Opening demands only four of these from the raw file, because installer, consumption and
    // battery can come from the company profile and the template. By now all seven must be
    // objects, before validateCoreSections reads the document.
    for (const char* key : {"meta", "installer", "location", "system", "consumption", "battery", "economics"}) {
        if (!jsonAt(p, key).is_object()) {
            throw FormatError("Projektbereich " + refusalFieldName(key) + " fehlt.");  // 37
        }
    }
    validateCoreSections(p, *referenceData_, strict);  // 38
    // A project without a planner is valid; the template sets it to null.
    if (!planner.is_null()) validatePlannerSection(planner);  // 39
    if (isPresent(planner, "maxKwp")) version(9, "Leistungsgrenze benötigt Projektformat 9.");  // 40
    if (isPresent(p, "roof")) validateAdoptedRoofRecord(p["roof"]);  // 41
    validateOfferItems(listOrEmpty(jsonAt(p, "offerItems")));         // 42
    if (isPresent(p, "catalogDraft")) validateProductDraftPricing(p["catalogDraft"]);  // 43
    // Reached only once the offer items have passed their own check above.
    validateOfferSums(p);                                                               // 44
    // Opening ends here, so missing inputs do not keep a planning from being loaded.
    if (!strict) return;                                                                // 45
    // All gaps are reported in one sentence, so the user need not mend them one refusal at a time.
    const std::vector<std::string> missing = missingPlanningInputs(p);                 // 46
    requireCondition(missing.empty(), joinMissing(missing));
    // Rooftop projects with an adopted roof and a planner get this check through
    // missingPlanningInputs, unless they are hypothetical. Terrain and ground parks are not
    // covered there, so they are checked here.
    if (isPresent(planner, "terrain") || isGroundParkProject(p)) checkAdoptedLayoutIsCurrent(p);  // 47
}

}  // namespace vantero
