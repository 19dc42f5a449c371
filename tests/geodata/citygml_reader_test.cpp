/*
 * Checks the way from CityGML text to buildings with fitted roof faces, first in its parts (UTM
 * conversion, coordinate system names, dormer names, plane fit) and then through the whole reader.
 * Most reader tests go through parse, which passes no position and so stands for an imported file;
 * calls with a position stand for a download around a site. A surface that fails becomes a warning
 * as long as another one in the building succeeds, and an exception once none is left. sentenceOf
 * turns such an exception into its text, with "" meaning that nothing was thrown.
 */
#include "geodata/citygml_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "geodata/citygml_fixtures.hpp"
#include "geodata/citygml_prefilter.hpp"
#include "geodata/roof_plane_fit.hpp"
#include "layout/map_projection.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using test::LocalVertex;

const std::string kLabel = "CityGML · test.gml";

// Without a position nothing is filtered by distance, an empty result is an error, and XML errors
// name their line.
Json parse(const std::string& text) { return parseCityGmlBuildings(text, std::nullopt, kLabel); }

// Returns a reference into the argument. Callers often pass the temporary from parse, so they must
// copy the result into a Json value or use it up within the same expression; a reference kept
// longer would dangle. EXPECT_EQ only records a wrong count, so at(0) still runs afterwards.
const Json& onlyBuilding(const Json& buildings) {
    EXPECT_EQ(buildings.size(), 1u);
    return buildings.at(0);
}

// Compares whole texts, so a warning that merely contains the wanted text does not count.
bool hasWarning(const Json& building, const std::string& text) {
    for (const Json& w : building["warnings"]) {
        if (w == text) return true;
    }
    return false;
}

TEST(UtmToLatLng, InvertsTheForwardProjection) {
    for (const auto& [lat, lng, zone] : {std::tuple{48.7758, 9.1829, 32}, std::tuple{51.5, 7.4, 32},
                                        std::tuple{52.52, 13.40, 33}}) {
        // The zone is passed both ways because an easting alone does not tell its zone. The
        // tolerance of 1e-7 degrees is about 1 cm of latitude.
        const auto [e, n] = latLngToUtm(lat, lng, zone);
        const auto back = utmToLatLng(e, n, zone);
        EXPECT_NEAR(back[0], lat, 1e-7);
        EXPECT_NEAR(back[1], lng, 1e-7);
        // A zone-prefixed easting reads the same.
        const auto prefixed = utmToLatLng(e + zone * 1000000.0, n, zone);
        EXPECT_NEAR(prefixed[1], lng, 1e-7);
    }
    EXPECT_EQ(sentenceOf([] { utmToLatLng(500000, 5400000, 31); }), kUtmInvalid);
    // NaN needs its own refusal: every ordering comparison with it is false, so a check for "below
    // the minimum or above the maximum" would let it through.
    EXPECT_EQ(sentenceOf([] { utmToLatLng(NAN, 5400000, 32); }), kUtmInvalid);
}

TEST(CrsNames, SupportedSystemsAndRefusals) {
    const std::array<double, 3> utm{489900.0, 5400500.0, 300.0};
    const auto expected = utmToLatLng(489900.0, 5400500.0, 32);
    for (const char* name : {"EPSG:25832", "urn:ogc:def:crs:EPSG::25832", "urn:adv:crs:ETRS89_UTM32*DE_DHHN2016_NH",
                             "EPSG:32632"}) {
        EXPECT_NEAR(toLatLngByCrs(utm, name)[0], expected[0], 1e-12) << name;
    }
    // Here the zone comes from the name alone. The longitude is compared because the zone sets the
    // central meridian: 9° E for zone 32, 15° E for zone 33.
    EXPECT_NEAR(toLatLngByCrs({400000.0, 5800000.0, 0}, "EPSG:25833")[1], utmToLatLng(400000, 5800000, 33)[1], 1e-12);
    // The two geographic systems differ in axis order. CRS84 gives longitude first, so {9.1, 48.7}
    // must come out with 48.7 in front; EPSG:4326 gives latitude first, so {48.7, 9.1} keeps its
    // order.
    EXPECT_DOUBLE_EQ(toLatLngByCrs({9.1, 48.7, 0}, "urn:ogc:def:crs:OGC:1.3:CRS84")[0], 48.7);
    EXPECT_DOUBLE_EQ(toLatLngByCrs({48.7, 9.1, 0}, "EPSG:4326")[1], 9.1);
    // "EPSG:258321" begins with the supported "EPSG:25832", so a search for that text inside the
    // name would wrongly accept it. The empty name shows that a missing system is refused rather
    // than assumed to be UTM 32.
    for (const char* name : {"EPSG:31467", "EPSG:258321", "", "etrs89_utm32"}) {
        EXPECT_EQ(sentenceOf([&] { toLatLngByCrs(utm, name); }), kCrsUnsupported) << name;
    }
    // A geographic position outside the site window fails its range check.
    EXPECT_NE(sentenceOf([] { toLatLngByCrs({0.0, 0.0, 0}, "EPSG:4326"); }), "");
}

