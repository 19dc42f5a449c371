// The check run: the rows of the planning check in their fixed order. Every
// row reads the document leniently; only the guarded rows may fail, and each
// failure is one error record.
#include "document/planning_check.hpp"

#include <string>
#include <vector>

#include "consumption/ggv_section.hpp"
#include "design/electrical_selection.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/product_checks.hpp"
#include "document/battery_selection_status.hpp"
#include "document/count_text.hpp"
#include "document/mounting_status.hpp"
#include "document/planning_predicates.hpp"
#include "document/planning_workflow.hpp"
#include "document/project_document.hpp"
#include "document/schema_version.hpp"
#include "document/site_weather.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/backup_concept.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"
#include "layout/adopted_layout.hpp"
#include "layout/roof_validation.hpp"
#include "parks/ground_site_review.hpp"
#include "workspace/selected_products.hpp"

namespace vantero {

namespace {

// The type test comes first, so a missing field or a text such as "true" counts as not confirmed
// and does not throw.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The number is the count of all rows so far, not of rows with this prefix: with 4 rows in the
// list the next is "backup-4", then "backup-5". Ids differ within a run as long as every call is
// followed by a new row, but they shift when an earlier check adds or drops one.
std::string numbered(const char* prefix, const Json& issues) { return prefix + std::to_string(issues.size()); }

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// The checklist is read only when the electrical design is enabled and shrinks to one row with a
// count. The backup concept is checked either way and gives one row for each open point.
void checkElectricianPlan(Json& issues, const Json& project) {
    if (isElectricalDesignEnabled(project)) {
        int open = 0;
        for (const Json& item : buildConnectionChecklist(project)) {
            if (!isTrue(jsonAt(item, "checked"))) ++open;
        }
        if (open > 0) {
            addPlanningIssue(issues, "electrical-design", "warning",
                             "Optionaler Elektrikerplan: " +
                                 countText(static_cast<std::size_t>(open), "Nachweis", "Nachweise") + " offen",
                             "Der zusätzliche Planungsposten ist ausgewählt. Anschluss, Messkonzept und fachliche "
                             "Nachweise unter Elektrische Planung prüfen.",
                             10);
        }
    }
    for (const std::string& point : checkBackupConcept(project)) {
        addPlanningIssue(issues, numbered("backup-", issues), "warning", "Ersatzstromkonzept offen", point, 10,
                         backupConceptPointTarget(point));
    }
}

void checkGgv(Json& issues, const Json& project) {
    const Json& ggv = jsonAt(project, "ggv");
    if (!isTrue(jsonAt(ggv, "enabled"))) return;
    // What the calculation refuses of the section is among the missing inputs.
    const Json& checks = jsonAt(ggv, "checks");
    // Each open check has its own row and target. If the checks record is missing, jsonAt yields
    // nothing true and all of them are reported.
    for (const GgvCheck& check : kGgvChecks) {
        if (!isTrue(jsonAt(checks, check.key))) {
            addPlanningIssue(issues, std::string("ggv-") + check.key, "warning", std::string("GGV: ") + check.label,
                             "Unter Anlage & Verbrauch abstimmen und bestätigen. Vorplanung ersetzt kein Mess- oder "
                             "Vertragskonzept.",
                             3, std::string("ggv.checks.") + check.key);
        }
    }
    // One row covers both prices, and its target is the first open one, so the meter costs are the
    // target only when the local price is filled in. A price of 0 counts as given, because the
    // test is for null.
    const bool priceOpen = jsonAt(ggv, "localPriceCt").is_null();
    if (priceOpen || jsonAt(ggv, "meterCostYear").is_null()) {
        addPlanningIssue(issues, "ggv-prices", "warning", "GGV-Betreiberwirtschaftlichkeit offen",
                         "Gebäudestrompreis und zusätzliche jährliche Mess-/Verwaltungskosten ergänzen.", 3,
                         priceOpen ? "ggv.localPriceCt" : "ggv.meterCostYear");
    }
}

void checkMountingExchange(Json& issues, const Json& project) {
    if (!isPresent(project, "mountingExchange")) return;
    const bool current = isMountingExchangeCurrent(project);
    // The row disappears only when the return fits the plan and has been reviewed. A reviewed
    // return whose plan has changed since is reported again.
    if (current && isTrue(jsonAt(jsonAt(project, "mountingExchange"), "reviewed"))) return;
    addPlanningIssue(issues, "mounting-review", "warning", "Montagerückgabe prüfen",
                     mountingExchangeStatusText(project), 8);
}

// An obstacle casts a shadow unless it only marks ground use without height.
bool castsShadow(const Json& obstacle) {
    return jsonAt(obstacle, "groundRole").is_null() || readNumber(jsonAt(obstacle, "heightM")) > 0;
}

// Reports on the layout in one of three exclusive ways, then on unconfirmed roof values and on
// overlaps. The later rows do not depend on the layout having been adopted.
void checkPlanner(Json& issues, const Json& project) {
    const Json& planner = jsonAt(project, "planner");
    const Json& roofs = jsonAt(planner, "roofs");
    const bool hasRoofs = roofs.is_array() && !roofs.empty();
    const std::string layout = layoutStepName(project);
    // No roofs is a mere warning, since the power may be entered by hand. Roofs that were drawn
    // but not adopted are an error, and the comparison with the adopted layout makes sense only
    // after both cases are excluded.
    if (!hasRoofs) {
        addPlanningIssue(issues, "roof", "warning", layout + " fehlt",
                         std::string("Leistung ist gegebenenfalls nur manuell eingegeben. Für Montageunterlagen eine ") +
                             (isGroundProject(project) ? "Fläche" : "Dachfläche") + " belegen und übernehmen.",
                         1);
    } else if (!isPresent(project, "roof") || !isTrue(jsonAt(planner, "layoutReady"))) {
        addPlanningIssue(issues, "roof", "error", layout + " noch nicht übernommen",
                         "Module platzieren und die aktuelle Belegung übernehmen.", 1);
    } else {
        runGuardedCheck(issues, "roof-consistency", layout + " prüfen", 1,
                        [&] { checkAdoptedLayoutIsCurrent(project); });
    }
    // The roof row above is due even without a planner; what follows reads the planner itself.
    if (planner.is_null()) return;

    // Chooses between two wordings below and does not change which checks run.
    const bool ground = textIs(jsonAt(jsonAt(project, "system"), "installationType"), "ground");
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            // A roof gives at most one row, with its open items joined into one sentence.
            const std::vector<std::string> items = unconfirmedRoofItems(roof);
            if (items.empty()) continue;
            addPlanningIssue(issues, numbered("roof-assumption-", issues), "warning",
                             valueText(jsonAt(roof, "name")) + (ground ? ": Modulwerte prüfen" : ": Dachwerte prüfen"),
                             joined(items, " und ") + " noch nicht bestätigt. Herkunft und Richtung im " +
                                 plannerToolName(project) + " prüfen.",
                             1);
        }
    }
    runGuardedCheck(issues, "roof-overlap", ground ? "Flächen überlappen" : "Dachflächen überlappen", 1,
                    [&] { checkRoofsDoNotOverlap(planner); });
}

