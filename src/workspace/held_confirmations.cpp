#include "workspace/held_confirmations.hpp"

#include <algorithm>
#include <string_view>

#include "document/building_check.hpp"
#include "document/mounting_status.hpp"
#include "document/planning_purpose.hpp"
#include "document/schema_version.hpp"
#include "document/terrain_review.hpp"
#include "engine/energy/price_status.hpp"
#include "parks/ground_site_review.hpp"
#include "planner/planner_screen_texts.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "single_line/metering_stamp.hpp"

namespace vantero {
namespace {

bool isTrueAt(const Json& record, const char* key) {
    const Json& value = jsonAt(record, key);
    return value.is_boolean() && value.get<bool>();
}

bool isNonEmptyTextAt(const Json& record, const char* key) {
    const Json& value = jsonAt(record, key);
    return value.is_string() && !value.get_ref<const std::string&>().empty();
}

constexpr const char* kPvResponseLabel = "Modulzuordnung, Parameter und verbleibende Verlustansätze geprüft";
constexpr const char* kBifacialLabel = "Modul, Untergrund und Verluste geprüft";
constexpr const char* kBatteryConditionsLabel =
    "Firmware, Modulanzahl und erforderliches Zubehör am konkreten System geprüft";
constexpr const char* kTrackerLabel = "Trackergeometrie und Schwenkbereich geprüft";

// A tick of one surface or area carries its name: two areas' ticks are two.
std::string ofArea(std::string_view label, const Json& area, std::size_t index) {
    const Json& name = jsonAt(area, "name");
    const std::string shown = name.is_string() && !name.get_ref<const std::string&>().empty()
                                  ? name.get<std::string>()
                                  : "Fläche " + std::to_string(index + 1);
    return std::string(label) + " · " + shown;
}

// The module response and bifacial ticks of each surface or planner area,
// and the tracker ticks of the planner's areas (planner null for surfaces).
void addAreaTicks(std::vector<std::string>& held, const Json& areas, const Json* planner) {
    if (!areas.is_array()) return;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Json& area = areas[i];
        if (isTrueAt(jsonAt(area, "pvResponse"), "confirmed")) held.push_back(ofArea(kPvResponseLabel, area, i));
        if (isTrueAt(jsonAt(area, "bifacial"), "confirmed")) held.push_back(ofArea(kBifacialLabel, area, i));
        // The tracker tick counts while its stamp is that of the area as it is.
        if (planner != nullptr && jsonAt(area, "tracker").is_object() && isTrackerReviewCurrent(area, *planner)) {
            held.push_back(ofArea(kTrackerLabel, area, i));
        }
    }
}

// The planner's own ticks of each area: its direction and tilt, and a
// dormer's height.
void addPlannerAreaTicks(std::vector<std::string>& held, const Json& roofs, bool ground) {
    if (!roofs.is_array()) return;
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        const Json& roof = roofs[i];
        if (!roof.is_object()) continue;
        if (roofValuesConfirmed(roof)) {
            held.push_back(ofArea(ground ? "Modulwerte geprüft" : "Dachwerte geprüft", roof, i));
        }
        if (jsonAt(roof, "dormerKind").is_string() && isTrueAt(roof, "heightConfirmed")) {
            held.push_back(ofArea("Gaubenhöhe geprüft", roof, i));
        }
    }
}

void addGroundTicks(std::vector<std::string>& held, const Json& project) {
    const Json& site = jsonAt(project, "groundSite");
    if (site.is_object()) {
        const struct {
            const char* kind;
            const char* label;
        } evidence[] = {{"boundary", "Grenzen, Ausschlussflächen und Wege geprüft"},
                        {"use", "Nutzung für diese Flächen geklärt"},
                        {"grid", "Anschlussauskunft für diesen Standort geprüft"}};
        for (const auto& e : evidence) {
            if (isGroundSiteReviewCurrent(project, e.kind)) held.emplace_back(e.label);
        }
        const Json& agri = jsonAt(site, "agri");
        if (agri.is_object() && isNonEmptyTextAt(agri, "review") &&
            agri["review"].get_ref<const std::string&>() == computeAgriPvReviewStamp(project)) {
            held.emplace_back("Landwirtschaftliche Nutzungsvorgaben und Wege geprüft");
        }
    }
    if (isNonEmptyTextAt(jsonAt(project, "groundPark"), "inputReview")) {
        held.emplace_back("Eingaben und Verlustabgrenzung anhand der Quellen geprüft");
    }
}

