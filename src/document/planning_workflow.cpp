/*
 * Collects, as German sentences, what a project still lacks before strict validation accepts it;
 * the project is only read. missingPlanningInputs is the meeting point: it starts from
 * roofWorkflowOpenItems, adds its own checks and those of the ground, tracker, agri-PV and park
 * code, and ends with refusedSectionRules. Checks that refuse by throwing FormatError are turned
 * into list entries here, so one refusal does not hide the items after it. Strict
 * validateProjectDocument joins the list into a single refusal.
 */
#include "document/planning_workflow.hpp"

#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/operating_rules.hpp"
#include "document/building_check.hpp"
#include "document/format_error.hpp"
#include "document/schema_version.hpp"
#include "document/terrain_review.hpp"
#include "parks/park_infrastructure.hpp"
#include "engine/electrical/yield_uncertainty.hpp"
#include "engine/energy/ground_park.hpp"
#include "parks/ground_evidence.hpp"
#include "layout/adopted_layout.hpp"

namespace vantero {
namespace {

// Null, 1 or "true" count as false; the type test runs first, so get<bool> is reached only for a
// boolean.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

void append(std::vector<std::string>& items, std::vector<std::string> more) {
    for (auto& item : more) items.push_back(std::move(item));
}

bool plannerHasRoofs(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

bool anySurfaceHasPower(const Json& project) {
    const Json& surfaces = jsonAt(jsonAt(project, "system"), "surfaces");
    if (!surfaces.is_array()) return false;
    for (const Json& surface : surfaces) {
        if (readNumber(jsonAt(surface, "kwp")) > 0) return true;
    }
    return false;
}

// The calculation's own checks of these sections, each with the card that
// mends what it refuses.
struct SectionRule {
    const char* target;
    int step;
    // Returns nothing: a check refuses by throwing, and refusedSectionRules turns that into an
    // entry.
    void (*check)(const Json& project);
};

// Lambdas without captures convert to plain function pointers, which lets the table be constexpr.
// The literal true selects the strict form of each check; opening a document passes false to the
// same functions. An entry's position decides where its refusal appears in the list.
constexpr SectionRule kSectionRules[] = {
    {"ggv", 3,
     [](const Json& p) {
         if (jsonAt(p, "ggv").is_object()) validateGgvSection(jsonAt(p, "ggv"), true);
     }},
    {"consumption.management", 3, [](const Json& p) { validateOperatingRules(p, true); }},
    {"consumption.timeline", 3, [](const Json& p) { validateConsumptionTimeline(p, true); }},
    {"yieldUncertainty", 11, [](const Json& p) { validateYieldUncertainty(p, true); }},
};

std::string withoutFullStop(std::string sentence) {
    if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
    return sentence;
}

}  // namespace

// Each check has its own try block, so a refusal does not stop the later ones, and a rule yields
// at most one entry because its check ends at the first throw. The FormatError handler stands
// first because handlers are tried in order.
std::vector<RefusedSectionRule> refusedSectionRules(const Json& project) {
    std::vector<RefusedSectionRule> refused;
    for (const SectionRule& rule : kSectionRules) {
        try {
            rule.check(project);
        } catch (const FormatError& error) {
            refused.push_back({withoutFullStop(error.sentence()), rule.target, rule.step});
        } catch (const std::exception&) {
            // A section of another shape is no rule a card mends; the
            // document check names it.
        }
    }
    return refused;
}

// Either mark is enough: purpose "customer" with demonstration true still counts as hypothetical.
// That empties roofWorkflowOpenItems, while the other inputs in missingPlanningInputs stay
// required.
bool isHypotheticalPlanning(const Json& project) {
    return textIs(jsonAt(jsonAt(project, "planningWorkflow"), "purpose"), "sensitivity") ||
           isTrue(jsonAt(jsonAt(project, "browserWorkflow"), "demonstration"));
}

std::string layoutStepName(const Json& project) {
    return isGroundProject(project) ? "Flächenbelegung" : "Dachbelegung";
}

// With no roofs and layoutReady false, a fresh planner does not count as a drawn layout.
// layoutVersion 2 stays below the 3 that featureRow11 ties to project format 11.
Json defaultPlannerSection() {
    return Json{{"version", 1},
                {"layoutVersion", 2},
                {"spec", Json{{"w", 1.134}, {"h", 1.762}, {"wp", 490}}},
                {"margin", 0.3},
                {"gap", 0.02},
                {"orientation", "auto"},
                {"layoutReady", false},
                {"center", nullptr},
                {"address", nullptr},
                {"roofs", Json::array()},
                {"obstacles", Json::array()}};
}

// Holds at most one entry. An exception other than FormatError passes through to the caller.
std::vector<std::string> collectRoofLayoutErrors(const Json& project) {
    try {
        checkAdoptedLayoutIsCurrent(project);
    } catch (const FormatError& error) {
        return {std::string("Dachbelegung: ") + error.what()};
    }
    return {};
}

std::vector<std::string> roofWorkflowOpenItems(const Json& project) {
    if (isHypotheticalPlanning(project) ||
        !textIs(jsonAt(jsonAt(project, "system"), "installationType"), "rooftop")) {
        return {};
    }
    std::vector<std::string> items = buildingCheckOpenItems(project);
    const bool adopted = isPresent(project, "roof");
    // Both marks are needed: an adopted roof with layoutReady false is still listed as open.
    if (!(adopted && isTrue(jsonAt(jsonAt(project, "planner"), "layoutReady")))) {
        items.emplace_back("Dachbelegung am tatsächlichen Gebäude übernehmen");
    }
    if (adopted && isPresent(project, "planner")) append(items, collectRoofLayoutErrors(project));
    return items;
}

std::vector<std::string> missingPlanningInputs(const Json& project) {
    std::vector<std::string> items = roofWorkflowOpenItems(project);
    const Json& location = jsonAt(project, "location");
    if (jsonAt(location, "lat").is_null() || jsonAt(location, "lon").is_null()) {
        items.emplace_back("Standort festlegen");
    }
    const std::string step = layoutStepName(project);
    // Drawn but unadopted roofs come first, even if a surface already has 9.8 kWp. Without them,
    // one surface above 0 kWp is enough, so a plant entered by hand needs no planner.
    if (plannerHasRoofs(project) && jsonAt(project, "roof").is_null()) {
        items.push_back(step + " zuerst übernehmen");
    } else if (!anySurfaceHasPower(project)) {
        items.push_back(step + " übernehmen oder Anlagenleistung eingeben");
    }
    append(items, checkGroundSiteEvidence(project));
    append(items, checkTrackerFields(project));
    append(items, checkAgriPvRequirements(project));
    append(items, checkParkElectricalInfrastructure(project));

    const Json& planner = jsonAt(project, "planner");
    if (isPresent(planner, "terrain")) {
        if (!isReviewCurrent(jsonAt(planner, "terrain"))) {
            items.emplace_back("Geländedaten: Quelle, Höhenbezug, Genauigkeit und Abdeckung prüfen");
        }
        if (!isTrue(jsonAt(planner, "shadingEnabled"))) {
            items.emplace_back("Geländedaten benötigen aktivierte 3D-Verschattung");
        }
    }
    const Json& economics = jsonAt(project, "economics");
    // Either switch settles the matter: export without pay or a manual tariff. Ground parks are
    // exempt from this item.
    if (isGroundProject(project) && !isGroundParkProject(project) && !isTrue(jsonAt(economics, "unpaidExport")) &&
        !isTrue(jsonAt(economics, "manualTariffEnabled"))) {
        items.emplace_back("Freiflächen-Einspeiseerlös manuell festlegen");
    }
    if (textIs(jsonAt(jsonAt(project, "system"), "commissioningDate"), "")) {
        items.emplace_back("Inbetriebnahmemonat eintragen");
    }
    // The returned vector lives for the whole loop, so its sentences can be moved out; target and
    // step are not needed here.
    for (RefusedSectionRule& rule : refusedSectionRules(project)) items.push_back(std::move(rule.item));
    return items;
}

}  // namespace vantero
