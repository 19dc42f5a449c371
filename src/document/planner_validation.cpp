/*
 * Validates the planner part of a project: its own settings, then each roof and obstacle, then
 * roofs and obstacles together. A broken rule throws, so later steps rely on earlier ones, for
 * example when the polygon size becomes the limit for an edge index. Values a roof keeps for other
 * mountings are checked by building a small planner around that roof and running the section check
 * on it again. The table, tracker and bifacial validators are also open to other callers and do
 * not need the section check to have run.
 */
#include "document/planner_validation.hpp"

#include <array>
#include <string>
#include <string_view>

#include "document/terrain_validation.hpp"
#include "document/blank_text.hpp"
#include "document/trim_text.hpp"
#include "geodata/site_coordinates.hpp"
#include "layout/polygon_validation.hpp"
#include "layout/roof_validation.hpp"
#include "layout/stored_mounting_keys.hpp"

namespace vantero {

namespace {

// Serves both as the allowed values of a roof's mounting and as the allowed keys of
// mountingSettings, so a new name here opens both. The size limit of 4 in validateMountingSettings
// has to grow with it.
constexpr std::array<std::string_view, 4> kMountings = {"pitched", "flat", "eastWest", "ground"};
constexpr std::array<std::string_view, 9> kValueSources = {"assumed", "estimate", "manual",       "edge",
                                                           "ridge",   "osm",      "lod2",         "mounting",
                                                           "optimization"};
constexpr std::array<std::string_view, 3> kTableKeys = {"columns", "rows", "gap"};

template <std::size_t N>
bool isOneOf(const Json& value, const std::array<std::string_view, N>& texts) {
    // A value of another type is simply not in the list, and get_ref below may then take a string
    // for granted.
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    for (const std::string_view t : texts) {
        if (text == t) return true;
    }
    return false;
}

template <std::size_t N>
bool keyIsOneOf(const std::string& key, const std::array<std::string_view, N>& keys) {
    for (const std::string_view k : keys) {
        if (key == k) return true;
    }
    return false;
}

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The key exists, null included ("when the key is present" rules).
bool hasKey(const Json& object, const char* key) { return object.is_object() && object.contains(key); }

void requireRange(const Json& value, const std::string& label, double min, double max, bool whole = false) {
    requireNumberInRange(value, label, Json(min), Json(max), whole);
}

// Declared ahead because the check of stored mounting values calls back into the section check.
void validatePlannerSectionImpl(const Json& planner);

// A stored set of mounting values, checked as it would apply: the roof
// alone in a copy of the planner, without its dormer link.
void validateStoredMountingSet(const Json& planner, const Json& roof, const std::string& kind, const Json& stored) {
    // The bifacial record belongs to the present mounting (another one
    // switches it off): it is checked with the roof as it is, not here.
    Json roofCopy = objectWithout(roof, {"mountingSettings", "pairAzimuth", "bifacial"});
    // The stored values replace the roof's own. The mounting is set after them, so the key the set
    // is stored under wins over any mounting inside it. pairAzimuth was dropped beforehand because
    // a value left over from an eastWest roof would make a stored flat set fail.
    assignEntries(roofCopy, stored);
    roofCopy["mounting"] = kind;
    // The copied planner holds this one roof, so a link to a parent roof would point to nothing.
    roofCopy.erase("parentRoofId");
    roofCopy.erase("dormerKind");

    // Built entry by entry so that the full roof and obstacle lists are not copied just to be
    // replaced. Spec, margin, terrain and the other entries stay, and the stored values must hold
    // up against them too.
    Json plannerCopy = Json::object();
    auto& members = objectEntries(plannerCopy);
    members.reserve(planner.size());
    // Appended in place: the keys of one object are distinct.
    for (const auto& entry : objectEntries(planner)) {
        if (entry.first == "roofs") {
            members.emplace_back(entry.first, Json::array({roofCopy}));
        } else if (entry.first == "obstacles") {
            // An empty list and not a missing key, because the section check demands an array
            // here.
            members.emplace_back(entry.first, Json::array());
        } else {
            members.push_back(entry);
        }
    }
    // The nested run does not come back to this function, since mountingSettings was removed from
    // the roof copy. That holds as long as isStoredMountingKey does not admit mountingSettings
    // itself.
    validatePlannerSectionImpl(plannerCopy);
}

void validateMountingSettings(const Json& planner, const Json& roof) {
    const Json& settings = jsonAt(roof, "mountingSettings");
    requireCondition(settings.is_object() && settings.size() <= 4, "Gespeicherte Montagewerte ungültig.");
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        requireCondition(keyIsOneOf(it.key(), kMountings) && it.value().is_object(),
                         "Gespeicherte Montageart ungültig.");
        // The keys are checked before the set is merged into a roof copy; otherwise a stored set
        // could overwrite roof fields such as the polygon or the name.
        for (auto key = it.value().begin(); key != it.value().end(); ++key) {
            requireCondition(isStoredMountingKey(key.key()), "Unbekannte gespeicherte Montagewerte.");
        }
        validateStoredMountingSet(planner, roof, it.key(), it.value());
    }
}

void validateManualLayout(const Json& manual) {
    // A manual layout may be mixed but not auto, while the planner's own orientation further down
    // allows auto but not mixed.
    requireCondition(manual.is_object() && isLowerHex64(jsonAt(manual, "stamp")) &&
                         (textIs(jsonAt(manual, "orientation"), "portrait") ||
                          textIs(jsonAt(manual, "orientation"), "landscape") ||
                          textIs(jsonAt(manual, "orientation"), "mixed")),
                     "Manuelle Belegung ungültig.");
    const Json& modules = jsonAt(manual, "modules");
    requireCondition(modules.is_array() && modules.size() <= 5000, "Zu viele manuelle Module.");
    for (const Json& module : modules) {
        // The exact length is required before the four values are read by index.
        requireCondition(module.is_array() && module.size() == 4, "Modulrechteck erforderlich.");
        requireRange(module[0], "Modulposition", -10000.0, 10000.0);
        requireRange(module[1], "Modulposition", -10000.0, 10000.0);
        requireRange(module[2], "Modulbreite", 0.01, 5.0);
        requireRange(module[3], "Modulprojektion", 0.01, 5.0);
    }
}

void validateRoof(const Json& planner, const Json& roof) {
    // These sub-records are checked before the roof's basic values, so a roof with several faults
    // reports the one in its tracker, table or stored mounting values first.
    validateTrackerSettings(roof);
    if (isPresent(roof, "table")) validateModuleTable(roof);
    if (isPresent(roof, "mountingSettings")) validateMountingSettings(planner, roof);
    const Json& mounting = jsonAt(roof, "mounting");
    if (isPresent(roof, "bifacial")) {
        const Json& bifacial = jsonAt(roof, "bifacial");
        validateBifacialSettings(bifacial, false);
        // A switched-off record may stay on a pitched roof; its values are still checked, but the
        // rule on the mounting does not apply.
        if (isTrue(jsonAt(bifacial, "enabled"))) {
            requireCondition(textIs(mounting, "flat") || textIs(mounting, "ground") || textIs(mounting, "eastWest"),
                             "Bifazialertrag benötigt eine frei aufgeständerte Modulrückseite.");
        }
    }
    const Json& polygon = jsonAt(roof, "polygon");
    // Comes before the edge rules at the end, which use the number of polygon points.
    validatePolygonCoordinates(polygon, true);
    requireTextMaxLength(jsonAt(roof, "name"), "Dachname", 500);
    requireRange(jsonAt(roof, "tilt"), "Neigung", 0.0, 85.0);
    requireRange(jsonAt(roof, "azimuth"), "Ausrichtung", -180.0, 180.0);
    for (const char* key : {"azimuthSource", "tiltSource"}) {
        if (isPresent(roof, key)) {
            requireCondition(isOneOf(jsonAt(roof, key), kValueSources), "Herkunft der Dachwerte ungültig.");
        }
    }
    for (const char* key : {"azimuthConfirmed", "tiltConfirmed"}) {
        if (isPresent(roof, key)) {
            requireCondition(jsonAt(roof, key).is_boolean(), "Prüfstatus der Dachwerte ungültig.");
        }
    }
    if (isPresent(roof, "roofGroup")) requireTextMaxLength(jsonAt(roof, "roofGroup"), "Dachgruppe", 500);
    if (isPresent(roof, "dataSource")) requireTextMaxLength(jsonAt(roof, "dataSource"), "Dachdatenquelle", 600);
    if (isPresent(roof, "roofTilt")) requireRange(jsonAt(roof, "roofTilt"), "Neigung der Dachfläche", 0.0, 85.0);
    // hasKey instead of isPresent means that a stored null reaches the range check and is not
    // skipped as absent. The same goes for lowerEdgeM, pairAzimuth and rowGap.
    if (hasKey(roof, "baseHeightM")) {
        requireRange(jsonAt(roof, "baseHeightM"), "Höhe der Fläche über Bezugsebene", 0.0, 300.0);
    }
    if (hasKey(roof, "lowerEdgeM")) requireRange(jsonAt(roof, "lowerEdgeM"), "Höhe der Modulunterkante", 0.0, 10.0);
    requireCondition(isOneOf(mounting, kMountings), "Montage ungültig.");
    // An eastWest roof without a pair azimuth is tied to a tilt of exactly 10. With one, the tilt
    // may lie anywhere from 0 to 60, which is narrower than the general limit of 85 above.
    if (textIs(mounting, "eastWest") && !isPresent(roof, "pairAzimuth")) {
        requireCondition(numberIs(jsonAt(roof, "tilt"), 10),
                         "Variable paarweise Aufständerung benötigt eine Paar-Ausrichtung.");
    }
    if (hasKey(roof, "pairAzimuth")) {
        requireCondition(textIs(mounting, "eastWest"), "Paar-Ausrichtung nur für paarweise Aufständerung.");
        requireRange(jsonAt(roof, "pairAzimuth"), "Ausrichtung der ersten Paarhälfte", -180.0, 180.0);
        requireRange(jsonAt(roof, "tilt"), "Paarweise Modulneigung", 0.0, 60.0);
    }
    if (hasKey(roof, "rowGap")) requireRange(jsonAt(roof, "rowGap"), "Lichter Reihenabstand", 0.0, 20.0);
    if (isPresent(roof, "manualLayout")) validateManualLayout(jsonAt(roof, "manualLayout"));
    // Edges are counted from 0, so a polygon of 4 points allows the whole numbers 0 to 3. The size
    // is converted before the subtraction to keep it out of unsigned arithmetic.
    const double lastEdge = static_cast<double>(polygon.size()) - 1.0;
    if (isPresent(roof, "eaveEdge")) requireRange(jsonAt(roof, "eaveEdge"), "Traufkante", 0.0, lastEdge, true);
    if (isPresent(roof, "ridgeEdge")) requireRange(jsonAt(roof, "ridgeEdge"), "Firstkante", 0.0, lastEdge, true);
}

void validateObstacle(const Json& obstacle) {
    validatePolygonCoordinates(jsonAt(obstacle, "polygon"), true);
    if (hasKey(obstacle, "heightM")) requireRange(jsonAt(obstacle, "heightM"), "Hindernishöhe", 0.0, 300.0);
    if (hasKey(obstacle, "baseHeightM")) {
        requireRange(jsonAt(obstacle, "baseHeightM"), "Höhe des Hindernisfußes", 0.0, 300.0);
    }
}

// Runs for the real planner and again for every stored mounting set, so a rule added here applies
// to both.
void validatePlannerSectionImpl(const Json& planner) {
    requireCondition(planner.is_object() && numberIs(jsonAt(planner, "version"), 1), "Planerformat ungültig.");
    if (isPresent(planner, "layoutVersion")) {
        const Json& v = jsonAt(planner, "layoutVersion");
        requireCondition(numberIs(v, 1) || numberIs(v, 2) || numberIs(v, 3), "Belegungsverfahren unbekannt.");
    }
    // A null model is accepted on its own, but not together with terrain, which insists on
    // scene3d.
    const Json& shadingModel = jsonAt(planner, "shadingModel");
    if (!shadingModel.is_null()) {
        requireCondition(textIs(shadingModel, "legacy") || textIs(shadingModel, "scene3d"),
                         "Verschattungsverfahren unbekannt.");
    }
    const Json& roofs = jsonAt(planner, "roofs");
    // Every roof needs a table here, and validateModuleTable accepts tables on ground and eastWest
    // mountings alone. Terrain therefore also rules out pitched and flat roofs.
    if (isPresent(planner, "terrain")) {
        validateTerrain(jsonAt(planner, "terrain"));
        requireCondition(textIs(shadingModel, "scene3d"), "Gelände benötigt das 3D-Verschattungsmodell.");
        // A roof list of the wrong kind is refused below ("Zu viele Flächen.").
        if (roofs.is_array()) {
            for (const Json& roof : roofs) {
                requireCondition(isPresent(roof, "table"), "Gelände benötigt Modultische auf allen Belegungsflächen.");
            }
        }
    }
    const Json& spec = jsonAt(planner, "spec");
    requireCondition(spec.is_object(), "Modul fehlt.");
    if (isPresent(planner, "moduleId")) requireTextMaxLength(jsonAt(planner, "moduleId"), "Katalogmodul", 200);

    if (isPresent(planner, "maxKwp")) {
        requireRange(jsonAt(planner, "maxKwp"), "Maximale Anlagenleistung", kPlannerMinPowerLimitKwp,
                     kPlannerMaxPowerLimitKwp);
    }
    requireRange(jsonAt(spec, "w"), "Modulbreite", 0.2, 5.0);
    requireRange(jsonAt(spec, "h"), "Modulhöhe", 0.2, 5.0);
    requireRange(jsonAt(spec, "wp"), "Modulleistung", 1.0, 2000.0);
    requireRange(jsonAt(planner, "margin"), "Randabstand", 0.0, 10.0);
    requireRange(jsonAt(planner, "gap"), "Modulabstand", 0.0, 2.0);

    const Json& orientation = jsonAt(planner, "orientation");
    requireCondition(textIs(orientation, "auto") || textIs(orientation, "portrait") ||
                         textIs(orientation, "landscape"),
                     "Modullage ungültig.");
    const Json& obstacles = jsonAt(planner, "obstacles");
    // Both lists are tested before the loops, so the roof check may count on roofs and obstacles
    // being arrays when it builds its planner copy.
    requireCondition(roofs.is_array() && roofs.size() <= 20 && obstacles.is_array() && obstacles.size() <= 100,
                     "Zu viele Flächen.");
    for (const Json& roof : roofs) validateRoof(planner, roof);
    for (const Json& obstacle : obstacles) validateObstacle(obstacle);
    // Looks at roofs and obstacles together and therefore follows the loops that check each one by
    // itself.
    validateRoofsObstaclesAndDormers(planner);

    if (isPresent(planner, "shadingEnabled")) {
        requireCondition(jsonAt(planner, "shadingEnabled").is_boolean(), "Verschattungseinstellung ungültig.");
    }
    if (isPresent(planner, "heightDatumM")) requireRange(jsonAt(planner, "heightDatumM"), "Höhenbezug", -500.0, 9000.0);
    if (isPresent(planner, "center")) {
        const Json& center = jsonAt(planner, "center");
        validateSiteCoordinates(jsonAt(center, "lat"), jsonAt(center, "lng"));
    }
    // An address is checked as a whole: once it is there, its coordinates and all four texts go
    // through their checks, even those whose key is absent.
    if (isPresent(planner, "address")) {
        const Json& address = jsonAt(planner, "address");
        validateSiteCoordinates(jsonAt(address, "lat"), jsonAt(address, "lng"));
        for (const char* key : {"street", "postcode", "city", "state"}) {
            requireTextMaxLength(jsonAt(address, key), "Adresse", 500);
        }
    }
}

}  // namespace

