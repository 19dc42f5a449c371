/*
 * Derives how far a planning has come and ties a confirmed review to a fingerprint of the project.
 * Confirming a review or changing the purpose returns a new workflow record and leaves the passed
 * project untouched, so the caller has to store it. The review then holds as long as the
 * recomputed fingerprint equals the stored stamp. The progress list combines this with the open
 * roof items, the refused section rules and the error count and result flag handed in by the
 * caller. From that list the next step is picked as the first one not confirmed.
 */
#include "document/planning_purpose.hpp"

#include "design/electrical_selection.hpp"
#include "document/clock.hpp"
#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "document/project_document.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "exports/handoff_section.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

bool isNonEmptyText(const Json& value) {
    return value.is_string() && !value.get_ref<const std::string&>().empty();
}

// defaultPlanningWorkflow with every stored key laid over it.
Json storedWorkflow(const Json& project) {
    Json record = defaultPlanningWorkflow();
    const Json& stored = jsonAt(project, "planningWorkflow");
    // Without a stored object the plain defaults remain, so callers always set their fields on a
    // complete record.
    if (stored.is_object()) {
        assignEntries(record, stored);
    }
    return record;
}

bool hasPositiveSurface(const Json& project) {
    const Json& surfaces = jsonAt(jsonAt(project, "system"), "surfaces");
    if (!surfaces.is_array()) return false;
    for (const Json& surface : surfaces) {
        // One surface above zero is enough; a list holding only zeros counts as no plant.
        if (readNumber(jsonAt(surface, "kwp")) > 0) return true;
    }
    return false;
}

// A selection can only be current when one was adopted; asking further
// needs the electrical inputs' fingerprint.
bool selectionCurrent(const Json& project) {
    // This cheap test comes first so that a project without an adopted selection never reaches the
    // fingerprint comparison.
    if (!jsonAt(jsonAt(project, "electrical"), "selected").is_object()) return false;
    return isElectricalSelectionCurrent(project);
}

bool anyMonthAboveZero(const Json& months) {
    if (!months.is_array()) return false;
    for (const Json& month : months) {
        // Twelve zeros count as no data, the same as a missing list.
        if (readNumber(month) > 0) return true;
    }
    return false;
}

Json step(const char* id, std::string title, std::string reason, int route, const char* status, std::string target) {
    return Json::object({{"id", id},
                         {"title", std::move(title)},
                         {"reason", std::move(reason)},
                         {"route", route},
                         {"status", status},
                         {"target", std::move(target)}});
}

// The project as the review vouches for it. With withoutExportRecord the
// record of the last hand-over export (handoff.lastTransfer) stays out:
// saving a package changes no planning. A section that then holds only
// the defaults (written with the record) counts as none.
Json reviewedProject(const Json& project, bool withoutExportRecord) {
    // Works on a copy, because the sections removed below must stay in the caller's project.
    Json copy = project;
    if (copy.is_object()) {
        // The workflow section holds the stamp itself. If it were hashed, storing a fresh stamp
        // would already make it stale.
        copy.erase("planningWorkflow");
        // Reduced to two values, so a project with no stored purpose and one storing the
        // equivalent value give the same fingerprint.
        copy["planningPurpose"] = isHypotheticalPlanning(project) ? "sensitivity" : "customer";
        // Changes to these keys alone must not void a review. With updatedAt left in, a mere new
        // time of saving would do so.
        for (const char* key : {"browserCatalog", "browserSettings", "updatedAt"}) copy.erase(key);
        const auto handoff = copy.find("handoff");
        if (withoutExportRecord && handoff != copy.end() && handoff->is_object()) {
            handoff->erase("lastTransfer");
            // Example: a handoff section holding only lastTransfer is empty after the erase and is
            // dropped, so the fingerprint equals that of the project before its first export. Left
            // in as an empty object, it would make the review stale.
            if (handoff->empty() || jsonEquals(*handoff, defaultHandoffSection())) copy.erase(handoff);
        }
    }
    return copy;
}

}  // namespace

// Confirming and checking both go through this function; any change to what reviewedProject leaves
// out also changes which stored stamps still match.
std::string computePlanningReviewStamp(const Json& project) { return fingerprint(reviewedProject(project, true)); }

bool isPlanningReviewCurrent(const Json& project) {
    const Json& stamp = jsonAt(jsonAt(project, "planningWorkflow"), "reviewStamp");
    // A blank stamp, as planningWorkflowWithPurpose writes it, means no review and is never
    // compared.
    if (!isNonEmptyText(stamp)) return false;
    const std::string& stored = stamp.get_ref<const std::string&>();
    if (stored == computePlanningReviewStamp(project)) return true;
    // A stamp confirmed by earlier versions covered the whole section, the
    // export record too; it holds while nothing changed since.
    return stored == fingerprint(reviewedProject(project, false));
}