// Takes one of three paths: a fixed notice for ground parks, a warning when nothing has been
// designed yet, or the full check of the adopted design.
void checkElectrical(Json& issues, const Json& project, const Json& catalog) {
    if (isGroundParkProject(project)) {
        addPlanningIssue(issues, "park-engineering", "warning", "Elektrische Infrastruktur: Ausführungsnachweise offen",
                         "Gruppenzuordnung und Verlustrechnung ersetzen keine Stringspannungs-/MPPT-Prüfung, "
                         "Kabelbelastbarkeits-, Schutz-, Trafo- und Netzfreigabe. Herstellerunterlagen je Gerätetyp "
                         "prüfen.",
                         3);
        // A park stops here, so neither the string design nor the product data of a single
        // inverter is examined for it.
        return;
    }
    const Json& electrical = jsonAt(project, "electrical");
    if (electrical.is_null()) {
        addPlanningIssue(issues, "strings", "warning", "Verschaltung und Gerätemodelle offen",
                         "Eine Ertragsberechnung allein bestätigt noch keine Stringauslegung. Modul und Wechselrichter "
                         "auswählen und Vorschlag übernehmen.",
                         2);
        return;
    }
    const Json& selected = jsonAt(electrical, "selected");
    // Both calls share one guard and end in one row. If the products no longer match the catalog,
    // the proposal is not tried at all.
    runGuardedCheck(issues, "electrical", "Verschaltung und Nachweise prüfen", 2, [&] {
        requireUnchangedProducts(catalog, jsonAt(electrical, "module"), jsonAt(selected, "inverter"));
        // Only whether the adopted proposal still applies matters here.
        (void)applyStringDesignProposal(project, electrical, selected, catalog,
                                        isTrue(jsonAt(electrical, "loadLimitAccepted")));
    });
    // Stands outside the guard above, so gaps in the product data are listed even when the design
    // itself was refused.
    for (const Json* product : {&jsonAt(electrical, "module"), &jsonAt(selected, "inverter")}) {
        const std::vector<std::string> missing = listMissingProductData(*product);
        if (missing.empty()) continue;
        addPlanningIssue(issues, "device-" + valueText(jsonAt(*product, "id")), "error",
                         "Herstellerangaben fehlen: " + valueText(jsonAt(*product, "name")), joined(missing, " · "),
                         4);
    }
    // The warnings were stored with the adopted selection and are passed on one row each; anything
    // but a list is ignored.
    const Json& warnings = jsonAt(selected, "warnings");
    if (warnings.is_array()) {
        for (const Json& note : warnings) {
            addPlanningIssue(issues, numbered("string-note-", issues), "warning", "Hinweis zur Verschaltung",
                             valueText(note), 2);
        }
    }
}