TEST(DormerNames, WholeWordsInAnyCase) {
    struct Case {
        const char* text;
        bool dormer;
    };
    // "Giebelgaube" ends in "gaube" just as "Schleppgaube" does and is still no match, so a test
    // of the ending would not do. "Gauben" fails because the word goes on after "Gaube", while the
    // hyphen in "Dachgaube-Nord" ends the word.
    for (const Case c : {Case{"Schleppgaube 1", true}, Case{"GAUBE", true}, Case{"roof dormer", true},
                         Case{"Dachgaube-Nord", true}, Case{"Giebelgaube", false}, Case{"Gauben", false},
                         Case{"Hauptdach", false}, Case{"", false}}) {
        EXPECT_EQ(isDormerName(c.text), c.dormer) << c.text;
    }
}

TEST(RoofPlaneFit, PitchedFlatAndRefusedFaces) {
    // [lat, lng] points from metres east and north of 48.75° N, 9° E with
    // the fit's own radii, so the face lies exactly as built.
    const double lat0 = 48.75;
    const double lng0 = 9.0;
    const double e2 = 0.0066943800229;
    const double s0 = std::sin(lat0 * M_PI / 180.0);
    // n0 is the east-west radius of curvature at this latitude and m0 the north-south one;
    // 6335439.327 is 6378137 * (1 - e2). With one common radius for both, the built face would be
    // slightly stretched and its tilt would miss 45°.
    const double n0 = 6378137.0 / std::sqrt(1 - e2 * s0 * s0);
    const double m0 = 6335439.327083881 / std::pow(1 - e2 * s0 * s0, 1.5);
    const auto at = [&](double x, double y) {
        // Divides metres by the length of one degree. A degree of latitude is about 111,205 m
        // here, so 4 m north adds about 0.000036°. A degree of longitude is shorter by the cosine
        // of the latitude.
        return Json::array({lat0 + y / (m0 * M_PI / 180.0), lng0 + x / (n0 * std::cos(lat0 * M_PI / 180.0) * M_PI / 180.0)});
    };
    // 10 m east by 4 m north, given as an open ring of four corners. The heights passed beside it
    // belong to the corners by index.
    const Json rectangle = Json::array({at(0, 0), at(10, 0), at(10, 4), at(0, 4)});

    // A face rising 4 m over 4 m towards the north faces south at 45°.
    const Json face = fitRoofPlane(rectangle, {306, 306, 310, 310});
    // Compared without a tolerance, so a fit that returned 44.9999999 would fail here.
    EXPECT_EQ(face["tilt"], Json(45.0));
    EXPECT_EQ(face["azimuth"], Json(0.0));
    EXPECT_EQ(face["mounting"], "pitched");
    EXPECT_EQ(face["tiltSource"], "lod2");
    EXPECT_EQ(face["azimuthSource"], "lod2");
    EXPECT_EQ(face["tiltConfirmed"], false);
    EXPECT_EQ(face["azimuthConfirmed"], false);
    EXPECT_EQ(face["roofTilt"], Json(45.0));
    // The elevation is that of the low edge, 306, and not the mean of 308.
    EXPECT_EQ(face["elevationM"], Json(306.0));
    EXPECT_EQ(face["polygon"].size(), 4u);
    // Azimuth counts from south: the face now rises towards the south and looks north, which is
    // 180. The next ring rises from 306 at x = 0 to 310 at x = 4, so it looks west, which is 90.
    // East is -90, as in the hip roof below.
    EXPECT_EQ(fitRoofPlane(rectangle, {310, 310, 306, 306})["azimuth"], Json(180.0));
    EXPECT_EQ(fitRoofPlane(Json::array({at(0, 0), at(4, 0), at(4, 10), at(0, 10)}), {306, 310, 310, 306})["azimuth"],
              Json(90.0));

    // 0.6° becomes a flat face on a 12° mounting.
    const double rise = 4.0 * std::tan(0.6 * M_PI / 180.0);
    const Json flatFace = fitRoofPlane(rectangle, {306, 306, 306 + rise, 306 + rise});
    EXPECT_EQ(flatFace["mounting"], "flat");
    EXPECT_EQ(flatFace["tilt"], Json(12));
    EXPECT_EQ(flatFace["azimuth"], Json(0));
    EXPECT_EQ(flatFace["tiltSource"], "mounting");
    EXPECT_EQ(flatFace["azimuthSource"], "mounting");
    // roofTilt keeps the measured slope of the roof, while tilt and azimuth describe the mounting
    // on it. On a pitched face both tilts are the same.
    EXPECT_EQ(flatFace["roofTilt"], Json(0.6));
    // Four corners with only two heights cannot be paired, and the fit refuses them instead of
    // reading past the shorter list.
    EXPECT_EQ(sentenceOf([&] { fitRoofPlane(rectangle, {306, 306}); }), kPlaneTooFewPoints);

    struct Case {
        const char* name;
        std::vector<LocalVertex> ring;
        std::string message;  // "" when the face is kept
    };
    // The wall has y = 0 at all four corners, so seen from above it has no area. In the bent ring
    // the first three corners put the fourth at 310 m, but it lies at 311 m. The last ring has
    // constant y and z, so endlessly many planes pass through it.
    const std::vector<Case> cases = {
        {"wall", {{0, 0, 300}, {10, 0, 300}, {10, 0, 306}, {0, 0, 306}}, kPlaneVertical},
        {"a bent ring", {{0, 0, 306}, {10, 0, 306}, {10, 4, 310}, {0, 4, 311}}, kPlaneNotFlat},
        {"points on a line", {{0, 0, 306}, {5, 0, 306}, {10, 0, 306}}, kPlaneDegenerate},
    };
    for (const Case& c : cases) {
        const std::string doc = test::oneRoofDocument(c.ring);
        if (c.message.empty()) {
            EXPECT_EQ(parse(doc).size(), 1u) << c.name;
        } else {
            // The refused face is the only one in the document, so its reason is appended to the
            // collective message and thrown.
            EXPECT_EQ(sentenceOf([&] { parse(doc); }), kRoofFacesFailed + c.message) << c.name;
        }
    }
}