void validatePlannerSection(const Json& planner) { validatePlannerSectionImpl(planner); }

void validateModuleTable(const Json& roof) {
    const Json& table = jsonAt(roof, "table");
    requireCondition(table.is_object(), "Modultisch-Konfiguration ungültig.");
    const Json& mounting = jsonAt(roof, "mounting");
    requireCondition(textIs(mounting, "ground") || textIs(mounting, "eastWest"),
                     "Modultische benötigen eine Freiflächen-Aufständerung.");
    // Refuses extra keys; the three known ones are each read below, whether present or not.
    for (auto it = table.begin(); it != table.end(); ++it) {
        requireCondition(keyIsOneOf(it.key(), kTableKeys), "Unbekannte Modultisch-Einstellung.");
    }
    requireRange(jsonAt(table, "columns"), "Module nebeneinander je Tisch", 1.0, 24.0, true);
    requireRange(jsonAt(table, "rows"), "Modulreihen je Tischseite", 1.0, 6.0, true);
    requireRange(jsonAt(table, "gap"), "Seitlicher Tischabstand", 0.0, 20.0);
    // Tighter than the general roof rule: a tilt of 70 passes the limit of 85 but not this one.
    // rowGap is checked here even if its key is absent, whereas validateRoof looks at it only when
    // the key exists.
    requireRange(jsonAt(roof, "tilt"), "Modultisch-Neigung", 0.0, 60.0);
    requireRange(jsonAt(roof, "rowGap"), "Abstand zwischen Tischreihen", 0.0, 20.0);
}

