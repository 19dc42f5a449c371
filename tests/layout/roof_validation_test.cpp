/*
 * Feeds faulty and valid outlines and planners to the validators and compares the first message
 * they throw; an empty expected text means that the input is accepted. The tests go from the shape
 * of one outline, through coordinate ranges and the references between roofs, obstacles and
 * dormers, to overlaps between areas. Several cases break two rules at once or sit right beside a
 * limit, so they also fix the order of the checks and the tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geo_fixture.hpp"
#include "layout/polygon_validation.hpp"
#include "layout/roof_validation.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// Spreads n corners evenly on a circle, counter-clockwise. With 200 corners and a radius of 50 m
// neighbours are about 1.57 m apart, far enough that the spacing rule does not interfere with the
// test of the corner count.
Json ring(int n, double radius) {
    std::vector<std::array<double, 2>> metres;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        metres.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return geoPolygon(metres);
}

// A null id leaves the key out. That differs from an empty id, which is stored and later refused.
Json roof(const char* id, const char* name, Json polygon) {
    Json r = Json::object();
    if (id) r["id"] = id;
    r["name"] = name;
    r["polygon"] = std::move(polygon);
    return r;
}

// Obstacles default to an empty list, so the key is present in every planner built here.
Json planner(Json roofs, Json obstacles = Json::array()) {
    Json p = Json::object();
    p["roofs"] = std::move(roofs);
    p["obstacles"] = std::move(obstacles);
    return p;
}

}  // namespace

TEST(RoofPolygon, FirstBrokenRule) {
    // Entry 0 of a point is latitude, entry 1 longitude. Text that looks like a number is refused,
    // not converted.
    Json textLatitude = rectangle(0, 0, 10, 5);
    textLatitude[2][0] = "51.0";
    Json textLongitude = rectangle(0, 0, 10, 5);
    textLongitude[1][1] = "7.1";
    // A point must have exactly two entries; this one has too few and the next variant too many.
    Json onePoint = rectangle(0, 0, 10, 5);
    onePoint[1] = Json::array({51.0});
    Json threeEntries = rectangle(0, 0, 10, 5);
    threeEntries[1].push_back(0.0);
    // Corner spacing is limited between 5 and 11 mm and also checked from the last point to the
    // first. The bow tie is uneven on purpose: its signed area is 5 m², whereas a symmetrical one
    // would add up to zero and look like a degenerate area. The outline with a crossing and a
    // short edge has both faults, and the crossing at the earlier edge is reported.
    const struct {
        const char* name;
        Json polygon;
        const char* message;
    } cases[] = {
        {"two points", geoPolygon({{0, 0}, {10, 0}}), "3 bis 200 Eckpunkte erforderlich."},
        {"201 points", ring(201, 50), "3 bis 200 Eckpunkte erforderlich."},
        {"200 points", ring(200, 50), ""},
        {"three points", geoPolygon({{0, 0}, {10, 0}, {0, 10}}), ""},
        {"pair with one entry", onePoint, "Koordinatenpaar erforderlich."},
        {"pair with three entries", threeEntries, "Koordinatenpaar erforderlich."},
        {"latitude as text", textLatitude, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {"longitude as text", textLongitude, "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich."},
        {"latitude 46.99", parseJson("[[46.99, 7], [47.1, 7], [47.1, 7.1]]"),
         "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {"collinear", geoPolygon({{0, 0}, {5, 0}, {10, 0}}),
         "Fläche ist entartet: Eckpunkte dürfen nicht auf einer Linie liegen."},
        {"thin triangle of 0.05 m²", geoPolygon({{0, 0}, {1, 0}, {0, 0.1}}),
         "Fläche zu klein oder Punkte auf einer Linie."},
        {"neighbours 5 mm apart", geoPolygon({{0, 0}, {10, 0}, {10, 5}, {10.005, 5}, {0, 5}}),
         "Benachbarte Punkte müssen verschieden sein."},
        {"last and first 5 mm apart", geoPolygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0.005}}),
         "Benachbarte Punkte müssen verschieden sein."},
        {"neighbours 11 mm apart", geoPolygon({{0, 0}, {10, 0}, {10, 5}, {10.011, 5}, {0, 5}}), ""},
        {"bow tie", geoPolygon({{0, 0}, {10, 5}, {10, 0}, {0, 6}}), "Kanten dürfen sich nicht kreuzen."},
        {"crossing before a short edge", geoPolygon({{0, 0}, {10, 10}, {10, 0}, {0, 6}, {0, 6.005}}),
         "Kanten dürfen sich nicht kreuzen."},
        {"concave", geoPolygon({{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}), ""},
    };
    // The case name is printed on failure, as several cases share a message.
    for (const auto& c : cases) EXPECT_EQ(messageOf([&] { validateRoofPolygon(c.polygon); }), c.message) << c.name;
}

TEST(RoofPolygon, CoordinateBounds) {
    // Range ends belong to the range: 47, 55.2, 5.5 and 15.5 pass. With the flag false the same
    // check takes plain coordinates, accepts 100,000 and refuses 100,000.5.
    const struct {
        const char* polygon;
        bool geographic;
        const char* message;
    } cases[] = {
        {"[[47.0, 7], [55.2, 7], [50, 8]]", true, ""},
        {"[[50, 5.5], [50, 15.5], [51, 8]]", true, ""},
        {"[[0, 0], [100000, 0], [0, 100000]]", false, ""},
        {"[[0, 0], [100000.5, 0], [0, 1]]", false, "Koordinate: gültige Zahl von −100.000 bis 100.000 erforderlich."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { validatePolygonCoordinates(parseJson(c.polygon), c.geographic); }), c.message)
            << c.polygon;
    }
}

TEST(RoofReferences, IdsObstaclesAndDormers) {
    const Json main = rectangle(0, 0, 20, 10);
    // Lies well inside the main roof, so cases using it cannot fail on containment.
    const Json onMain = rectangle(2, 2, 5, 5);
    // A null kind or parent leaves that key out, which allows dormers with incomplete references.
    auto dormer = [&](const char* id, const char* kind, const char* parent, Json polygon) {
        Json d = roof(id, "Gaube", std::move(polygon));
        if (kind) d["dormerKind"] = kind;
        if (parent) d["parentRoofId"] = parent;
        return d;
    };
    // Takes the roof by value and returns the changed copy. An existing key is overwritten, which
    // is how one case renames its dormer.
    auto withKey = [](Json r, const char* key, Json value) {
        r[key] = std::move(value);
        return r;
    };
    // The two roofs without id have the same outline and still pass, so overlap is not judged
    // here. A model dormer may stand alone, a gable needs a parent. The dormer on a dormer lies
    // fully inside it, so the refusal is about the kind of parent. The one off its roof reaches 22
    // m east while the roof ends at 20 m. A document that is no planner is accepted silently.
    const struct {
        const char* name;
        Json planner;
        const char* message;
    } cases[] = {
        {"roofs without id", planner({roof(nullptr, "A", main), roof(nullptr, "B", main)}), ""},
        {"duplicate id", planner({roof("r1", "A", main), roof("r1", "B", rectangle(30, 0, 40, 10))}),
         "Dachflächenkennungen müssen eindeutig sein."},
        {"empty id", planner({roof("", "A", main)}), "Dachflächenkennungen müssen eindeutig sein."},
        {"id no text", planner({withKey(roof(nullptr, "A", main), "id", 7)}),
         "Dachflächenkennung: Text erforderlich."},
        {"id of 201 characters", planner({withKey(roof(nullptr, "A", main), "id", std::string(201, 'x'))}),
         "Dachflächenkennung: Text mit höchstens 200 Zeichen erforderlich."},
        {"obstacle on a missing roof",
         planner({roof("r1", "A", main)}, Json::array({Json{{"roofId", "r9"}, {"polygon", onMain}}})),
         "Sperrfläche verweist auf eine fehlende Dachfläche."},
        {"obstacle without roofId", planner({roof("r1", "A", main)}, Json::array({Json{{"polygon", onMain}}})), ""},
        {"model dormer alone", planner({dormer("d1", "model", nullptr, onMain)}), ""},
        {"gable dormer alone", planner({dormer("d1", "gable", nullptr, onMain)}),
         "Gezeichnete Gaube benötigt eine Hauptdachfläche."},
        {"unknown dormer kind", planner({dormer("d1", "round", nullptr, onMain)}), "Gaubenform unbekannt."},
        {"dormer without id", planner({dormer(nullptr, "shed", nullptr, onMain)}),
         "Gaube benötigt eine Dachflächenkennung."},
        {"height check as text", planner({withKey(dormer("d1", "model", nullptr, onMain), "heightConfirmed", "ja")}),
         "Prüfstatus der Gaubenhöhe ungültig."},
        {"clearance 5.5",
         planner({roof("r1", "A", main), withKey(dormer("d1", "shed", "r1", onMain), "parentClearanceM", 5.5)}),
         "Abstand zur Gaube: gültige Zahl von 0 bis 5 erforderlich."},
        {"dormer on its main roof", planner({roof("r1", "A", main), dormer("d1", "shed", "r1", onMain)}), ""},
        {"parent is a dormer",
         planner({roof("r1", "A", main), dormer("d1", "shed", "r1", onMain),
                  dormer("d2", "flat", "d1", rectangle(3, 3, 4, 4))}),
         "Gaube benötigt eine vorhandene Hauptdachfläche."},
        {"main roof with a parent", planner({roof("r1", "A", main), withKey(roof("r2", "B", onMain), "parentRoofId", "r1")}),
         "Gaube benötigt eine vorhandene Hauptdachfläche."},
        {"missing parent", planner({dormer("d1", "shed", "r9", onMain)}),
         "Gaube benötigt eine vorhandene Hauptdachfläche."},
        {"dormer off its main roof",
         planner({roof("r1", "Hauptdach", main), withKey(dormer("d1", "shed", "r1", rectangle(18, 2, 22, 5)), "name", "Gaube Ost")}),
         "„Gaube Ost“ liegt nicht vollständig auf „Hauptdach“. Gaubenumriss oder Hauptdach korrigieren."},
        {"not a planner", Json("x"), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { validateRoofsObstaclesAndDormers(c.planner); }), c.message) << c.name;
    }
}

TEST(RoofOverlap, PairsAndExemptions) {
    const Json main = rectangle(0, 0, 20, 10);
    Json dormerA = roof("d1", "Gaube 1", rectangle(2, 2, 6, 6));
    dormerA["dormerKind"] = "shed";
    dormerA["parentRoofId"] = "r1";
    // Shares the strip from 5 to 6 m with the first dormer.
    Json dormerB = roof("d2", "Gaube 2", rectangle(5, 2, 9, 6));
    dormerB["dormerKind"] = "shed";
    dormerB["parentRoofId"] = "r1";
    // Same id and parent as the second dormer, but moved to 10 to 14 m, clear of the first.
    Json dormerFar = dormerB;
    dormerFar["polygon"] = rectangle(10, 2, 14, 6);
    const Json left = rectangle(0, 0, 10, 5);
    // Same latitudes as the left area so the shared edges stay collinear.
    auto rightOf = [&left](double overlap) {
        Json b = rectangle(10 - overlap, 0, 20, 5);
        // Corners 0 and 1 are the lower side and take the lower latitude, corners 2 and 3 the
        // upper one.
        for (int i = 0; i < 4; ++i) b[i][0] = left[i < 2 ? 0 : 2][0];
        return b;
    };
    // A dormer may lie on its own main roof, but two dormers of the same roof are compared with
    // each other. The message names the later area of the list first. In the last case both the id
    // and the overlap are wrong, and the id is reported, so references are checked before
    // overlaps.
    const struct {
        const char* name;
        Json planner;
        const char* message;
    } cases[] = {
        {"dormer on its main roof", planner({roof("r1", "Hauptdach", main), dormerA}), ""},
        {"two dormers apart", planner({roof("r1", "Hauptdach", main), dormerA, dormerFar}), ""},
        {"two dormers overlapping", planner({roof("r1", "Hauptdach", main), dormerA, dormerB}),
         "„Gaube 2“ und „Gaube 1“ überlappen. Doppelte Flächen entfernen oder die gemeinsamen Dachkanten korrigieren."},
        {"areas sharing an edge", planner({roof(nullptr, "West", left), roof(nullptr, "Ost", rightOf(0))}), ""},
        {"areas overlapping by 2 cm", planner({roof(nullptr, "West", left), roof(nullptr, "Ost", rightOf(0.02))}),
         "„Ost“ und „West“ überlappen. Doppelte Flächen entfernen oder die gemeinsamen Dachkanten korrigieren."},
        {"references first", planner({roof("r1", "A", left), roof("r1", "B", rightOf(0.02))}),
         "Dachflächenkennungen müssen eindeutig sein."},
    };
    for (const auto& c : cases) EXPECT_EQ(messageOf([&] { checkRoofsDoNotOverlap(c.planner); }), c.message) << c.name;
}
