/*
 * Builds project documents by laying input over a template made from the example project in the
 * reference data. openProjectDocument guards the input, prepares the template, merges, sets
 * installer and commissioning year, raises the schema version, validates and finally checks a
 * manual layout. createProjectDocument sends the example itself down that path and then blanks
 * customer, site, plant and price data. Both leave the service unchanged and work on a copy of the
 * template, so several services can share one set of reference data.
 */
#include "document/project_document.hpp"

#include <charconv>

#include "document/clock.hpp"
#include "document/field_labels.hpp"
#include "document/format_error.hpp"
#include "document/json_key_index.hpp"
#include "document/schema_version.hpp"
#include "layout/adopted_layout.hpp"
#include "layout/planner_layout.hpp"
#include "parks/ground_site.hpp"

namespace vantero {

ProjectDocumentService::ProjectDocumentService(Json referenceData, Json companyProfile)
    : referenceData_(std::make_shared<const Json>(std::move(referenceData))),
      companyProfile_(std::move(companyProfile)) {}

// The pointer must not be null: referenceData() and both document methods dereference it without a
// test.
ProjectDocumentService::ProjectDocumentService(std::shared_ptr<const Json> referenceData, Json companyProfile)
    : referenceData_(std::move(referenceData)), companyProfile_(std::move(companyProfile)) {}

namespace {

// The cast relies on members being the JsonEntries object that mergeInto hands to the index
// together with this function.
std::string_view memberKeyAt(const void* members, std::size_t k) {
    return (*static_cast<const JsonEntries*>(members))[k].first;
}

// Lays overlay over target in place; keys are found through an index so a
// file object with many keys merges in linear time.
void mergeInto(Json& target, const Json& overlay) {
    // Anything but an object replaces the target whole, null and arrays included: a list of one
    // entry laid over a list of three leaves one entry.
    if (!overlay.is_object()) {
        target = overlay;
        return;
    }
    if (!target.is_object()) target = Json::object();
    auto& members = objectEntries(target);
    JsonKeyIndex index(&memberKeyAt, &members);
    index.reserve(members.size() + overlay.size());
    for (std::size_t k = 0; k < members.size(); ++k) index.add(k);
    // Reserves for the case that every overlay key is new, so appending below does not have to
    // move the members again and again.
    members.reserve(members.size() + overlay.size());
    for (const auto& [key, value] : objectEntries(overlay)) {
        const std::size_t at = index.find(key);
        if (at == JsonKeyIndex::npos) {
            // A new key starts as null and is then merged like an existing one, so nested objects
            // are built by the same path. Appending keeps the order of the target's own keys.
            members.emplace_back(key, Json());
            index.add(members.size() - 1);
            mergeInto(members.back().second, value);
        } else {
            mergeInto(members[at].second, value);
        }
    }
}

}  // namespace

Json deepMergeJson(const Json& base, const Json& overlay) {
    // If either side is not an object the base is dropped, and mergeInto fills the empty object or
    // replaces it.
    Json result = overlay.is_object() && base.is_object() ? base : Json::object();
    mergeInto(result, overlay);
    return result;
}

Json defaultPlanningWorkflow(bool hypothetical) {
    Json w = Json::object();
    w["version"] = 1;
    w["purpose"] = hypothetical ? "sensitivity" : "customer";
    w["reviewStamp"] = "";
    w["reviewedAt"] = "";
    return w;
}

namespace {

// A nested object the template step writes into; the example project
// always has it, so anything else is a broken reference data set.
Json& objectAt(Json& parent, const char* key) {
    // The subscript adds a missing key, which may move the parent's other members, so do not use
    // an older reference into the same parent after this call.
    Json& v = parent[key];
    if (v.is_null()) v = Json::object();
    if (!v.is_object()) throw FormatError(std::string("Vorlage: Bereich ") + key + " ungültig.");
    return v;
}

// Reads a path of nested objects; a non-object on the way is a malformed
// input (not a format error), named by the path up to it.
const Json& nestedValue(const Json& root, std::initializer_list<const char*> path) {
    // Static because the function returns a reference, which must outlive the call. A null on the
    // way ends the walk with null. If electrical.selected were a number, the walk to its inverter
    // would throw a shape error naming "electrical.selected".
    static const Json null;
    const Json* current = &root;
    std::string walked;
    for (const char* key : path) {
        if (current->is_null()) return null;
        if (!current->is_object()) throwShapeError(walked);
        current = &jsonAt(*current, key);
        if (!walked.empty()) walked += '.';
        walked += key;
    }
    return *current;
}

// Accepts whole numbers from 1 to 29: 12 passes, 12.5 and 30 do not. The range is tested before
// the cast, so the conversion to int cannot overflow.
bool isSupportedVersion(const Json& v) {
    if (!v.is_number()) return false;
    const double n = readNumber(v);
    return n >= 1 && n <= 29 && n == static_cast<double>(static_cast<int>(n));
}

}  // namespace

Json ProjectDocumentService::openProjectDocument(const Json& value) const {
    checkImportedJson(value);
    requireCondition(value.is_object(), "Projektobjekt erwartet.");
    const Json& kind = jsonAt(value, "kind");
    requireCondition(kind.is_null() || textIs(kind, "solkit.project"), "Keine Vantero-Projektdatei.");
    const Json& version = jsonAt(value, "schemaVersion");
    requireCondition(version.is_null() || isSupportedVersion(version), "Projektversion wird nicht unterstützt.");
    // These four must come from the input itself; otherwise the merge would silently fill them
    // with the example project's data.
    for (const char* key : {"meta", "location", "system", "economics"}) {
        if (!jsonAt(value, key).is_object()) throw FormatError("Projektbereich " + refusalFieldName(key) + " fehlt.");
    }

    const Json& example = jsonAt(*referenceData_, "exampleProject");
    if (!example.is_object()) throw FormatError("Referenzdaten ohne Beispielprojekt.");
    Json templ = deepCopyJson(example);
    // Removed so that a file without this record does not inherit the example's purpose or review.
    templ.erase("planningWorkflow");
    templ["scenarios"] = jsonAt(*referenceData_, "scenarios");
    // A file that names no version is treated as format 1, not as the format of the example.
    templ["schemaVersion"] = 1;
    templ["kind"] = "solkit.project";
    // Added before any reference into the template is taken: a new key may
    // move the other members.
    const double inverterKw = readNumber(nestedValue(value, {"system", "inverterKw"}));
    const double invest = readNumber(nestedValue(value, {"economics", "invest"}));
    // Both variants start from the file's own inverter power and investment: 8 kW becomes the
    // starting value for one and three phases alike. Values the file already holds win in the
    // merge.
    Json comparison = Json::object();
    comparison["enabled"] = false;
    comparison["singlePhaseKw"] = inverterKw;
    comparison["threePhaseKw"] = inverterKw;
    comparison["singlePhaseInvest"] = invest;
    comparison["threePhaseInvest"] = invest;
    templ["phaseComparison"] = std::move(comparison);
    Json& battery = objectAt(templ, "battery");
    battery["annualDegradation"] = 0;
    battery["coupling"] = "ac";
    Json& system = objectAt(templ, "system");
    // Taken from the selected inverter if the file has one, else 3. A system.phases in the file
    // overrides both.
    const Json& inverterPhases = nestedValue(value, {"electrical", "selected", "inverter", "electrical", "phases"});
    system["phases"] = inverterPhases.is_null() ? Json(3) : inverterPhases;
    system["installationType"] = "rooftop";
    system["balconyConnection"] = "unknown";
    system["maxInverterKva"] = 0;
    Json& economics = objectAt(templ, "economics");
    economics["unpaidExport"] = false;
    economics["priceReview"] = "";
    economics["batteryIncludedInPvPrice"] = false;
    // Derives the switch for files that hold a tariff but no switch: 0.08 turns it on, 0 leaves it
    // off, and an explicit value in the file wins.
    economics["manualTariffEnabled"] = readNumber(nestedValue(value, {"economics", "feedInTariffManual"})) > 0;
    economics["priceBasis"] = "gross";
    templ["offerItems"] = Json::array();
    // Cleared so that the example's roof and planner do not appear in a file that has none.
    templ["roof"] = nullptr;
    templ["planner"] = nullptr;

    Json merged = deepMergeJson(templ, value);
    requireCondition(merged.is_object(), "Projektobjekt erwartet.");
    // The merge built fresh values from a guarded input, so it already is
    // the independent, finite copy that opening hands out.
    Json project = std::move(merged);
    // Written after the merge, so the active company profile replaces any installer stored in the
    // file.
    project["installer"] = companyProfile_;

    Json& projectSystem = project["system"];
    const Json& date = jsonAt(projectSystem, "commissioningDate");
    // The year follows the first four characters: "2025-06" gives 2025, "abcd" gives 0, and a
    // shorter text such as "" leaves the merged year alone. Four UTF-16 units take at least four
    // bytes of UTF-8, so reading up to data() + 4 stays inside the text. The sign test is needed
    // because from_chars would read "-202" as a number.
    if (date.is_string() && utf16Length(date.get_ref<const std::string&>()) >= 4) {
        const std::string& text = date.get_ref<const std::string&>();
        int year = 0;
        const auto res = std::from_chars(text.data(), text.data() + 4, year);
        const bool digits = res.ec == std::errc() && res.ptr == text.data() + 4 && text[0] != '-' && text[0] != '+';
        projectSystem["commissioningYear"] = digits ? year : 0;
    }
    // Has to precede validation, which compares the features in use with this version.
    raiseSchemaVersion(project);
    validateProjectDocument(project, false);
    if (hasManualLayout(project)) {
        // Without an adopted roof the manual layout is recomputed on a copy and the result
        // dropped, so the document stays as merged.
        if (jsonAt(project, "roof").is_null()) {
            recomputePlannerLayout(deepCopyJson(project["planner"]));
        } else {
            checkAdoptedLayoutIsCurrent(project);
        }
    }
    return project;
}

Json ProjectDocumentService::createProjectDocument(const std::string& installationType) const {
    requireCondition(installationType == "rooftop" || installationType == "ground" || installationType == "balcony",
                     "Anlagenart ungültig.");
    Json project = openProjectDocument(jsonAt(*referenceData_, "exampleProject"));
    project["planningWorkflow"] = defaultPlanningWorkflow(false);
    project.erase("browserWorkflow");
    project["system"]["installationType"] = installationType;
    // Added for ground plants only, because the mere presence of groundSite makes validation
    // demand format 13.
    if (installationType == "ground") project["groundSite"] = defaultGroundSiteEvidence();
    Json& meta = project["meta"];
    for (const char* key : {"customerName", "customerStreet", "customerCity", "projectNo"}) meta[key] = "";
    const std::string today = localTodayIso();
    meta["date"] = today;
    project["installer"] = companyProfile_;
    Json location = Json::object();
    location["mode"] = "custom";
    location["city"] = "";
    // Null, not 0, marks the site as open: missingPlanningInputs asks for a location only while a
    // coordinate is null.
    location["lat"] = nullptr;
    location["lon"] = nullptr;
    location["ghiMonthly"] = Json::array();
    for (int m = 0; m < 12; ++m) location["ghiMonthly"].push_back(0);
    location["source"] = "";
    location["nrw"] = false;
    project["location"] = std::move(location);
    Json& system = project["system"];
    Json surface = Json::object();
    // One surface with 0 kWp keeps the list filled, yet still counts as no plant power in
    // missingPlanningInputs.
    surface["name"] = "";
    surface["kwp"] = 0;
    surface["tilt"] = 35;
    surface["azimuth"] = 0;
    system["surfaces"] = Json::array({surface});
    system["moduleCount"] = 0;
    system["inverterKw"] = 0;
    // The empty date keeps the month on the list of missing inputs, while the year already falls
    // back to the current one.
    system["commissioningDate"] = "";
    system["commissioningYear"] = std::stoi(today.substr(0, 4));
    system["specificYieldOverride"] = 0;
    Json& consumption = project["consumption"];
    consumption["annualKwh"] = 0;
    objectAt(consumption, "heatPump")["enabled"] = false;
    consumption["heatPump"]["annualKwh"] = 0;
    objectAt(consumption, "ev")["enabled"] = false;
    consumption["ev"]["kmPerYear"] = 0;
    Json& battery = objectAt(project, "battery");
    battery["enabled"] = false;
    battery["usableKwh"] = 0;
    battery["powerKw"] = 0;
    Json& economics = project["economics"];
    for (const char* key : {"invest", "investBattery", "investOther", "opexFixed", "electricityPrice", "inverterYear",
                            "inverterCost", "batteryReplaceYear", "batteryReplaceCost", "loanShare"}) {
        economics[key] = 0;
    }
    // Raised again because the changes above, such as groundSite, came after opening had set the
    // version.
    raiseSchemaVersion(project);
    return project;
}

}  // namespace vantero