Json confirmPlanningReview(const Json& project) {
    Json record = storedWorkflow(project);
    // Taken from the project as passed in. Since the workflow section is left out of the
    // fingerprint, storing this record afterwards keeps the stamp valid.
    record["reviewStamp"] = computePlanningReviewStamp(project);
    record["reviewedAt"] = localTodayIso();
    return record;
}

Json planningWorkflowWithPurpose(const Json& project, const std::string& purpose) {
    Json record = storedWorkflow(project);
    record["purpose"] = purpose;
    // A changed purpose voids the review, so stamp and date are blanked together. The other stored
    // keys survive.
    record["reviewStamp"] = "";
    record["reviewedAt"] = "";
    return record;
}

Json planningProgressSteps(const Json& project, int errors, bool resultAvailable) {
    const std::vector<std::string> openRoofItems = roofWorkflowOpenItems(project);
    const Json& location = jsonAt(project, "location");
    const Json& planner = jsonAt(project, "planner");
    const bool located = isPresent(location, "lat") && isPresent(location, "lon");
    const bool hasRoofRecord = isPresent(project, "roof");
    // An adopted layout counts only along with a roof record; layoutReady alone does not complete
    // the roof step.
    const bool layoutAdopted = hasRoofRecord && isTrue(jsonAt(planner, "layoutReady"));
    // Surfaces typed in by hand replace roof layout and device selection only in a sensitivity.
    // For a customer planning they confirm nothing.
    const bool manualSurfaces = isHypotheticalPlanning(project) && hasPositiveSurface(project);
    // Open weather, technology or input steps do not enter here directly; they hold the review
    // back only through the error count or the missing result.
    const bool readyForReview = resultAvailable && errors == 0 && openRoofItems.empty();
    const bool reviewCurrent = isPlanningReviewCurrent(project);

    // The order of the entries matters: nextPlanningStep returns the first one that is not
    // confirmed.
    Json steps = Json::array();

    // Only both coordinates confirm the site. A customer street without them shows that work has
    // begun.
    const char* locationStatus = located                                                      ? "confirmed"
                                 : isNonEmptyText(jsonAt(jsonAt(project, "meta"), "customerStreet")) ? "inProgress"
                                                                                                     : "open";
    steps.push_back(step("location", "Standort",
                         isGroundProject(project) ? "Adresse und richtige Fläche zuordnen."
                                                  : "Adresse und richtiges Gebäude zuordnen.",
                         0, locationStatus, "location"));

    // The first matching case wins. A roof record with an open item is "stale" even if the planner
    // is missing, and with no open items but no adopted layout a present planner gives
    // "inProgress".
    const char* roofStatus = openRoofItems.empty() && (layoutAdopted || manualSurfaces) ? "confirmed"
                             : hasRoofRecord && !openRoofItems.empty()                   ? "stale"
                             : planner.is_null()                                         ? "open"
                                                                                         : "inProgress";
    // An open roof item leads to its field (no roof yet: to the drawing
    // tools); a drawn planner whose layout is not adopted yet goes to the
    // planner's own next step (its map with the placing and adopting, shown
    // by the page); a ground area (it has no roof check) to its placing and
    // adopting; else the roof check's card.
    std::string roofTarget = openRoofItems.empty() ? std::string() : targetForMissingInput(project, openRoofItems.front());
    if (roofTarget.empty() && !(planner.is_object() && !layoutAdopted)) {
        roofTarget = isGroundProject(project) ? "planner.layout" : "browserWorkflow";
    }
    steps.push_back(step("roof", isGroundProject(project) ? "Flächenprüfung" : "Dachprüfung",
                         openRoofItems.empty() ? "Belegung und Quellen prüfen." : openRoofItems.front(), 1,
                         roofStatus, std::move(roofTarget)));

    const bool park = isGroundParkProject(project);
    const bool current = selectionCurrent(project);
    // A ground park is confirmed here without a device selection. For other projects an adopted
    // selection that no longer fits its inputs drops back to "inProgress", provided the electrical
    // section exists.
    const char* technologyStatus = park || current || manualSurfaces        ? "confirmed"
                                   : jsonAt(project, "electrical").is_null() ? "open"
                                                                             : "inProgress";
    steps.push_back(step("technology", "Technik",
                         manualSurfaces && !current
                             ? "Manuelle Anlagenannahmen für diese Sensitivität; keine bestätigte Geräteauslegung."
                             : "Module, Strings und Gerätebedingungen prüfen.",
                         2, technologyStatus, "electrical.proposal"));

    // Both are needed: monthly values without a named source leave the step open, and so does a
    // source whose months are all zero.
    const bool weatherDone = isNonEmptyText(jsonAt(location, "source")) && anyMonthAboveZero(jsonAt(location, "ghiMonthly"));
    steps.push_back(step("weather", "Standortwetter", "Standortbezogene Wetterdaten abrufen oder mit Quelle importieren.",
                         0, weatherDone ? "confirmed" : "open", "location.weather"));

    const Json& annualKwh = jsonAt(jsonAt(project, "consumption"), "annualKwh");
    // Full feed-in needs no consumption figure. Otherwise a stored number is required, and an
    // explicit 0 is a valid answer while a missing value is not.
    const bool consumptionDone = isTrue(jsonAt(jsonAt(project, "economics"), "fullFeedIn")) ||
                                 (annualKwh.is_number() && readNumber(annualKwh) >= 0);
    // A rule the calculation holds a card of this page to (operating rules,
    // shared supply, …) keeps the step open: else "Berechnen" is refused.
    std::string refusedTarget;
    std::string refusedItem;
    // Takes the first refused rule of step 3 and skips those of other steps. Its strings can be
    // moved out because the list is a temporary of this loop.
    for (RefusedSectionRule& rule : refusedSectionRules(project)) {
        if (rule.step == 3) {
            refusedTarget = std::move(rule.target);
            refusedItem = std::move(rule.item);
            break;
        }
    }
    const bool commissioned = isNonEmptyText(jsonAt(jsonAt(project, "system"), "commissioningDate"));
    // An empty refusedTarget stands for "no refused rule" here and in the choice of the target
    // below.
    const bool inputsDone = commissioned && consumptionDone && arePricesConfirmed(project) && refusedTarget.empty();
    // The first still open, in the order the page shows them.
    std::string inputsTarget = !park && !consumptionDone ? "consumption.annualKwh"
                               : !commissioned           ? "system.commissioningDate"
                               : !refusedTarget.empty()  ? refusedTarget
                                                         : "prices-confirmation";
    // A park supplies no consumption of its own: only its commissioning and
    // costs remain to confirm. A refused rule says itself, as an open roof
    // item does.
    const bool refusalFirst = inputsTarget == refusedTarget;
    // The chosen target is never empty, so without a refused rule refusalFirst is false and the
    // general sentence is shown. The status tests for more than 0, unlike consumptionDone: a
    // consumption of 0 with the commissioning date missing shows "open", not "inProgress".
    steps.push_back(step("inputs", park ? "Inbetriebnahme und Kosten" : "Verbrauch und Kosten",
                         refusalFirst ? refusedItem
                         : park       ? "Inbetriebnahme und vollständige Kosten bestätigen."
                                      : "Verbrauch, Inbetriebnahme und vollständige Kosten bestätigen.",
                         3, inputsDone                    ? "confirmed"
                            : readNumber(annualKwh) > 0 ? "inProgress"
                                                        : "open",
                         std::move(inputsTarget)));

    steps.push_back(step("result", "Ergebnis und Varianten",
                         resultAvailable ? "Ergebnis und sinnvolle Alternativen vergleichen."
                                         : "Aktuellen Projektstand berechnen.",
                         5, resultAvailable ? "confirmed" : "open",
                         resultAvailable ? "result.variants" : "result.calculate"));

    const bool stamped = isNonEmptyText(jsonAt(jsonAt(project, "planningWorkflow"), "reviewStamp"));
    // Readiness is tested before staleness: an outdated stamp on a project ready for review shows
    // "ready", and "stale" appears only while something is still lacking. A current stamp with one
    // error gives "open".
    const char* handoffStatus = reviewCurrent && readyForReview ? "confirmed"
                                : readyForReview                ? "ready"
                                : stamped && !reviewCurrent     ? "stale"
                                                                : "open";
    const char* handoffReason = reviewCurrent && readyForReview ? "Prüfung für diesen Stand bestätigt."
                                : readyForReview ? "Offene Hinweise prüfen und Übergabestand bestätigen."
                                                 : "Voraussetzungen vervollständigen und aktuelle Berechnung prüfen.";
    // Once ready, the jump leads to the confirmation; before that it leads to the findings that
    // hold it back.
    steps.push_back(step("handoff", "Übergabe", handoffReason, 7, handoffStatus,
                         readyForReview ? "planningWorkflow.reviewStamp" : "planningWorkflow.findings"));
    return steps;
}

Json nextPlanningStep(const Json& steps) {
    // Null tells the caller that there is no step at all, and the guard keeps back() below from
    // running on an empty list.
    if (!steps.is_array() || steps.empty()) return Json();
    for (const Json& s : steps) {
        // "stale" and "ready" count as unfinished too, so a step that needs checking again comes
        // before later open ones.
        if (!textIs(jsonAt(s, "status"), "confirmed")) return s;
    }
    // With everything confirmed the last entry is returned, which is the hand-over in a list from
    // planningProgressSteps.
    return steps.back();
}

std::string planningStepStatusLabel(std::string_view status) {
    if (status == "open") return "Offen";
    if (status == "inProgress") return "In Bearbeitung";
    if (status == "ready") return "Prüfbereit";
    if (status == "confirmed") return "Bestätigt";
    if (status == "stale") return "Erneut prüfen";
    // An unknown status is passed through as its own label instead of being hidden.
    return std::string(status);
}

}  // namespace vantero