TEST(RoofPlaneFit, PlanarityWithinFifteenCentimetres) {
    // A flat ring whose fourth point, between close neighbours, is raised:
    // it then lies 0.95 times the raise off the fitted plane.
    const auto ring = [](double dz) {
        return std::vector<LocalVertex>{{10, 0, 306}, {10, 4, 306}, {5.5, 4, 306}, {5, 4, 306 + dz},
                                        {4.5, 4, 306}, {0, 4, 306}, {0, 0, 306}};
    };
    // A raise of 0.2 m leaves the point 0.19 m off the fitted plane, beyond the 0.15 m limit. The
    // raise of 0.1 m below leaves 0.095 m and passes.
    EXPECT_EQ(sentenceOf([&] { parse(test::oneRoofDocument(ring(0.2))); }),
              kRoofFacesFailed + std::string(kPlaneNotFlat));
    EXPECT_EQ(parse(test::oneRoofDocument(ring(0.1))).size(), 1u);
}

TEST(CityGmlFixtures, GableHipFlatAndDormerRoofs) {
    const Json gable = onlyBuilding(parse(test::cityGmlFixture("gable_roof")));
    EXPECT_EQ(gable["id"], "DEBW_GABLE");
    ASSERT_EQ(gable["roofs"].size(), 2u);
    // The fixtures are drawn on the UTM grid, which turns by the meridian
    // convergence (about 0.1° here) against true north.
    EXPECT_NEAR(gable["roofs"][0]["azimuth"].get<double>(), 0.0, 0.2);
    // North is both 180 and -180, and the small turn of the grid can tip the result to either
    // side, so the sign is dropped before comparing.
    EXPECT_NEAR(std::abs(gable["roofs"][1]["azimuth"].get<double>()), 180.0, 0.2);
    EXPECT_EQ(gable["roofs"][1]["tilt"], Json(45.0));
    EXPECT_EQ(gable["referenceElevationM"], Json(300.0));
    // Base heights count from referenceElevationM: 6.0 above 300.0 puts the base of this roof at
    // 306.0 m.
    EXPECT_EQ(gable["roofs"][0]["baseHeightM"], Json(6.0));
    EXPECT_EQ(gable["roofs"][0]["name"], "3D-Dachfläche 1");
    EXPECT_EQ(gable["source"], kLabel);
    EXPECT_EQ(gable["tags"], Json::object());
    EXPECT_EQ(gable["polygon"].size(), 4u);
    const std::string id = gable["roofs"][0]["id"];
    // The prefix "3d-" and 24 more characters. The ids must differ between the faces of one
    // building, because obstacles and dormers refer to their roof by id.
    EXPECT_EQ(id.size(), 27u);
    EXPECT_EQ(id.substr(0, 3), "3d-");
    EXPECT_NE(gable["roofs"][1]["id"], gable["roofs"][0]["id"]);
    EXPECT_TRUE(hasWarning(gable, kNoMarkedDormers));
    EXPECT_FALSE(hasWarning(gable, kGroundHeightMissing));

    // The east face of the hip roof comes by reference from the solid.
    const Json hip = onlyBuilding(parse(test::cityGmlFixture("hip_roof")));
    ASSERT_EQ(hip["roofs"].size(), 4u);
    // The order is that of the faces in the result: south, north, west, east. Only the north face
    // at index 1 needs its sign dropped.
    const std::vector<double> expected = {0.0, 180.0, 90.0, -90.0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double azimuth = hip["roofs"][i]["azimuth"].get<double>();
        EXPECT_NEAR(i == 1 ? std::abs(azimuth) : azimuth, expected[i], 0.2) << i;
    }

    const Json flat = onlyBuilding(parse(test::cityGmlFixture("flat_roof")));
    ASSERT_EQ(flat["roofs"].size(), 1u);
    EXPECT_EQ(flat["roofs"][0]["mounting"], "flat");
    ASSERT_EQ(flat["obstacles"].size(), 1u);
    // An obstacle names its roof twice, by index into the roofs list and by id, and both must
    // point to the same face.
    EXPECT_EQ(flat["obstacles"][0]["roofModelIndex"], 0);
    EXPECT_EQ(flat["obstacles"][0]["roofId"], flat["roofs"][0]["id"]);
    EXPECT_EQ(flat["obstacles"][0]["heightM"], Json(0.0));
    EXPECT_TRUE(hasWarning(flat, kGroundHeightMissing));
    // With no ground height the reference falls back to the roof's own level of 309, which is why
    // the base height below is 0 and the building carries a warning.
    EXPECT_EQ(flat["referenceElevationM"], Json(309.0));
    EXPECT_EQ(flat["roofs"][0]["baseHeightM"], Json(0.0));

    const Json dormer = onlyBuilding(parse(test::cityGmlFixture("dormer_roof")));
    ASSERT_EQ(dormer["roofs"].size(), 3u);
    const Json& shed = dormer["roofs"][2];
    // The number is the place in the roofs list, index 2 plus 1. Main faces and dormers share one
    // count, and only the word in front changes.
    EXPECT_EQ(shed["name"], "3D-Gaube 3");
    EXPECT_EQ(shed["dormerKind"], "model");
    EXPECT_EQ(shed["heightConfirmed"], false);
    EXPECT_EQ(shed["parentRoofId"], dormer["roofs"][0]["id"]);
    EXPECT_EQ(shed["parentClearanceM"], Json(0.3));
    // The warning is for buildings where no surface is marked as a dormer, as in the gable roof
    // above.
    EXPECT_FALSE(hasWarning(dormer, kNoMarkedDormers));
}