void validateTrackerSettings(const Json& roof) {
    if (!isPresent(roof, "tracker")) return;
    const Json& tracker = jsonAt(roof, "tracker");
    requireCondition(tracker.is_object() && jsonAt(tracker, "enabled").is_boolean() &&
                         jsonAt(tracker, "backtrack").is_boolean() && jsonAt(tracker, "confirmed").is_boolean(),
                     "Trackerformat ungültig.");
    requireTextMaxLength(jsonAt(tracker, "source"), "Tracker-/Herstellernachweis", 2000);
    requireTextMaxLength(jsonAt(tracker, "review"), "Tracker-Prüfstand", 64);
    requireRange(jsonAt(tracker, "maxAngle"), "Trackerschwenkwinkel", 5.0, 60.0);
    // A disabled tracker needs well-formed values but leaves the roof free. Once enabled, it needs
    // a table, ground mounting, tilt 0 and azimuth -90 exactly, so a tilt of 5 is refused although
    // the table rule would allow it.
    if (isTrue(jsonAt(tracker, "enabled"))) {
        requireCondition(isPresent(roof, "table") && textIs(jsonAt(roof, "mounting"), "ground") &&
                             readNumber(jsonAt(roof, "tilt")) == 0.0 && readNumber(jsonAt(roof, "azimuth")) == -90.0,
                         "Tracker benötigen einseitige Tische in horizontaler Hüllstellung, Ausrichtung -90° "
                         "(Nord-Süd-Achse).");
    }
}