// The keys a tick writes itself: its flag and its stamp.
bool isTickKey(std::string_view key) {
    static constexpr std::string_view keys[] = {
        "confirmed",     "review",           "reviewed",       "inputReview", "priceReview",
        "meteringApproved", "meteringStamp", "conditionsConfirmed", "ruleStamp", "boundaryReview",
        "useReview",     "gridReview",       "schemaVersion", "stamp",      "reviewStamp",
        "reviewedAt",    "tiltConfirmed",    "azimuthConfirmed", "heightConfirmed"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Whether a and b differ in anything but the ticks' own keys, at any depth.
bool differsBesidesTicks(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        for (const auto& [key, value] : a.items()) {
            if (!isTickKey(key) && differsBesidesTicks(value, jsonAt(b, key))) return true;
        }
        for (const auto& [key, value] : b.items()) {
            if (!isTickKey(key) && !a.contains(key) && !value.is_null()) return true;
        }
        return false;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (differsBesidesTicks(a[i], b[i])) return true;
        }
        return false;
    }
    return !jsonEquals(a, b);
}

std::vector<std::string> endedConfirmations(const std::vector<std::string>& was, const std::vector<std::string>& now) {
    // Labels can repeat (a surface and the area it came from share a name):
    // each one held now answers for one held before.
    std::vector<std::string> left = now;
    std::vector<std::string> ended;
    for (const std::string& label : was) {
        const auto kept = std::find(left.begin(), left.end(), label);
        if (kept != left.end()) {
            left.erase(kept);
        } else if (std::find(ended.begin(), ended.end(), label) == ended.end()) {
            ended.push_back(label);
        }
    }
    return ended;
}

}  // namespace