void checkBattery(Json& issues, const Json& project, const Json& catalog) {
    // Stays null when the guarded call throws. The return below then prevents a second battery row
    // next to the one the guard has added.
    Json status;
    runGuardedCheck(issues, "battery", "Speicherzuordnung prüfen", 2,
                    [&] { status = batterySelectionStatus(project, catalog); });
    if (status.is_null()) return;
    const Json& kind = jsonAt(status, "status");
    const std::string reason = valueText(jsonAt(status, "reason"));
    // An unknown match is a warning, while "none" and "compatible" add nothing. Whatever else the
    // status says is treated as an error, so a new harmless status has to be added to the
    // exception below.
    if (textIs(kind, "unknown")) {
        addPlanningIssue(issues, "battery-open", "warning", "Speicher nur als Annahme", reason, 2);
    } else if (!textIs(kind, "none") && !textIs(kind, "compatible")) {
        addPlanningIssue(issues, "battery", "error", "Speicherzuordnung prüfen", reason, 2);
    }
}

void checkWeather(Json& issues, const Json& project) {
    const Json& location = jsonAt(project, "location");
    const Json& weather = jsonAt(location, "weather");
    // Missing weather data is just an info row, because the calculation can fall back on monthly
    // values.
    if (weather.is_null()) {
        addPlanningIssue(issues, "weather", "info", "Hinterlegte Monatswerte",
                         "Für einen genaueren zeitlichen Verlauf können standortbezogene PVGIS-Stundenwerte geladen "
                         "werden.",
                         0);
        return;
    }
    runGuardedCheck(issues, "weather", "Standortwetter prüfen", 0, [&] {
        // The dataset is validated before its place is compared, so a malformed one is reported as
        // such and not as belonging to another site. The location stores its longitude as lon,
        // while the planner's coordinates use lng.
        validateWeatherDataset(weather);
        requireCondition(weatherMatchesLocation(weather, jsonAt(location, "lat"), jsonAt(location, "lon")),
                         "Wetterdaten gehören zu einem anderen Standort.");
    });
}

void checkObstacles(Json& issues, const Json& project) {
    const Json& planner = jsonAt(project, "planner");
    const Json& obstacles = jsonAt(planner, "obstacles");
    if (planner.is_null() || !obstacles.is_array()) return;
    // Two different questions are answered in one pass. An obstacle with a ground role and no
    // height neither casts nor counts; with a height of 2 it casts. One without a role counts as
    // casting even at height 0 and is then also listed as lacking a height.
    bool casting = false;
    int withoutHeight = 0;
    for (const Json& obstacle : obstacles) {
        casting = casting || castsShadow(obstacle);
        // The negated comparison also catches NaN, which a test for less than or equal to 0 would
        // let pass.
        if (jsonAt(obstacle, "groundRole").is_null() && !(readNumber(jsonAt(obstacle, "heightM")) > 0)) {
            ++withoutHeight;
        }
    }
    // No count is lost here: an obstacle that raised withoutHeight has no ground role and has
    // therefore set casting as well.
    if (!casting) return;
    if (!isTrue(jsonAt(planner, "shadingEnabled"))) {
        addPlanningIssue(issues, "shading", "warning", "Hindernisse ohne Schattenwirkung",
                         "Hindernisse dienen aktuell nur als Sperrflächen. Geometrische Verschattung ist "
                         "ausgeschaltet.",
                         1);
    }
    // Independent of the shading row above, so both can appear when shading is off and heights are
    // open.
    if (withoutHeight > 0) {
        addPlanningIssue(issues, "heights", "warning", "Hindernishöhen offen",
                         std::to_string(withoutHeight) +
                             " Hindernisse ohne positive Höhe. Diese werfen im Modell keinen Schatten.",
                         1);
    }
}

