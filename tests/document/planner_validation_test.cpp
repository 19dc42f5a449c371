/*
 * Checks which planner sections are accepted and which German message a rejected one produces.
 * Apart from the direct bifacial table and the tracker predicate, the tests start from one valid
 * planner, let a case change it, and compare the text of the FormatError with the expected one; an
 * empty text stands for acceptance. The expected strings thus fix wording, number format and
 * limits together. Where a case breaks two rules at once, it fixes which of them is reported
 * first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/planner_validation.hpp"

using namespace vantero;

namespace {

// A 10 m × 6 m roof near 51° N, 7° E, and a small obstacle on it.
const char* kRoofPolygon = "[[51.0, 7.0], [51.0, 7.000142857], [51.0000543, 7.000142857], [51.0000543, 7.0]]";

// Builds a new planner on each call, so a case can change its copy without touching the next one.
// The single roof is pitched and has no pair azimuth, row gap or table. The planner has to stay
// valid as a whole: if it broke a rule itself, that message could hide the one a case is waiting
// for.
Json basePlanner() {
    Json planner = parseJson(R"({
        "version": 1, "layoutVersion": 2, "spec": {"w": 1.134, "h": 1.762, "wp": 490},
        "margin": 0.3, "gap": 0.02, "orientation": "auto", "layoutReady": false,
        "center": null, "address": null, "roofs": [], "obstacles": []})");
    Json roof = parseJson(R"({"id": "roof-1", "name": "Süddach", "tilt": 35, "azimuth": 0.0, "mounting": "pitched",
        "tiltSource": "assumed", "azimuthSource": "estimate", "tiltConfirmed": false, "azimuthConfirmed": false})");
    roof["polygon"] = parseJson(kRoofPolygon);
    planner["roofs"].push_back(roof);
    // The roofId must match an id in the roofs list, otherwise the base itself becomes the case of
    // an obstacle on a missing roof.
    Json obstacle = parseJson(R"({"heightM": 1.0, "roofId": "roof-1",
        "polygon": [[51.00001, 7.00001], [51.00001, 7.00003], [51.00002, 7.00003]]})");
    planner["obstacles"].push_back(obstacle);
    return planner;
}

// Turns the base roof into a ground area with tables of 2 × 2 modules. The row gap has to be
// there, because a table without it is rejected, and the tilt of 20 lies under the table limit of
// 60. The id roof-1 stays, so the base obstacle still finds its roof.
Json groundRoof() {
    Json roof = basePlanner()["roofs"][0];
    roof["mounting"] = "ground";
    roof["tilt"] = 20;
    roof["rowGap"] = 3.0;
    roof["table"] = parseJson(R"({"columns": 2, "rows": 2, "gap": 1.0})");
    return roof;
}

Json terrainRecord() {
    return parseJson(R"({
        "version": 1, "mode": "grid", "origin": [51.0, 7.0], "east": [-5.0, 20.0], "north": [-5.0, 20.0],
        "heights": [[100.0, 101.0], [100.5, 101.5]], "source": "DGM1", "datum": "DHHN2016",
        "sourceDate": "2024-03-01", "accuracyM": 0.2, "horizontalAccuracyM": 0.5, "review": ""})");
}

// Returns the message of the rule that stopped validation, or an empty string if it passed. An
// exception of another type is not caught here and fails the whole test, so it cannot be mistaken
// for a rejection.
std::string messageOf(const Json& planner) {
    try {
        validatePlannerSection(planner);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// One row of a table test. The change edits the planner in place and may replace it completely; an
// empty message means that the changed planner must still be valid.
struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* message;
};

// Each row gets its own base planner, and EXPECT_EQ lets the loop go on after a mismatch, so one
// run shows every row that differs.
void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        Json planner = basePlanner();
        c.change(planner);
        EXPECT_EQ(messageOf(planner), c.message) << c.name;
    }
}

// Gives a reference into the planner, so an assignment through it changes the planner itself.
// Fetch it again after adding to the roofs list, because growth can move the elements.
Json& roof0(Json& p) { return p["roofs"][0]; }

}  // namespace

// Covers the fields of the planner itself, its two lists and the obstacles. Null is not treated
// alike everywhere: a null maxKwp passes, a null obstacle height is rejected. A layoutVersion of
// 3.0 counts as the whole number 3. Both lists share one message, which also answers for a list
// that is missing or has another type.
TEST(PlannerValidation, SectionRules) {
    runCases({
        {"valid", [](Json&) {}, ""},
        {"no object", [](Json& p) { p = Json::array(); }, "Planerformat ungültig."},
        {"version 2 before anything else", [](Json& p) {
             // Two faults at once: the orientation alone would give the message about the module
             // orientation, so getting the version message shows that the version is checked
             // earlier.
             p["version"] = 2;
             p["orientation"] = "x";
         }, "Planerformat ungültig."},
        {"layout version 4", [](Json& p) { p["layoutVersion"] = 4; }, "Belegungsverfahren unbekannt."},
        {"layout version 3.0", [](Json& p) { p["layoutVersion"] = 3.0; }, ""},
        {"shading model", [](Json& p) { p["shadingModel"] = "raytrace"; }, "Verschattungsverfahren unbekannt."},
        {"spec missing", [](Json& p) { p.erase("spec"); }, "Modul fehlt."},
        {"module id too long", [](Json& p) { p["moduleId"] = std::string(201, 'm'); },
         "Katalogmodul: Text mit höchstens 200 Zeichen erforderlich."},
        {"max kWp 0.05", [](Json& p) { p["maxKwp"] = 0.05; },
         "Maximale Anlagenleistung: gültige Zahl von 0,1 bis 1.000 erforderlich."},
        {"max kWp null", [](Json& p) { p["maxKwp"] = nullptr; }, ""},
        {"module width", [](Json& p) { p["spec"]["w"] = 0.1; }, "Modulbreite: gültige Zahl von 0,2 bis 5 erforderlich."},
        {"module height text", [](Json& p) { p["spec"]["h"] = "1.7"; },
         "Modulhöhe: gültige Zahl von 0,2 bis 5 erforderlich."},
        {"module power", [](Json& p) { p["spec"].erase("wp"); },
         "Modulleistung: gültige Zahl von 1 bis 2.000 erforderlich."},
        {"margin", [](Json& p) { p["margin"] = 10.5; }, "Randabstand: gültige Zahl von 0 bis 10 erforderlich."},
        {"gap", [](Json& p) { p["gap"] = -0.01; }, "Modulabstand: gültige Zahl von 0 bis 2 erforderlich."},
        {"orientation before the lists", [](Json& p) {
             // With roofs spoiled as well, the list message would appear if the lists were looked
             // at before the orientation.
             p["orientation"] = "diagonal";
             p["roofs"] = "x";
         }, "Modullage ungültig."},
        {"roofs no list", [](Json& p) { p["roofs"] = Json::object(); }, "Zu viele Flächen."},
        {"obstacles missing", [](Json& p) { p.erase("obstacles"); }, "Zu viele Flächen."},
        {"20 roofs and 100 obstacles", [](Json& p) {
             const Json roof = p["roofs"][0];
             const Json obstacle = p["obstacles"][0];
             p["roofs"] = Json::array();
             for (int i = 0; i < 20; ++i) {
                 Json r = roof;
                 // The ids run from roof-1 to roof-20. Because i = 0 gives roof-1, the roofId of
                 // the 100 obstacles still resolves.
                 r["id"] = "roof-" + std::to_string(i + 1);
                 p["roofs"].push_back(r);
             }
             p["obstacles"] = Json::array();
             for (int i = 0; i < 100; ++i) p["obstacles"].push_back(obstacle);
         }, ""},
        {"21 roofs", [](Json& p) {
             // The base already holds one roof, so 20 more make 21, one above the number accepted
             // in the case before.
             const Json roof = p["roofs"][0];
             for (int i = 0; i < 20; ++i) {
                 Json r = roof;
                 r.erase("id");
                 p["roofs"].push_back(r);
             }
         }, "Zu viele Flächen."},
        {"101 obstacles", [](Json& p) {
             // A copy, not a reference, because the same list grows in the loop. With the obstacle
             // already there, 100 more make 101.
             const Json obstacle = p["obstacles"][0];
             for (int i = 0; i < 100; ++i) p["obstacles"].push_back(obstacle);
         }, "Zu viele Flächen."},
        {"obstacle polygon", [](Json& p) { p["obstacles"][0]["polygon"].erase(0); }, "3 bis 200 Eckpunkte erforderlich."},
        {"obstacle height null", [](Json& p) { p["obstacles"][0]["heightM"] = nullptr; },
         "Hindernishöhe: gültige Zahl von 0 bis 300 erforderlich."},
        {"obstacle foot", [](Json& p) { p["obstacles"][0]["baseHeightM"] = 301; },
         "Höhe des Hindernisfußes: gültige Zahl von 0 bis 300 erforderlich."},
        {"obstacle on a missing roof", [](Json& p) { p["obstacles"][0]["roofId"] = "roof-9"; },
         "Sperrfläche verweist auf eine fehlende Dachfläche."},
        {"shading switch", [](Json& p) { p["shadingEnabled"] = "ja"; }, "Verschattungseinstellung ungültig."},
        {"height datum", [](Json& p) { p["heightDatumM"] = 9001; },
         "Höhenbezug: gültige Zahl von −500 bis 9.000 erforderlich."},
        {"centre outside", [](Json& p) { p["center"] = parseJson(R"({"lat": 46.0, "lng": 7.0})"); },
         "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {"centre longitude text", [](Json& p) { p["center"] = parseJson(R"({"lat": 51.0, "lng": "7"})"); },
         "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich."},
        {"address complete", [](Json& p) {
             p["address"] = parseJson(R"({"lat": 51.0, "lng": 7.0, "street": "Hauptstraße 1", "postcode": "50667",
                                         "city": "Köln", "state": "NRW"})");
         }, ""},
        {"address without state", [](Json& p) {
             p["address"] = parseJson(R"({"lat": 51.0, "lng": 7.0, "street": "", "postcode": "", "city": ""})");
         }, "Adresse: Text mit höchstens 500 Zeichen erforderlich."},
    });
}

// The base roof has four corners, so an edge index may run from 0 to 3: 4 is refused, and so is
// 1.5, which lies inside the range but is no whole number, while 2.0 passes. Null counts as not
// given for azimuthSource and roofTilt, but is an error for baseHeightM and for pairAzimuth on a
// pitched roof.
TEST(PlannerValidation, RoofRules) {
    runCases({
        {"polygon", [](Json& p) { roof0(p)["polygon"][1][1] = 16.0; },
         "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich."},
        {"name missing", [](Json& p) { roof0(p).erase("name"); }, "Dachname: Text mit höchstens 500 Zeichen erforderlich."},
        {"tilt 86", [](Json& p) { roof0(p)["tilt"] = 86; }, "Neigung: gültige Zahl von 0 bis 85 erforderlich."},
        {"azimuth text", [](Json& p) { roof0(p)["azimuth"] = "0"; },
         "Ausrichtung: gültige Zahl von −180 bis 180 erforderlich."},
        {"source unknown", [](Json& p) { roof0(p)["tiltSource"] = "gps"; }, "Herkunft der Dachwerte ungültig."},
        {"source null", [](Json& p) { roof0(p)["azimuthSource"] = nullptr; }, ""},
        {"confirmation text", [](Json& p) { roof0(p)["azimuthConfirmed"] = "ja"; }, "Prüfstatus der Dachwerte ungültig."},
        {"roof group number", [](Json& p) { roof0(p)["roofGroup"] = 3; },
         "Dachgruppe: Text erforderlich."},
        {"data source 601", [](Json& p) { roof0(p)["dataSource"] = std::string(601, 'q'); },
         "Dachdatenquelle: Text mit höchstens 600 Zeichen erforderlich."},
        {"roof tilt null passes", [](Json& p) { roof0(p)["roofTilt"] = nullptr; }, ""},
        {"roof tilt 90", [](Json& p) { roof0(p)["roofTilt"] = 90; },
         "Neigung der Dachfläche: gültige Zahl von 0 bis 85 erforderlich."},
        {"base height null", [](Json& p) { roof0(p)["baseHeightM"] = nullptr; },
         "Höhe der Fläche über Bezugsebene: gültige Zahl von 0 bis 300 erforderlich."},
        {"lower edge 11", [](Json& p) { roof0(p)["lowerEdgeM"] = 11; },
         "Höhe der Modulunterkante: gültige Zahl von 0 bis 10 erforderlich."},
        {"mounting", [](Json& p) { roof0(p)["mounting"] = "carport"; }, "Montage ungültig."},
        {"east-west tilt 10.0", [](Json& p) {
             roof0(p)["mounting"] = "eastWest";
             roof0(p)["tilt"] = 10.0;
         }, ""},
        {"east-west tilt 12", [](Json& p) {
             // At 10° an east-west roof passes without a pair azimuth; at 12° it needs one, and
             // here it is still absent.
             roof0(p)["mounting"] = "eastWest";
             roof0(p)["tilt"] = 12;
         }, "Variable paarweise Aufständerung benötigt eine Paar-Ausrichtung."},
        {"east-west pair azimuth 90, tilt 12", [](Json& p) {
             roof0(p)["mounting"] = "eastWest";
             roof0(p)["tilt"] = 12;
             roof0(p)["pairAzimuth"] = 90;
         }, ""},
        {"east-west pair tilt 61", [](Json& p) {
             // The pair azimuth is set so that its absence cannot be the reason. 61 is under the
             // general tilt limit of 85 but over the limit of 60 for pairs.
             roof0(p)["mounting"] = "eastWest";
             roof0(p)["tilt"] = 61;
             roof0(p)["pairAzimuth"] = 90;
         }, "Paarweise Modulneigung: gültige Zahl von 0 bis 60 erforderlich."},
        {"pitched with pair azimuth", [](Json& p) { roof0(p)["pairAzimuth"] = -90; },
         "Paar-Ausrichtung nur für paarweise Aufständerung."},
        {"pitched with pair azimuth null", [](Json& p) { roof0(p)["pairAzimuth"] = nullptr; },
         "Paar-Ausrichtung nur für paarweise Aufständerung."},
        {"row gap", [](Json& p) { roof0(p)["rowGap"] = 21; },
         "Lichter Reihenabstand: gültige Zahl von 0 bis 20 erforderlich."},
        {"eave edge 4 of four", [](Json& p) { roof0(p)["eaveEdge"] = 4; },
         "Traufkante: gültige Zahl von 0 bis 3 erforderlich."},
        {"eave edge 1.5", [](Json& p) { roof0(p)["eaveEdge"] = 1.5; },
         "Traufkante: gültige Zahl von 0 bis 3 erforderlich."},
        {"eave edge 2.0", [](Json& p) { roof0(p)["eaveEdge"] = 2.0; }, ""},
        {"ridge edge text", [](Json& p) { roof0(p)["ridgeEdge"] = "2"; },
         "Firstkante: gültige Zahl von 0 bis 3 erforderlich."},
        {"dormer rules run last", [](Json& p) { roof0(p)["dormerKind"] = "round"; }, "Gaubenform unbekannt."},
    });
}

// Checks the modules placed by hand on a roof. As the messages show, the second number of a module
// belongs to its position, the third is its width and the fourth its projection.
TEST(PlannerValidation, ManualLayout) {
    // Returns a case function that gives the first roof a layout with count copies of one module.
    // The rest of the layout is valid, so the outcome depends on these two arguments.
    auto withModules = [](std::size_t count, Json module) {
        // Captured by value, because the returned function runs after the parameters of the outer
        // lambda are gone.
        return [count, module](Json& p) {
            Json manual = Json::object();
            manual["stamp"] = std::string(64, 'a');
            // A layout accepts mixed but refuses auto, although auto is valid for the planner's
            // own orientation.
            manual["orientation"] = "mixed";
            manual["modules"] = Json::array();
            // The copies lie on top of each other, and 5000 of them still pass, so overlapping
            // modules are not refused here.
            for (std::size_t i = 0; i < count; ++i) manual["modules"].push_back(module);
            roof0(p)["manualLayout"] = manual;
        };
    };
    const Json module = parseJson("[0.0, 0.0, 1.134, 1.762]");
    runCases({
        {"5000 modules", withModules(5000, module), ""},
        {"5001 modules", withModules(5001, module), "Zu viele manuelle Module."},
        {"three numbers", withModules(1, parseJson("[0, 0, 1]")), "Modulrechteck erforderlich."},
        {"narrow", withModules(1, parseJson("[0, 0, 0.005, 1]")), "Modulbreite: gültige Zahl von 0,01 bis 5 erforderlich."},
        {"far away", withModules(1, parseJson("[0, 10001, 1, 1]")),
         "Modulposition: gültige Zahl von −10.000 bis 10.000 erforderlich."},
        {"deep", withModules(1, parseJson("[0, 0, 1, 5.5]")), "Modulprojektion: gültige Zahl von 0,01 bis 5 erforderlich."},
        {"stamp upper case", [&](Json& p) {
             // Builds a valid layout first, and the next line spoils one field of it. Capturing by
             // reference works because runCases finishes while module and withModules still exist.
             withModules(1, module)(p);
             roof0(p)["manualLayout"]["stamp"] = std::string(64, 'A');
         }, "Manuelle Belegung ungültig."},
        {"orientation", [&](Json& p) {
             withModules(1, module)(p);
             roof0(p)["manualLayout"]["orientation"] = "auto";
         }, "Manuelle Belegung ungültig."},
        {"modules no list", [&](Json& p) {
             withModules(1, module)(p);
             roof0(p)["manualLayout"]["modules"] = 3;
         }, "Zu viele manuelle Module."},
    });
}

// Rules that tie several fields together: tables need a ground mounting, a row gap and a limited
// tilt, an enabled tracker needs flat tables at azimuth −90, and terrain needs the 3D shading
// model and tables. The helpers build on one another, and each gives a valid planner if its
// argument is right.
TEST(PlannerValidation, TablesTrackersAndTerrain) {
    auto ground = [](Json& p) { roof0(p) = groundRoof(); };
    // Starts from the ground area because terrain is refused for a roof without a table. The same
    // terrain passes with scene3d and fails with legacy.
    auto terrain = [ground](const char* model) {
        return [ground, model](Json& p) {
            ground(p);
            p["terrain"] = terrainRecord();
            p["shadingModel"] = model;
        };
    };
    // Lays the table flat and adds a tracker with a swivel angle of 55, inside the allowed 5 to
    // 60. The azimuth decides: −90 passes, the opposite direction 90 does not.
    auto tracker = [ground](double azimuth) {
        return [ground, azimuth](Json& p) {
            ground(p);
            roof0(p)["tilt"] = 0;
            roof0(p)["azimuth"] = azimuth;
            roof0(p)["tracker"] = parseJson(
                R"({"enabled": true, "backtrack": true, "confirmed": false, "source": "", "review": "", "maxAngle": 55})");
        };
    };
    runCases({
        {"ground table", ground, ""},
        {"table on a pitched roof", [ground](Json& p) {
             ground(p);
             roof0(p)["mounting"] = "pitched";
         }, "Modultische benötigen eine Freiflächen-Aufständerung."},
        {"table no object", [ground](Json& p) {
             ground(p);
             roof0(p)["table"] = 4;
         }, "Modultisch-Konfiguration ungültig."},
        {"unknown table key", [ground](Json& p) {
             ground(p);
             roof0(p)["table"]["tilt"] = 20;
         }, "Unbekannte Modultisch-Einstellung."},
        {"columns 2.5", [ground](Json& p) {
             ground(p);
             // 2.5 lies between 1 and 24, so the refusal comes from its fraction.
             roof0(p)["table"]["columns"] = 2.5;
         }, "Module nebeneinander je Tisch: gültige Zahl von 1 bis 24 erforderlich."},
        {"rows 7", [ground](Json& p) {
             ground(p);
             roof0(p)["table"]["rows"] = 7;
         }, "Modulreihen je Tischseite: gültige Zahl von 1 bis 6 erforderlich."},
        {"table tilt 61", [ground](Json& p) {
             ground(p);
             // 61 would fit the general tilt limit of 85; the table brings the lower one.
             roof0(p)["tilt"] = 61;
         }, "Modultisch-Neigung: gültige Zahl von 0 bis 60 erforderlich."},
        {"table without row gap", [ground](Json& p) {
             ground(p);
             roof0(p).erase("rowGap");
         }, "Abstand zwischen Tischreihen: gültige Zahl von 0 bis 20 erforderlich."},
        {"tracker, azimuth -90", tracker(-90.0), ""},
        {"tracker, azimuth 90", tracker(90.0),
         "Tracker benötigen einseitige Tische in horizontaler Hüllstellung, Ausrichtung -90° (Nord-Süd-Achse)."},
        {"tracker without backtrack flag", [tracker](Json& p) {
             tracker(-90.0)(p);
             roof0(p)["tracker"].erase("backtrack");
         }, "Trackerformat ungültig."},
        {"tracker swivel 70", [tracker](Json& p) {
             tracker(-90.0)(p);
             roof0(p)["tracker"]["maxAngle"] = 70;
         }, "Trackerschwenkwinkel: gültige Zahl von 5 bis 60 erforderlich."},
        {"tracker review 65", [tracker](Json& p) {
             tracker(-90.0)(p);
             roof0(p)["tracker"]["review"] = std::string(65, 'r');
         }, "Tracker-Prüfstand: Text mit höchstens 64 Zeichen erforderlich."},
        {"disabled tracker on a pitched roof", [](Json& p) {
             // The base roof is pitched and has no table. A disabled tracker may still be stored
             // there, because the conditions on tables and azimuth are not applied to it.
             roof0(p)["tracker"] = parseJson(
                 R"({"enabled": false, "backtrack": false, "confirmed": false, "source": "", "review": "", "maxAngle": 45})");
         }, ""},
        {"terrain with 3D shading", terrain("scene3d"), ""},
        {"terrain with legacy shading", terrain("legacy"), "Gelände benötigt das 3D-Verschattungsmodell."},
        {"terrain and a roof without table", [terrain](Json& p) {
             terrain("scene3d")(p);
             // Pitched and without a table, while the first roof has one. The case shows that one
             // roof with a table is not enough for terrain.
             Json second = basePlanner()["roofs"][0];
             second["id"] = "roof-2";
             p["roofs"].push_back(second);
         }, "Gelände benötigt Modultische auf allen Belegungsflächen."},
        {"terrain record broken", [terrain](Json& p) {
             terrain("scene3d")(p);
             p["terrain"]["mode"] = "mesh";
         }, "Geländemodell unbekannt."},
        {"terrain with roofs no list", [terrain](Json& p) {
             terrain("scene3d")(p);
             // The terrain rule concerns the roofs too, so a number in place of the list must be
             // caught before anything goes through them.
             p["roofs"] = 5;
         }, "Zu viele Flächen."},
    });
}

// A roof can remember values for other kinds of mounting. Each stored set is judged together with
// fields of the roof, such as its table, as if the roof were mounted that way. Five entries are
// refused with the message about the whole record, although their names would be invalid as well.
TEST(PlannerValidation, StoredMountingValues) {
    auto stored = [](const char* settings) {
        return [settings](Json& p) { roof0(p)["mountingSettings"] = parseJson(settings); };
    };
    runCases({
        {"ground set, tilt 70, no table", stored(R"({"ground": {"tilt": 70}})"), ""},
        {"ground set, tilt 70, with table", [](Json& p) {
             // The roof's own tilt is 20, so the message must come from the stored 70. In the case
             // before, the same 70 passes because the roof has no table.
             roof0(p) = groundRoof();
             roof0(p)["mountingSettings"] = parseJson(R"({"ground": {"tilt": 70}})");
         }, "Modultisch-Neigung: gültige Zahl von 0 bis 60 erforderlich."},
        {"unknown stored key", stored(R"({"flat": {"name": "x"}})"), "Unbekannte gespeicherte Montagewerte."},
        {"unknown kind", stored(R"({"carport": {}})"), "Gespeicherte Montageart ungültig."},
        {"value no object", stored(R"({"flat": 3})"), "Gespeicherte Montageart ungültig."},
        {"five entries", stored(R"({"a": {}, "b": {}, "c": {}, "d": {}, "e": {}})"), "Gespeicherte Montagewerte ungültig."},
        {"east-west set with pair azimuth", stored(R"({"eastWest": {"tilt": 15, "pairAzimuth": -90}})"), ""},
        {"east-west set without pair azimuth", stored(R"({"eastWest": {"tilt": 15}})"),
         "Variable paarweise Aufständerung benötigt eine Paar-Ausrichtung."},
        {"the roof's own pair azimuth is left out", [](Json& p) {
             // A valid east-west roof that remembers pitched values. If its pair azimuth were
             // carried into the check of the pitched set, that set would fail, since a pitched
             // roof may not have one.
             roof0(p)["mounting"] = "eastWest";
             roof0(p)["tilt"] = 12;
             roof0(p)["pairAzimuth"] = -90;
             roof0(p)["mountingSettings"] = parseJson(R"({"pitched": {"tilt": 30}})");
         }, ""},
        {"stored source unknown", stored(R"({"flat": {"tiltSource": "gps"}})"), "Herkunft der Dachwerte ungültig."},
        {"dormer checked without its parent link", [](Json& p) {
             // Adds a dormer linked to roof-1 that remembers flat values. Its corners lie inside
             // the parent's outline, for example latitudes 51.00001 to 51.00003 within 51.0 to
             // 51.0000543.
             Json dormer = basePlanner()["roofs"][0];
             dormer["id"] = "d1";
             dormer["name"] = "Gaube";
             dormer["dormerKind"] = "shed";
             dormer["parentRoofId"] = "roof-1";
             dormer["polygon"] = parseJson("[[51.00001, 7.00001], [51.00001, 7.00005], [51.00003, 7.00005], [51.00003, 7.00001]]");
             dormer["mountingSettings"] = parseJson(R"({"flat": {"tilt": 12}})");
             p["roofs"].push_back(dormer);
         }, ""},
    });
}

// The first table goes through the planner, where the mounting matters; the second calls
// validateBifacialSettings directly, where the strict flag can be chosen.
TEST(PlannerValidation, Bifacial) {
    const Json record = parseJson(R"({"enabled": true, "confirmed": false, "factor": 0.7, "albedo": 0.25,
        "rearLoss": 0.05, "source": "Datenblatt"})");
    runCases({
        {"enabled on a pitched roof", [&](Json& p) { roof0(p)["bifacial"] = record; },
         "Bifazialertrag benötigt eine frei aufgeständerte Modulrückseite."},
        {"enabled on a flat roof", [&](Json& p) {
             roof0(p)["bifacial"] = record;
             roof0(p)["mounting"] = "flat";
         }, ""},
        // The remembered pitched values do not carry the flat roof's record.
        {"enabled on a flat roof that was pitched before", [&](Json& p) {
             roof0(p)["bifacial"] = record;
             roof0(p)["mounting"] = "flat";
             roof0(p)["mountingSettings"] = parseJson(R"({"pitched": {"tilt": 30}})");
         }, ""},
        {"factor 1.2", [&](Json& p) {
             // The roof is still pitched, which would be refused too. The factor message therefore
             // shows that the numbers of the record are checked before the mounting.
             roof0(p)["bifacial"] = record;
             roof0(p)["bifacial"]["factor"] = 1.2;
         }, "Bifazialitätsfaktor: gültige Zahl von 0 bis 1 erforderlich."},
    });
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        // Strict also asks for confirmation and a source, but not for a disabled record: that row
        // passes unconfirmed.
        bool strict;
        const char* message;
    } cases[] = {
        {"not strict", [](Json&) {}, false, ""},
        {"strict, unconfirmed", [](Json&) {}, true,
         "Bifazialitätsfaktor, Bodenreflexion und Rückseitenverluste mit Quelle prüfen und bestätigen."},
        {"strict, confirmed", [](Json& b) { b["confirmed"] = true; }, true, ""},
        {"strict, blank source", [](Json& b) {
             // Confirmed, so that the source is the one gap left; two blanks count as no source.
             b["confirmed"] = true;
             b["source"] = "  ";
         }, true, "Bifazialitätsfaktor, Bodenreflexion und Rückseitenverluste mit Quelle prüfen und bestätigen."},
        {"strict, disabled", [](Json& b) { b["enabled"] = false; }, true, ""},
        {"enabled missing", [](Json& b) { b.erase("enabled"); }, false, "Bifaziale Einstellungen ungültig."},
        {"albedo", [](Json& b) { b["albedo"] = -0.1; }, false, "Bodenreflexion: gültige Zahl von 0 bis 1 erforderlich."},
        {"rear loss", [](Json& b) { b.erase("rearLoss"); }, false,
         "Zusätzliche Rückseitenverluste: gültige Zahl von 0 bis 1 erforderlich."},
        {"source missing", [](Json& b) { b.erase("source"); }, false,
         "Quelle der bifazialen Annahmen: Text mit höchstens 600 Zeichen erforderlich."},
        {"confirmed missing", [](Json& b) { b.erase("confirmed"); }, false, "Prüfstatus für bifaziale Daten fehlt."},
    };
    for (const auto& c : cases) {
        // A copy for each row, so that an erased key is back for the next one.
        Json b = record;
        c.change(b);
        std::string message;
        try {
            validateBifacialSettings(b, c.strict);
        } catch (const FormatError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// Enabled means the boolean true. The number 1, a null or missing tracker and a value that is no
// object give false instead of an exception.
TEST(PlannerValidation, TrackerPredicate) {
    EXPECT_TRUE(isTrackerEnabled(parseJson(R"({"tracker": {"enabled": true}})")));
    EXPECT_FALSE(isTrackerEnabled(parseJson(R"({"tracker": {"enabled": 1}})")));
    EXPECT_FALSE(isTrackerEnabled(parseJson(R"({"tracker": null})")));
    EXPECT_FALSE(isTrackerEnabled(parseJson("{}")));
    EXPECT_FALSE(isTrackerEnabled(Json(3)));
}