std::vector<std::string> heldConfirmations(const Json& project) {
    std::vector<std::string> held;
    if (!project.is_object()) return held;
    if (arePricesConfirmed(project)) held.emplace_back("Anlagenpreise vollständig erfasst und geprüft");
    const Json& design = jsonAt(project, "electricalDesign");
    // The stamp is hashed only while the approval is given.
    if (isTrueAt(design, "meteringApproved") && isMeteringApprovalCurrent(project)) {
        held.emplace_back("Freigabe des konkreten Messkonzepts liegt vor");
    }
    // The cabinet assessment holds while its stamp is that of the plan as it is.
    if (isNonEmptyTextAt(jsonAt(design, "cabinetAssessment"), "stamp") && isCabinetAssessmentCurrent(project)) {
        held.emplace_back("Schrankbewertung für diesen Stand dokumentiert");
    }
    // Each note of the connection checklist holds for the plan it was made for.
    if (jsonAt(design, "reviews").is_object() && !jsonAt(design, "reviews").empty()) {
        for (const Json& item : buildConnectionChecklist(project)) {
            if (isTrueAt(item, "checked")) held.emplace_back("Prüfvermerke der Anschlussprüfung");
        }
    }
    const Json& consumption = jsonAt(project, "consumption");
    if (isTrueAt(jsonAt(consumption, "management"), "confirmed")) {
        held.emplace_back("Tarif, Reserve und täglich verschiebbare Anteile geprüft");
    }
    if (isTrueAt(jsonAt(consumption, "timeline"), "confirmed")) {
        held.emplace_back("Lastabgrenzung, Zeitfenster, Quellen und gegebenenfalls Wärmeparameter geprüft");
    }
    const Json& system = jsonAt(project, "system");
    const Json& yield = jsonAt(system, "electricalYield");
    if (isTrueAt(yield, "confirmed")) {
        held.emplace_back("Gerätezuordnung, Zellaufbau, Kennlinien, Temperatur- und Verlustannahmen geprüft");
    }
    if (isTrueAt(jsonAt(yield, "optimizer"), "confirmed")) {
        held.emplace_back("Herstellergrenzen, Zubehör und Kompatibilität der gewählten Geräte geprüft");
    }
    if (isTrueAt(jsonAt(system, "pvResponse"), "confirmed")) held.emplace_back(kPvResponseLabel);
    addAreaTicks(held, jsonAt(system, "surfaces"), nullptr);
    const Json& planner = jsonAt(project, "planner");
    addAreaTicks(held, jsonAt(planner, "roofs"), &planner);
    addPlannerAreaTicks(held, jsonAt(planner, "roofs"), isGroundProject(project));
    // The roof review holds while its stamp is that of the roof as it is.
    if (isNonEmptyTextAt(jsonAt(project, "browserWorkflow"), "stamp") &&
        project["browserWorkflow"]["stamp"].get_ref<const std::string&>() == buildingCheckStamp(project)) {
        held.emplace_back("Gebäudeprüfung für diesen Dachstand bestätigt");
    }
    const Json& terrain = jsonAt(planner, "terrain");
    if (terrain.is_object() && isReviewCurrent(terrain)) {
        held.emplace_back("Quelle, Höhenbezug, Genauigkeit und Modellabdeckung geprüft");
    }
    addGroundTicks(held, project);
    // The adopted pair's check, and that of the pair under test on the
    // storage card, stored as it is ticked.
    if (isTrueAt(jsonAt(project, "batterySelection"), "conditionsConfirmed")) {
        held.emplace_back(kBatteryConditionsLabel);
    }
    if (isTrueAt(jsonAt(jsonAt(project, "designChoices"), "battery"), "conditionsConfirmed")) {
        held.emplace_back(kBatteryConditionsLabel);
    }
    const Json& analysis = jsonAt(project, "analysisWorkspace");
    if (isTrueAt(jsonAt(analysis, "optimization"), "confirmed")) {
        held.emplace_back("Suchraum und vollständige Kostenannahmen geprüft");
    }
    if (isTrueAt(jsonAt(analysis, "routing"), "confirmed")) {
        held.emplace_back("Koordinaten, Korridore, Stationsflächen und Kosten geprüft");
    }
    if (isTrueAt(jsonAt(project, "yieldUncertainty"), "confirmed")) {
        held.emplace_back("Wetterbasis, Budget und Abhängigkeiten fachlich geprüft");
    }
    if (isTrueAt(jsonAt(project, "mountingExchange"), "reviewed") && isMountingExchangeCurrent(project)) {
        held.emplace_back("Montagebelegung, Stückliste und erforderliche Nachweise fachlich geprüft");
    }
    // The hand-over review vouches for the whole planning state.
    if (isNonEmptyTextAt(jsonAt(project, "planningWorkflow"), "reviewStamp") && isPlanningReviewCurrent(project)) {
        held.emplace_back("Hinweise geprüft · Übergabestand bestätigt");
    }
    return held;
}

std::vector<std::string> clearedConfirmations(const Json& before, const Json& after) {
    const std::vector<std::string> was = heldConfirmations(before);
    if (was.empty()) return {};
    std::vector<std::string> ended = endedConfirmations(was, heldConfirmations(after));
    // A tick taken away by the planner himself is no loss to report.
    if (!ended.empty() && !differsBesidesTicks(before, after)) return {};
    return ended;
}

bool changedOnlyConfirmations(const Json& before, const Json& after) {
    return !differsBesidesTicks(before, after);
}

std::string clearedConfirmationsSentence(const std::vector<std::string>& labels) {
    if (labels.empty()) return {};
    std::string named;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) named += i + 1 == labels.size() ? " und " : ", ";
        named += "„" + labels[i] + "“";
    }
    return named + " aufgehoben: Die geprüften Angaben wurden geändert. Bitte erneut prüfen.";
}

namespace {
int screenSaysDepth = 0;
}  // namespace

ScreenSaysEndedConfirmations::ScreenSaysEndedConfirmations() { ++screenSaysDepth; }
ScreenSaysEndedConfirmations::~ScreenSaysEndedConfirmations() { --screenSaysDepth; }
bool endedConfirmationsSaidByScreen() { return screenSaysDepth > 0; }

}  // namespace vantero