TEST(CityGmlReader, ADormerOverTwoMainRoofsStaysSeparate) {
    std::string doc = test::cityGmlFixture("dormer_roof");
    const std::size_t start = doc.find("<bldg:boundedBy><bldg:RoofSurface gml:id=\"dormer-south\"");
    // "</bldg:boundedBy>" has 17 characters, so end lies just behind the closing tag and twin is a
    // complete element.
    const std::size_t end = doc.find("</bldg:boundedBy>", start) + 17;
    std::string twin = doc.substr(start, end - start);
    // The copy gets ids of its own, since a gml:id must be unique in a document. Both names have
    // 12 characters, so nothing shifts, and the new one does not contain the old one, so the
    // search moves on to the end.
    for (std::size_t at = twin.find("dormer-south"); at != std::string::npos; at = twin.find("dormer-south", at + 1)) {
        twin.replace(at, 12, "dormer-twins");
    }
    doc.insert(end, twin);
    const Json building = onlyBuilding(parse(doc));
    ASSERT_EQ(building["roofs"].size(), 4u);
    const Json& dormer = building["roofs"][3];
    EXPECT_EQ(dormer["dormerKind"], "model");
    // The key is absent rather than null, so readers of the result must test for it before using
    // it.
    EXPECT_FALSE(dormer.contains("parentRoofId"));
    EXPECT_TRUE(hasWarning(building, "3D-Gaube 4: Hauptdach nicht eindeutig zugeordnet; als separate Fläche übernommen. "
                                     "Überlappungen im Dachplaner prüfen."));
}