// Every test here stands alone, so a nearly empty project can collect all of these rows in one
// run.
void checkPlantAndCosts(Json& issues, const Json& project, bool resultAvailable) {
    const Json& system = jsonAt(project, "system");
    if (!(readNumber(jsonAt(system, "inverterKw")) > 0)) {
        addPlanningIssue(issues, "ac", "warning", "Keine AC-Leistungsgrenze",
                         "Die Erzeugung wird nicht durch eine eingegebene Wechselrichterleistung begrenzt.", 3);
    }
    for (const std::string& note : balconyPlantNotes(project)) {
        addPlanningIssue(issues, numbered("connection-", issues), "warning", "Steckersolar-Anschluss prüfen", note, 3,
                         "system.balconyConnection");
    }
    // Written without the negation used for inverter power and investment: here the presence of a
    // positive value is what needs a notice.
    if (readNumber(jsonAt(system, "specificYieldOverride")) > 0) {
        addPlanningIssue(issues, "yield", "warning", "Manuelle Ertragsvorgabe aktiv",
                         "Die Vorgabe skaliert das Ertragsmodell; zusätzliche geometrische Verschattung wirkt "
                         "anschließend.",
                         3);
    }
    if (!(readNumber(jsonAt(jsonAt(project, "economics"), "invest")) > 0)) {
        addPlanningIssue(issues, "cost", "warning", "PV-Investition fehlt",
                         "Für eine aussagekräftige Wirtschaftlichkeit eigene Kosten hinterlegen.", 4);
    }
    // Separate from the investment test above: a positive amount can be entered and the prices
    // still be unconfirmed, which leaves this row alone.
    if (!arePricesConfirmed(project)) {
        addPlanningIssue(issues, "prices-open", "warning", "Preise offen",
                         "Anlagenpreise unvollständig oder noch nicht bestätigt. Unter Anlage & Verbrauch die "
                         "vollständigen Preise einschließlich Speicher, Montage, Elektroarbeiten und Nebenkosten "
                         "erfassen und bestätigen. Bis dahin werden nur Energieergebnisse angezeigt.",
                         3);
    }
    if (!resultAvailable) {
        addPlanningIssue(issues, "result", "warning", "Berechnung nicht aktuell",
                         "Nach den letzten Änderungen erneut berechnen, bevor der Ergebnisbericht erstellt wird.", 5);
    }
    // A name made of blanks counts as missing too.
    if (isBlankText(valueText(jsonAt(jsonAt(project, "meta"), "customerName")))) {
        addPlanningIssue(issues, "customer", "warning", "Kundenname fehlt",
                         "Kunden- und Projektangaben für die Dokumente ergänzen.", 0);
    }
}

}  // namespace

Json buildPlanningCheck(const Json& project, const ProjectDocumentService& service, const Json& catalog,
                        bool resultAvailable) {
    Json issues = Json::array();
    // A document that fails validation adds one row and does not end the run, which is why the
    // checks below have to cope with incomplete data.
    runGuardedCheck(issues, "input", "Eingaben vervollständigen", 3,
                    [&] { service.validateProjectDocument(project, false); });
    // Lists the gaps one by one, in addition to the single row from the guard above, and gives
    // each the step and field where it can be filled in.
    for (const std::string& missing : missingPlanningInputs(project)) {
        addPlanningIssue(issues, numbered("missing-", issues), "error", missing,
                         "Pflichtangabe für eine vollständige Planung ergänzen.", stepForMissingInput(project, missing),
                         targetForMissingInput(project, missing));
    }
    if (isGroundProject(project) && !isGroundSiteReviewCurrent(project, "grid")) {
        addPlanningIssue(issues, "ground-grid", "warning", "Anschlussauskunft offen",
                         "Netzbetreiber, Referenz und Stand getrennt von den Grundstücksnachweisen unter Projekt "
                         "dokumentieren.",
                         0,
                         // Its tick opens once the reference is given.
                         hasGroundEvidence(project, "grid") ? "groundSite.gridReview" : "groundSite.gridReference");
    }
    // The order of these calls is the order of the rows, and it also feeds the numbers in the ids
    // made by numbered. Moving a call changes both.
    checkElectricianPlan(issues, project);
    checkGgv(issues, project);
    checkMountingExchange(issues, project);
    checkPlanner(issues, project);
    checkElectrical(issues, project, catalog);
    checkBattery(issues, project, catalog);
    checkWeather(issues, project);
    checkObstacles(issues, project);
    checkPlantAndCosts(issues, project, resultAvailable);
    // The list is handed over by move and must not be read after this point.
    return planningCheckReport(std::move(issues));
}

Json buildPlanningCheck(const Json& project, const Json& referenceData, const Json& catalog, bool resultAvailable) {
    // Builds a service for this one call. A caller that already holds one uses the overload above
    // and saves the construction.
    const ProjectDocumentService service(referenceData, Json::object());
    return buildPlanningCheck(project, service, catalog, resultAvailable);
}

}  // namespace vantero