void validateBifacialSettings(const Json& bifacial, bool strict) {
    requireCondition(bifacial.is_object() && jsonAt(bifacial, "enabled").is_boolean(),
                     "Bifaziale Einstellungen ungültig.");
    requireRange(jsonAt(bifacial, "factor"), "Bifazialitätsfaktor", 0.0, 1.0);
    requireRange(jsonAt(bifacial, "albedo"), "Bodenreflexion", 0.0, 1.0);
    requireRange(jsonAt(bifacial, "rearLoss"), "Zusätzliche Rückseitenverluste", 0.0, 1.0);
    const Json& source = jsonAt(bifacial, "source");
    requireTextMaxLength(source, "Quelle der bifazialen Annahmen", 600);
    requireCondition(jsonAt(bifacial, "confirmed").is_boolean(), "Prüfstatus für bifaziale Daten fehlt.");
    // validateRoof passes strict as false, so an unconfirmed record can be stored with the
    // project. Strict adds nothing for a disabled record. The text check on source above is what
    // allows get_ref here.
    if (strict && isTrue(jsonAt(bifacial, "enabled"))) {
        requireCondition(isTrue(jsonAt(bifacial, "confirmed")) && !isBlankText(source.get_ref<const std::string&>()),
                         "Bifazialitätsfaktor, Bodenreflexion und Rückseitenverluste mit Quelle prüfen und "
                         "bestätigen.");
    }
}

bool isTrackerEnabled(const Json& roof) {
    // Works on a roof that was never validated: a missing or malformed tracker simply counts as
    // disabled.
    const Json& tracker = jsonAt(roof, "tracker");
    return tracker.is_object() && isTrue(jsonAt(tracker, "enabled"));
}

}  // namespace vantero