TEST(CityGmlReader, SurfaceFailuresBecomeWarnings) {
    const std::string good = "<gml:surfaceMember>" +
                             test::polygonXml("G", test::posListText({{0, 0, 306}, {10, 0, 306}, {10, 4, 310}, {0, 4, 310}})) +
                             "</gml:surfaceMember>";
    const std::string wall = "<gml:surfaceMember>" +
                             test::polygonXml("W", test::posListText({{0, 0, 300}, {10, 0, 300}, {10, 0, 306}, {0, 0, 306}})) +
                             "</gml:surfaceMember>";
    struct Case {
        const char* name;
        std::string surface;
        std::string warning;
    };
    // Each surface breaks one rule and meets the ones checked beside it. "D2" has nine values,
    // enough for three 3D points, so its srsDimension alone rules it out. The reference "G" names
    // a polygon that does exist in the document but lacks the #. "PX" has nine entries, so the
    // count is right and the unreadable x decides. "P2" has two complete points, too few for a
    // ring.
    const std::vector<Case> cases = {
        {"srsDimension 2",
         "<gml:surfaceMember>" + test::polygonXml("D2", "0 0 0 1 1 1 2 2 2", "srsDimension=\"2\"") + "</gml:surfaceMember>",
         kRoofNot3d},
        {"unknown reference", "<gml:surfaceMember xlink:href=\"#nowhere\"/>", kRoofUnresolvedReference},
        {"reference without #", "<gml:surfaceMember xlink:href=\"G\"/>", kRoofUnresolvedReference},
        {"no polygon", "<gml:surfaceMember/>", kRoofNoGeometry},
        {"posList of 8 values", "<gml:surfaceMember>" + test::polygonXml("P8", "1 2 3 4 5 6 7 8") + "</gml:surfaceMember>",
         kPosListIncomplete},
        {"unreadable value", "<gml:surfaceMember>" + test::polygonXml("PX", "1 2 3 4 5 6 7 8 x") + "</gml:surfaceMember>",
         "3D-Koordinaten enthalten einen ungültigen Zahlenwert."},
        {"pos with two values",
         "<gml:surfaceMember><gml:Polygon><gml:exterior><gml:LinearRing><gml:pos>1 2</gml:pos></gml:LinearRing>"
         "</gml:exterior></gml:Polygon></gml:surfaceMember>",
         kPosNeedsThree},
        {"two points", "<gml:surfaceMember>" + test::polygonXml("P2", "489900 5400500 1 489901 5400500 1") +
                           "</gml:surfaceMember>",
         kRoofBadCoordinates},
    };
    // The good surface keeps the building alive, so the failures next to it turn into warnings
    // instead of an exception.
    for (const Case& c : cases) {
        const std::string doc = test::cityModelXml(test::buildingXml(
            "B", test::roofSurfaceXml(good) + test::roofSurfaceXml(c.surface) + test::roofSurfaceXml(wall) +
                     test::roofSurfaceXml(wall)));
        const Json building = onlyBuilding(parse(doc));
        EXPECT_EQ(building["roofs"].size(), 1u) << c.name;
        // The whole list is compared, which fixes its order: surface failures as they occur in the
        // document, then the notes on the building. The two walls fail for the same reason, and
        // that text appears once.
        const std::vector<std::string> expected = {c.warning, kPlaneVertical, kNoMarkedDormers, kGroundHeightMissing};
        EXPECT_EQ(building["warnings"].get<std::vector<std::string>>(), expected) << c.name;
    }
}

