#include <exception>
#include <stdexcept>
#include <utility>

#include "document/blank_text.hpp"
#include "document/building_check.hpp"
#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "parks/ground_evidence.hpp"

namespace vantero {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Errors naming these belong to the project page, every other one to the
// plant and consumption page.
int stepForInputError(std::string_view text) {
    for (std::string_view word : {"Breitengrad", "Längengrad", "Standort", "Kunde", "Projekt", "Firmen"}) {
        if (text.find(word) != std::string_view::npos) return 0;
    }
    return 3;
}

}  // namespace

std::string planningIssueTarget(std::string_view id, int step) {
    if (id == "ac") return "system.inverterKw";
    if (id == "yield") return "system.specificYieldOverride";
    if (id == "customer") return "meta.customerName";
    if (id == "prices-open") return "prices-confirmation";
    // The cards lower on their page that mend these findings.
    if (id == "battery") return "batterySelection";
    // Only assumed: the storage system is still to be chosen.
    if (id == "battery-open") return "batterySelection.batteryId";
    if (id == "mounting-review") return "mountingExchange.reviewed";
    if (id == "ggv") return "ggv";
    if (id == "electrical-design") return "electricalDesign.reviews";
    if (id == "weather") return "location.weather";
    return "route." + std::to_string(step);
}

void addPlanningIssue(Json& issues, std::string id, std::string severity, std::string title, std::string detail,
                      int step) {
    addPlanningIssue(issues, std::move(id), std::move(severity), std::move(title), std::move(detail), step, {});
}

void addPlanningIssue(Json& issues, std::string id, std::string severity, std::string title, std::string detail,
                      int step, std::string target) {
    if (target.empty()) target = planningIssueTarget(id, step);
    Json issue = Json::object();
    issue["id"] = std::move(id);
    issue["severity"] = std::move(severity);
    issue["title"] = std::move(title);
    issue["detail"] = std::move(detail);
    issue["step"] = step;
    issue["target"] = std::move(target);
    issues.push_back(std::move(issue));
}

void runGuardedCheck(Json& issues, const std::string& id, const std::string& title, int step,
                     const std::function<void()>& check) {
    std::string detail;
    std::string wholeText;
    try {
        check();
        return;
    } catch (const FormatError& error) {
        detail = error.sentence();
        wholeText = error.fullText();
    } catch (const std::exception& error) {
        detail = wholeText = error.what();
    } catch (...) {
        detail = wholeText = "Unbekannter Fehler.";
    }
    addPlanningIssue(issues, id, "error", title, std::move(detail), id == "input" ? stepForInputError(wholeText) : step);
}

int stepForMissingInput(std::string_view text) {
    // The agri-PV plan is entered on the project page, the driving path and
    // the areas' heights and gaps in the planner.
    if (text == kAgriPvNoAccessPath) return 1;
    const std::string_view areaShort = kAgriPvAreaShort;
    if (text.size() > areaShort.size() && text.substr(text.size() - areaShort.size()) == areaShort) return 1;
    if (startsWith(text, "Agri-PV:")) return 0;
    if (startsWith(text, "Standort") || startsWith(text, "Freifläche:")) return 0;
    // The customer's address is typed on the project page, whichever step asks for it.
    if (text == kBuildingAddressMissing) return 0;
    // The roofs themselves and the aerial image they are drawn on are the planner's too.
    for (std::string_view prefix : {"Dach", "Gebäude", "Richtiges Gebäude", "Gauben", "Quellen", "Flächen",
                                    "Freifläche am", "Gelände", "Tatsächliche Dachflächen", "Luftbild"}) {
        if (startsWith(text, prefix)) return 1;
    }
    return 3;
}

std::string targetForMissingInput(std::string_view text) {
    static constexpr std::pair<std::string_view, std::string_view> kTargets[] = {
        // No roof yet: the planner's drawing tools, where the first one is drawn.
        {"Tatsächliche Dachflächen erfassen", "planner.drawingTools"},
        {"Dachquelle und Quellenstand dokumentieren", "browserWorkflow.source"},
        {"Richtiges Gebäude und Zugehörigkeit der Flächen prüfen", "browserWorkflow.buildingChecked"},
        {"Gauben, Dachfenster und Hindernisse prüfen", "browserWorkflow.obstaclesChecked"},
        {"Gebäudeprüfung für den aktuellen Dachstand bestätigen", "browserWorkflow.stamp"},
        {"Freiflächen-Einspeiseerlös manuell festlegen", "economics.manualTariffEnabled"},
        {"Inbetriebnahmemonat eintragen", "system.commissioningDate"},
        // The evidence card: its first open field, the ticks opening once those are given.
        {"Freifläche: Quellen, Grenzen und Ausschlussflächen prüfen", "groundSite"},
        {"Freifläche: Eigentums-/Nutzungszuordnung nachweisen", "groundSite"},
    };
    for (const auto& [item, target] : kTargets) {
        if (text == item) return std::string(target);
    }
    // The park's groups, stations, lines, contract and marketing are all
    // entered in the one park dialog, opened from its card.
    for (std::string_view prefix : {"Elektrische Infrastruktur: ", "Stundenprofil für die Vermarktung",
                                    "Vollständiges Stundenprofil", "Parkspeicher: "}) {
        if (startsWith(text, prefix)) return "groundPark";
    }
    return {};
}

int stepForMissingInput(const Json& project, std::string_view text) {
    for (const RefusedSectionRule& rule : refusedSectionRules(project)) {
        if (rule.item == text) return rule.step;
    }
    return stepForMissingInput(text);
}

std::string targetForMissingInput(const Json& project, std::string_view text) {
    if (text == kBuildingAddressMissing) {
        const Json& meta = jsonAt(project, "meta");
        return isBlankValue(jsonAt(meta, "customerStreet")) ? "meta.customerStreet" : "meta.customerCity";
    }
    std::string target = agriPvOpenPointTarget(project, text);
    if (!target.empty()) return target;
    // The fixed items first: the section rules run their validators.
    target = targetForMissingInput(text);
    if (!target.empty()) return target;
    for (const RefusedSectionRule& rule : refusedSectionRules(project)) {
        if (rule.item == text) return rule.target;
    }
    return {};
}

Json findingOfRefusal(const Json& report, std::string_view refusal) {
    const Json& issues = jsonAt(report, "issues");
    if (!issues.is_array()) return Json();
    for (const Json& issue : issues) {
        // A warning the refusal carries blocks too (a storage only assumed).
        if (textIs(jsonAt(issue, "severity"), "info")) continue;
        const Json& detail = jsonAt(issue, "detail");
        if (!detail.is_string() || detail.get_ref<const std::string&>().empty()) continue;
        if (refusal.find(detail.get_ref<const std::string&>()) != std::string_view::npos) return issue;
    }
    return Json();
}

Json planningCheckReport(Json issues) {
    int errors = 0;
    int warnings = 0;
    for (const Json& issue : issues) {
        const Json& severity = jsonAt(issue, "severity");
        if (textIs(severity, "error")) ++errors;
        if (textIs(severity, "warning")) ++warnings;
    }
    Json report = Json::object();
    report["issues"] = std::move(issues);
    report["errors"] = errors;
    report["warnings"] = warnings;
    report["status"] = errors > 0 ? "blocked" : warnings > 0 ? "open" : "checked";
    return report;
}

}  // namespace vantero
