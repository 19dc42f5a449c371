/*
 * Turns a project's stored ground-site data into label/value rows of German report text. The full
 * list opens with the plant type, splices in the tracker and Agri-PV rows, and ends with one row
 * per obstacle; those two spliced groups can also be fetched on their own. Stored values pass
 * through small text helpers, so a missing value becomes an empty text or a cautious default
 * instead of an error. Review states are worked out from the project at the time of the call.
 */
#include "reports/ground_site_rows.hpp"

#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "parks/ground_evidence.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"

namespace vantero {

namespace {

// Stored values as they are: texts unchanged, numbers as plain number
// text; a missing value reads as the empty text.
std::string stored(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return numberText(value);
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    // Null, arrays and objects end here, so a value of the wrong shape leaves its part of the row
    // blank instead of throwing.
    return "";
}

// A stored figure as a person reads it; anything else as stored() gives it.
std::string figure(const Json& value, Figure kind) {
    // A text entered where a number is expected stays visible in the report exactly as stored.
    return value.is_number() ? figureText(value, kind) : stored(value);
}

// Anything other than a current review of this kind gets the same open wording; the row does not
// tell whether a review is missing or outdated.
std::string reviewState(const Json& project, std::string_view kind) {
    return isGroundSiteReviewCurrent(project, kind) ? "Geprüft für aktuellen Flächenstand" : "Offen / erneut prüfen";
}

// A missing or unlisted kind falls through to the last line, so the report does not claim an
// origin the data does not give.
std::string sourceKindText(const Json& kind) {
    if (textIs(kind, "survey")) return "Vermessung";
    if (textIs(kind, "cadastral")) return "Kataster-/Grundstücksdaten";
    if (textIs(kind, "aerial")) return "Aus Luftbild abgeleitet";
    if (textIs(kind, "manual")) return "Manuelle Skizze / Maßeingabe";
    return "Herkunft noch prüfen";
}

// An obstacle with no role, or with one not listed here, prints as a plain exclusion area. A new
// role needs its own line to be told apart.
std::string obstacleLabel(const Json& role) {
    if (textIs(role, "access")) return "Zufahrt";
    if (textIs(role, "maintenance")) return "Wartungsweg";
    if (textIs(role, "agriAccess")) return "Landwirtschaftlicher Fahrweg";
    if (textIs(role, "agriExclusion")) return "Landwirtschaftlicher Nutzungsausschluss";
    return "Ausschlussfläche";
}

// Lets callers loop without a type test: anything but an array gives zero passes. The fallback is
// static because the returned reference must outlive the call.
const Json& listOf(const Json& value) {
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

}  // namespace

std::vector<ReportRow> trackerReportRows(const Json& project) {
    std::vector<ReportRow> rows;
    for (const Json& surface : listOf(jsonAt(jsonAt(project, "planner"), "roofs"))) {
        const Json& tracker = jsonAt(surface, "tracker");
        // Only the JSON boolean true counts; a missing flag or the text "true" skips the surface.
        if (jsonAt(tracker, "enabled") != true) continue;
        // The ground clearance is stored on the surface itself, while angle, backtracking and
        // source sit in its tracker object.
        rows.emplace_back("Tracker · " + stored(jsonAt(surface, "name")),
                          "Nord-Süd-Achse · ±" + figure(jsonAt(tracker, "maxAngle"), Figure::Angle) + "° · Backtracking " +
                              (jsonAt(tracker, "backtrack") == true ? "ja" : "nein") + " · Mindestbodenfreiheit " +
                              figure(jsonAt(surface, "lowerEdgeM"), Figure::Length) + " m · Quelle: " + stored(jsonAt(tracker, "source")));
    }
    // Uses the same test as the plant type row in groundSiteReportRows, so "Tracker" there and
    // this model note appear together.
    if (hasTrackerSurface(project))
        rows.emplace_back(
            "Trackermodell",
            "Horizontale Nord-Süd-Achse; Drehwinkel positiv nach Ost. Maximaler Schwenkbereich und Backtracking für "
            "ebenen Reihenabstand. Bei Hang keine geländeoptimierte Nachführung; verbleibende Schatten werden "
            "geometrisch berechnet. Jahresrechnung mit 5°-Winkelstufen (höchstens 2,5° Rundung), 3D-Verschattung und "
            "Sichtfaktoren je Stellung. Unterkante ist die Mindestbodenfreiheit im gesamten Schwenkbereich. Grundriss "
            "zeigt die volle horizontale Hüllfläche. Keine Wind-/Schneestellung, Antriebsenergie, Regelungs- oder "
            "Statikfreigabe.");
    return rows;
}

std::vector<ReportRow> agriPvReportRows(const Json& project) {
    std::vector<ReportRow> rows;
    // The empty list lets groundSiteReportRows splice the result in without asking first.
    if (!isAgriPvEnabled(project)) return rows;
    const Json& agri = jsonAt(jsonAt(project, "groundSite"), "agri");
    rows.emplace_back("Agri-PV-Nutzung", stored(jsonAt(agri, "use")));
    rows.emplace_back("Landwirtschaftlicher Nutzungsplan", stored(jsonAt(agri, "reference")));
    // The three figures must keep the order named in the label; the unit is written once, at the
    // end.
    rows.emplace_back("Mindestbodenfreiheit / Reihen- / Seitenabstand",
                      figure(jsonAt(agri, "clearanceM"), Figure::Length) + " / " +
                          figure(jsonAt(agri, "rowGapM"), Figure::Length) + " / " +
                          figure(jsonAt(agri, "sideGapM"), Figure::Length) + " m");
    rows.emplace_back("Fahrwege / Durchfahrtsprüfung", stored(jsonAt(agri, "pathReference")));
    rows.emplace_back("Nutzungseinschränkungen", stored(jsonAt(agri, "restrictions")));
    // An empty result means no open requirement. Even then the wording keeps the specialist
    // release separate.
    rows.emplace_back("Agri-PV-Prüfstatus", checkAgriPvRequirements(project, true).empty()
                                                ? "Nutzungsvorgaben bestätigt; Fachfreigabe separat"
                                                : "Offen / erneut prüfen");
    rows.emplace_back(
        "Agri-PV-Modell",
        "Agri-PV-Vorplanung: Durchfahrtshöhe und lichte Tischabstände sind Mindestvorgaben des Nutzungsplans. "
        "Landwirtschaftliche Fahrwege und Nutzungsausschlüsse als eigene Polygone erfassen; die Belegung hält diese "
        "frei. Pfosten, Arbeitsgeräte, Wendekreise, Kulturentwicklung und landwirtschaftlicher Ertrag benötigen eine "
        "gesonderte Fachplanung. Keine automatische Agri-PV-Zertifizierung.");
    return rows;
}

// Does not test whether the project is a ground site, so the caller decides when these rows belong
// in a document.
std::vector<ReportRow> groundSiteReportRows(const Json& project) {
    const Json& site = jsonAt(project, "groundSite");
    std::vector<ReportRow> rows;
    rows.emplace_back("Anlagenart", std::string("Freiflächenanlage") +
                                        (hasTrackerSurface(project) ? " · Tracker" : " · feste Aufständerung") +
                                        (isAgriPvEnabled(project) ? " · Agri-PV" : ""));
    // The returned vector is a temporary that lives until the loop ends, so its rows can be moved
    // out instead of copied.
    for (ReportRow& row : trackerReportRows(project)) rows.push_back(std::move(row));
    for (ReportRow& row : agriPvReportRows(project)) rows.push_back(std::move(row));
    // Source and date of the site are kept because the obstacle rows below fall back on them.
    const std::string siteSource = stored(jsonAt(site, "source"));
    const std::string siteDate = germanDateText(stored(jsonAt(site, "sourceDate")));
    rows.emplace_back("Flächendaten", joinedParts({sourceKindText(jsonAt(site, "sourceKind")), siteSource,
                                                   labelledPart("Stand", siteDate)}));
    rows.emplace_back("Grenzen und Ausschlussflächen", reviewState(project, "boundary"));
    rows.emplace_back("Eigentum / Nutzung", joinedParts({stored(jsonAt(site, "useReference")), reviewState(project, "use")}));
    rows.emplace_back("Anschlussauskunft", joinedParts({stored(jsonAt(site, "gridReference")), reviewState(project, "grid")}));
    for (const Json& obstacle : listOf(jsonAt(jsonAt(project, "planner"), "obstacles"))) {
        const Json& name = jsonAt(obstacle, "name");
        const std::string date = germanDateText(stored(jsonAt(obstacle, "sourceDate")));
        // Source and date fall back separately: an obstacle with its own date but no source prints
        // the site's source beside its own date. Only a null name becomes "Ohne Bezeichnung"; an
        // empty stored name stays empty.
        rows.emplace_back(obstacleLabel(jsonAt(obstacle, "groundRole")),
                          joinedParts({name.is_null() ? std::string("Ohne Bezeichnung") : stored(name),
                                       isPresent(obstacle, "dataSource") ? stored(obstacle["dataSource"]) : siteSource,
                                       date.empty() ? siteDate : date}));
    }
    return rows;
}

}  // namespace vantero