TEST(CityGmlReader, ReferencedAndInlinePolygonsCountOnce) {
    const std::string polygon =
        test::polygonXml("P1", test::posListText({{0, 0, 306}, {10, 0, 306}, {10, 4, 310}, {0, 4, 310}}));
    // The second member points back to the polygon that the first one holds inline. Counted twice,
    // it would put two identical faces on top of each other.
    const std::string doc = test::cityModelXml(test::buildingXml(
        "B", test::roofSurfaceXml("<gml:surfaceMember>" + polygon + "</gml:surfaceMember>"
                                  "<gml:surfaceMember xlink:href=\"#P1\"/>")));
    EXPECT_EQ(onlyBuilding(parse(doc))["roofs"].size(), 1u);
}

TEST(CityGmlReader, WholeDocumentFailures) {
    EXPECT_EQ(sentenceOf([] { parse("<!DOCTYPE x [<!ENTITY a \"b\">]><x/>"); }), kCityGmlDoctype);
    EXPECT_EQ(sentenceOf([] { parse(test::cityModelXml("")); }), kCityGmlNoBuildings);
    // The same document without buildings is no failure when a position is given: a download may
    // simply find nothing there, and the result is an empty list.
    EXPECT_EQ(parseCityGmlBuildings(test::cityModelXml(""), std::array<double, 2>{48.756, 8.862}, kLabel), Json::array());
    EXPECT_NE(sentenceOf([] { parse("<core:CityModel><unclosed>"); }), "");
    std::string tiny = "<a>";
    // With the enclosing <a> there is one start tag more than kCityGmlMaxTags.
    for (std::size_t i = 0; i < kCityGmlMaxTags; ++i) tiny += "<b/>";
    EXPECT_EQ(sentenceOf([&] { parse(tiny + "</a>"); }), kCityGmlTooManyElements);
    // Every surface failing names the first three distinct messages.
    const std::string bad = test::roofSurfaceXml("<gml:surfaceMember xlink:href=\"#x\"/>") +
                            test::roofSurfaceXml("<gml:surfaceMember/>") +
                            test::roofSurfaceXml("<gml:surfaceMember/>") +
                            test::roofSurfaceXml("<gml:surfaceMember>" + test::polygonXml("P", "1 2 3 4") +
                                                 "</gml:surfaceMember>") +
                            test::roofSurfaceXml("<gml:surfaceMember>" + test::polygonXml("Q", "1 2") +
                                                 "</gml:surfaceMember>");
    EXPECT_EQ(sentenceOf([&] { parse(test::cityModelXml(test::buildingXml("B", bad))); }),
              kRoofFacesFailed + std::string(kRoofUnresolvedReference) + " " + kRoofNoGeometry + " " +
                  kPosListIncomplete);
    // A Gauss-Krüger document is refused surface by surface.
    const std::string gk = test::cityModelXml(
        test::buildingXml("B", test::roofSurfaceXml("<gml:surfaceMember>" +
                                                    test::polygonXml("P", test::posListText({{0, 0, 1}, {1, 0, 1}, {1, 1, 2}})) +
                                                    "</gml:surfaceMember>")),
        "EPSG:31467");
    // The coordinates themselves are those of the UTM fixtures, so it is the name of the system
    // alone that leads to the refusal.
    EXPECT_EQ(sentenceOf([&] { parse(gk); }), kRoofFacesFailed + std::string(kCrsUnsupported));
}

// The parser's own (English) descriptions never reach the user; an imported
// file names the line, a cut-down download does not.
TEST(CityGmlReader, BrokenXmlInGermanWithTheLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* sentence;
    };
    const Case cases[] = {
        {"stray <", "<core:CityModel>\n<a>\n<</a>\n</core:CityModel>",
         "CityGML-Datei ist kein gültiges XML: Zeichen nach „<“ beginnt kein Element (Zeile 3)."},
        {"unquoted attribute", "<core:CityModel>\n<b x=1/>\n</core:CityModel>",
         "CityGML-Datei ist kein gültiges XML: fehlerhaftes Attribut (Zeile 2)."},
        {"crossed tags", "<core:CityModel>\n<a>\n\n</b>\n</core:CityModel>",
         "CityGML-Datei ist kein gültiges XML: End-Tag passt nicht zum offenen Element oder fehlt (Zeile 4)."},
        {"unclosed", "<core:CityModel><unclosed>",
         "CityGML-Datei ist kein gültiges XML: End-Tag passt nicht zum offenen Element oder fehlt (Zeile 1)."},
        {"open comment", "<core:CityModel>\n<!-- offen",
         "CityGML-Datei ist kein gültiges XML: fehlerhafter Kommentar (Zeile 2)."},
    };
    for (const Case& c : cases) EXPECT_EQ(sentenceOf([&] { parse(c.text); }), c.sentence) << c.name;
    // The same unquoted attribute as above, but with a position. A line counted in a shortened
    // text would not match the downloaded file, so the sentence ends without one.
    EXPECT_EQ(sentenceOf([] { parseCityGmlBuildings("<core:CityModel>\n<b x=1/>", std::array<double, 2>{48.756, 8.862},
                                                    kLabel); }),
              "CityGML-Datei ist kein gültiges XML: fehlerhaftes Attribut.");
}

TEST(CityGmlReader, NoRoofTypeAndZonePrefixedEastings) {
    std::string gable = test::cityGmlFixture("gable_roof");
    // The replacement works on a copy, because replace changes its string. A building without a
    // recognised roof surface is left out and gives an empty list; it is not treated as a building
    // whose surfaces all failed.
    const std::string marked = std::string(gable).replace(gable.find("3100"), 4, "9999");
    EXPECT_EQ(sentenceOf([&] { parse(marked); }), "");
    EXPECT_EQ(parse(marked), Json::array());
    const std::string prefixed = test::oneRoofDocument({{0, 0, 306}, {10, 0, 306}, {10, 4, 310}, {0, 4, 310}});
    const Json plain = onlyBuilding(parse(prefixed));
    std::string withZone = prefixed;
    // The insertion turns 489900 into 32489900 and moves "489" on by two places. Continuing at + 4
    // lands behind its start; continuing at + 1 would find the same number again without end.
    for (std::size_t at = withZone.find("489"); at != std::string::npos; at = withZone.find("489", at + 4)) {
        withZone.insert(at, "32");
    }
    EXPECT_EQ(onlyBuilding(parse(withZone))["roofs"][0]["polygon"], plain["roofs"][0]["polygon"]);
}

TEST(CityGmlPrefilter, KeepsTheBuildingsNearThePosition) {
    const auto building = [](const std::string& id, double east) {
        return test::buildingXml(id, test::roofSurfaceXml("<gml:surfaceMember>" +
                                                          test::polygonXml(id + "P", test::posListText(
                                                                                        {{0, 0, 306}, {10, 0, 306}, {10, 4, 310}, {0, 4, 310}},
                                                                                        east)) +
                                                          "</gml:surfaceMember>"));
    };
    // The distances lie on both sides of two limits. "far" at 400 m is cut from the text, "edge"
    // at 295 m stays in the text but not in the final result, and "near" begins at the position
    // itself.
    const std::string doc = test::cityModelXml(building("near", 489900) + building("far", 489900 + 400) +
                                               building("edge", 489900 + 295) + "<other>dropped</other>");
    const auto position = utmToLatLng(489900, 5400500, 32);
    const std::string filtered = prefilterCityGmlAround(doc, position);
    EXPECT_NE(filtered.find("\"near\""), std::string::npos);
    EXPECT_NE(filtered.find("\"edge\""), std::string::npos);
    EXPECT_EQ(filtered.find("\"far\""), std::string::npos);
    EXPECT_EQ(filtered.find("dropped"), std::string::npos);
    // "</core:CityModel>" has 17 characters. The shortened text must still end with the root's
    // closing tag, or the XML parser would refuse it.
    EXPECT_EQ(filtered.substr(filtered.size() - 17), "</core:CityModel>");
    // Without an Envelope the text stays as it is.
    const std::string bare = "<CityModel><Building></Building></CityModel>";
    EXPECT_EQ(prefilterCityGmlAround(bare, position), bare);
    // Read through the download path, the far building is gone.
    // The 250 m polygon filter then drops the edge building's faces too.
    const Json buildings = parseCityGmlBuildings(doc, position, kLabel);
    ASSERT_EQ(buildings.size(), 1u);
    EXPECT_EQ(buildings[0]["id"], "near");
}

}  // namespace
}  // namespace vantero
