// Site boundary files: the GeoJSON and KML the export writes, reading them
// back, the shapes GIS tools write, and hostile files refused whole.
#include <gtest/gtest.h>

#include <string>

#include "document/json.hpp"
#include "geodata/kml_boundaries.hpp"
#include "geodata/reference_irradiation.hpp"
#include "geodata/site_boundary_export.hpp"
#include "geodata/site_boundary_import.hpp"
#include "layout/geo_fixture.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/geometry_kit.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The groundSite entries stand in for areas that have no source of their own, and projectNo ends
// up in the export's file name. The planner may be null for projects without a layout.
Json groundProject(const Json& planner) {
    Json project = parseJson(R"({"system":{"installationType":"ground"},"meta":{"projectNo":"P-7"},
        "groundSite":{"source":"Flurkarte 2025","sourceKind":"cadastral","sourceDate":"2025-03-01"}})");
    project["planner"] = planner;
    return project;
}

// The role decides how the obstacle is exported: "access" for a road, "exclusion" for other ground
// to keep free. Both heights are zero because these are surfaces, not bodies.
Json exclusion(const std::string& name, const std::string& role, Json polygon) {
    Json e = Json::object();
    e["name"] = name;
    e["polygon"] = std::move(polygon);
    e["groundRole"] = role;
    e["heightM"] = 0.0;
    e["baseHeightM"] = 0.0;
    return e;
}

// Two areas (the second drawn clockwise) and an access road.
Json sitePlanner() {
    Json planner = test::basePlanner();
    Json first = newGroundAreaFromPolygon(test::rectangle(0, 0, 60, 40), "Acker Nord");
    // This area brings its own source, date and kind, which must win over the project's groundSite
    // entries.
    first["dataSource"] = "Vermessung Büro Kurz";
    first["sourceDate"] = "2026-02-03";
    first["sourceKind"] = "survey";
    // The corners go north first, then east, which is clockwise. With no source fields of its own,
    // this area also exercises the fallback to groundSite.
    Json second = newGroundAreaFromPolygon(test::geoPolygon({{100, 0}, {100, 30}, {150, 30}, {150, 0}}), "Acker Süd");
    planner["roofs"] = Json::array({first, second});
    planner["obstacles"] = Json::array({exclusion("Zufahrt Ost", "access", test::rectangle(70, 0, 80, 40))});
    return planner;
}

// Keeps the sign, unlike a plain area: positive means counter-clockwise, negative clockwise. The
// export tests rely on it to check ring direction.
double localArea(const Json& polygon) { return signedPolygonArea(toLocalPolygon(polygon)); }

// A closed counter-clockwise square ring of [lon, lat] around a corner.
Json squareRing(double lon, double lat, double size = 0.0005) {
    // Five positions for four corners, as a GeoJSON ring repeats its first position at the end. At
    // 51° north the default 0.0005 degrees is about 56 m north-south and 35 m east-west.
    return Json::array({Json::array({lon, lat}), Json::array({lon + size, lat}), Json::array({lon + size, lat + size}),
                        Json::array({lon, lat + size}), Json::array({lon, lat})});
}

// The first ring is the outer boundary, further rings are holes. The properties are given as JSON
// text and must parse.
std::string polygonFeature(const Json& rings, const std::string& properties = "{}") {
    Json feature = parseJson(R"({"type":"Feature","geometry":{"type":"Polygon"}})");
    feature["properties"] = parseJson(properties);
    feature["geometry"]["coordinates"] = rings;
    return writeJson(feature);
}

// Joins finished feature texts, with a comma before each one but the first. An empty list still
// gives a valid collection.
std::string collection(const std::vector<std::string>& features) {
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (std::size_t i = 0; i < features.size(); ++i) text += (i ? "," : "") + features[i];
    return text + "]}";
}

TEST(SiteBoundaryExport, GeoJsonReadsBackIntoAnEmptyGroundProject) {
    const Json project = groundProject(sitePlanner());
    // The last argument picks the format: false writes GeoJSON, true KML.
    const SiteBoundaryFile file = siteBoundaryExportFile(project, project["planner"], false);
    EXPECT_EQ(file.fileName, "Grundstuecksgrenzen-P-7.geojson");
    EXPECT_EQ(file.mediaType, "application/geo+json");
    // Pins the two-space indentation and the key order, with type written first. A reader would
    // accept other layouts, so the read-back below could not notice a change here.
    const std::string head =
        "{\n  \"type\": \"FeatureCollection\",\n  \"features\": [\n    {\n      \"type\": \"Feature\"";
    EXPECT_EQ(file.bytes.substr(0, head.size()), head);
    // The text ends at the closing brace, without a trailing newline.
    EXPECT_NE(file.bytes.back(), '\n');

    const Json geo = siteBoundariesToGeoJson(project);
    const Json& second = geo["features"][1];
    // The second area was drawn without a source, so the three source fields come from groundSite.
    // Comparing the written text also fixes the order of the properties.
    EXPECT_EQ(writeJson(second["properties"]),
              R"({"name":"Acker Süd","role":"boundary","sourceKind":"cadastral","source":"Flurkarte 2025","sourceDate":"2025-03-01"})");
    const Json& ring = second["geometry"]["coordinates"][0];
    // Four corners plus the repeated first one.
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring.front(), ring.back());
    // Written counter-clockwise although drawn clockwise, as [lon, lat].
    Json latLng = Json::array();
    // Drops the closing position and swaps the axes back to [lat, lon], the order in which the
    // planner's polygons are stored and projected.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) latLng.push_back(Json::array({ring[i][1], ring[i][0]}));
    EXPECT_GT(localArea(latLng), 0.0);
    // The export turns the ring in its output; the project's own polygon stays clockwise.
    EXPECT_LT(localArea(project["planner"]["roofs"][1]["polygon"]), 0.0);

    // Reading back goes through the same entry point as a foreign file, so the export has to meet
    // the import's rules as well.
    const Json read = readGeodataFile(file.bytes, "Grundstuecksgrenzen.geojson");
    ASSERT_EQ(read["roofs"].size(), 2u);
    ASSERT_EQ(read["obstacles"].size(), 1u);
    // No position carries a third number, so there is no height to warn about.
    EXPECT_EQ(read["hasAltitude"], Json(false));
    const Json& north = read["roofs"][0];
    EXPECT_EQ(north["name"], Json("Acker Nord"));
    EXPECT_EQ(north["dataSource"], Json("Vermessung Büro Kurz"));
    EXPECT_EQ(north["sourceDate"], Json("2026-02-03"));
    EXPECT_EQ(north["sourceKind"], Json("survey"));
    EXPECT_EQ(north["mounting"], Json("ground"));
    // An imported area gets the same default table as a newly drawn one. The shape and name used
    // for the comparison differ in nothing but the name.
    EXPECT_EQ(north["table"], newGroundAreaFromPolygon(test::rectangle(0, 0, 60, 40), "x")["table"]);
    // The closing position is not kept; the points are the drawn ones.
    ASSERT_EQ(north["polygon"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Index 0 is the latitude. The first area was drawn counter-clockwise, so the export did
        // not reverse it and the points can be compared one by one.
        EXPECT_NEAR(readNumber(north["polygon"][i][0]), readNumber(project["planner"]["roofs"][0]["polygon"][i][0]), 1e-12);
    }
    // The value filled in from groundSite at export is now stored on the area itself.
    EXPECT_EQ(read["roofs"][1]["sourceKind"], Json("cadastral"));
    // The area drawn clockwise returns counter-clockwise: its outline is unchanged, the order of
    // its corners is not.
    EXPECT_GT(localArea(read["roofs"][1]["polygon"]), 0.0);
    const Json& road = read["obstacles"][0];
    EXPECT_EQ(road["name"], Json("Zufahrt Ost"));
    EXPECT_EQ(road["groundRole"], Json("access"));
    EXPECT_EQ(road["heightM"], Json(0.0));
}

TEST(SiteBoundaryExport, DrawnAreasWithoutSourcesReadBack) {
    Json planner = sitePlanner();
    Json project = groundProject(planner);
    // With groundSite empty, the second area has no source left at all.
    project["groundSite"] = Json::object();
    const std::string text = writeJsonIndented(siteBoundariesToGeoJson(project));
    // The unknown kind is written as null, not left out, and the import must take it.
    EXPECT_NE(text.find("\"sourceKind\": null"), std::string::npos);
    const Json read = readGeodataFile(text, "grenzen.geojson");
    // Null becomes "unknown", the missing source is replaced by the file's name, and the date
    // becomes an empty string.
    EXPECT_EQ(read["roofs"][1]["sourceKind"], Json("unknown"));
    EXPECT_EQ(read["roofs"][1]["dataSource"], Json("grenzen.geojson"));
    EXPECT_EQ(read["roofs"][1]["sourceDate"], Json(""));
}

TEST(SiteBoundaryExport, KmlLayoutAndReadBackWithAltitude) {
    Json planner = test::basePlanner();
    planner["roofs"].push_back(newGroundAreaFromPolygon(test::rectangle(0, 0, 30, 20), "Wiese & Hang"));
    planner["obstacles"].push_back(exclusion("Graben", "exclusion", test::rectangle(40, 0, 45, 20)));
    Json project = groundProject(planner);
    // Leaves one field without a value, so the head below can show how the export writes it: an
    // empty value element, with the Data entry kept.
    project["groundSite"].erase("sourceDate");
    const SiteBoundaryFile file = siteBoundaryExportFile(project, planner, true);
    EXPECT_EQ(file.mediaType, "application/vnd.google-earth.kml+xml");
    EXPECT_EQ(file.fileName, "Grundstuecksgrenzen-P-7.kml");
    const std::string& kml = file.bytes;
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "  <Document>\n"
        "    <Placemark>\n"
        "      <name>Wiese &amp; Hang</name>\n"
        "      <ExtendedData>\n"
        "        <Data name=\"role\">\n"
        "          <value>boundary</value>\n"
        "        </Data>\n"
        "        <Data name=\"source\">\n"
        "          <value>Flurkarte 2025</value>\n"
        "        </Data>\n"
        "        <Data name=\"sourceDate\">\n"
        "          <value />\n"
        "        </Data>\n";
    EXPECT_EQ(kml.substr(0, head.size()), head);
    // KML puts longitude first. The third part is a written height of 0, and its presence is what
    // turns hasAltitude on when the file is read back.
    EXPECT_NE(kml.find("<coordinates>7.0,51.0,0 "), std::string::npos) << kml;
    // Six characters are the length of the closing tag, so nothing follows it, not even a newline.
    EXPECT_EQ(kml.substr(kml.size() - 6), "</kml>");

    const Json read = readGeodataFile(kml, "grenzen.kml");
    EXPECT_EQ(read["hasAltitude"], Json(true));
    // The ampersand was escaped on writing and has to come back as a single character.
    EXPECT_EQ(read["roofs"][0]["name"], Json("Wiese & Hang"));
    EXPECT_EQ(read["roofs"][0]["sourceDate"], Json(""));
    EXPECT_EQ(read["obstacles"][0]["groundRole"], Json("exclusion"));
    const std::string question = siteBoundaryImportQuestion(read);
    // rfind from position 0 tests for a prefix. The counts come first, followed by a blank line
    // and the notes.
    EXPECT_EQ(question.rfind("1 Grundstücksfläche und 1 Ausschlussfläche/Weg hinzufügen?\n\n", 0), 0u) << question;
    // The height note appears although the written heights are 0: a third coordinate is enough,
    // whatever its value.
    EXPECT_NE(question.find("\nEnthaltene Höhen werden nur für den Grenzimport ignoriert"), std::string::npos);
}

TEST(SiteBoundaryImport, TheQuestionCountsInTheSingularForOne) {
    // The two counts choose their word form independently of each other. One takes the singular;
    // zero takes the plural, as in "0 Ausschlussflächen/Wege".
    const struct Case {
        const char* name;
        std::size_t areas;
        std::size_t exclusions;
        const char* head;
    } cases[] = {
        {"one each", 1, 1, "1 Grundstücksfläche und 1 Ausschlussfläche/Weg hinzufügen?"},
        {"one area, no exclusion", 1, 0, "1 Grundstücksfläche und 0 Ausschlussflächen/Wege hinzufügen?"},
        {"several", 20, 100, "20 Grundstücksflächen und 100 Ausschlussflächen/Wege hinzufügen?"},
        {"no area, one exclusion", 0, 1, "0 Grundstücksflächen und 1 Ausschlussfläche/Weg hinzufügen?"},
    };
    for (const Case& c : cases) {
        Json read = Json::object();
        read["roofs"] = Json::array();
        read["obstacles"] = Json::array();
        // Empty objects will do, since the question needs just the number of entries and the
        // height flag.
        for (std::size_t i = 0; i < c.areas; ++i) read["roofs"].push_back(Json::object());
        for (std::size_t i = 0; i < c.exclusions; ++i) read["obstacles"].push_back(Json::object());
        read["hasAltitude"] = false;
        const std::string question = siteBoundaryImportQuestion(read);
        // The text expected after the blank line ensures that the counted sentence ends there and
        // has no further words attached.
        EXPECT_EQ(question.rfind(std::string(c.head) + "\n\nWGS84", 0), 0u) << c.name << ": " << question;
        EXPECT_EQ(question.find("Enthaltene Höhen"), std::string::npos) << c.name;
    }
}

TEST(SiteBoundaryImport, AnImportedSitePlacesAProjectThatHasNoLocation) {
    const Json referenceData = loadReferenceData(assetsDirectory());
    // Two areas side by side: the project stands in the middle of both.
    const Json read = readGeodataFile(collection({polygonFeature(Json::array({squareRing(7.0, 51.0, 0.002)})),
                                                  polygonFeature(Json::array({squareRing(7.004, 51.0, 0.002)}))}),
                                      "flur.geojson");
    Json unlocated = groundProject(Json());
    // Null latitude and longitude mark the project as not yet located. The zero irradiation and
    // empty source show later whether they were filled in.
    unlocated["location"] = parseJson(R"({"mode":"custom","city":"Feldhausen","lat":null,"lon":null,
        "ghiMonthly":[0,0,0,0,0,0,0,0,0,0,0,0],"source":""})");
    unlocated["roof"] = parseJson(R"({"surfaces":[]})");

    // The function changes its argument, so each scenario works on a copy and the original stays
    // available for comparison.
    Json placed = unlocated;
    locateProjectAtImportedSite(placed, referenceData, read);
    const Json& location = placed["location"];
    EXPECT_NEAR(location["lat"].get<double>(), 51.001, 1e-9);
    EXPECT_NEAR(location["lon"].get<double>(), 7.003, 1e-9);
    // The city was typed in beforehand and survives; position, irradiation and its source are the
    // parts that get set.
    EXPECT_EQ(location["city"], Json("Feldhausen"));
    // The irradiation must belong to the computed centre, so the expected values are looked up at
    // the same point.
    EXPECT_EQ(location["source"], referenceMonthlyIrradiation(referenceData, 51.001, 7.003)["source"]);
    EXPECT_EQ(writeJson(location["ghiMonthly"]),
              writeJson(referenceMonthlyIrradiation(referenceData, 51.001, 7.003)["ghiMonthly"]));
    // The adopted layout is no part of the location.
    EXPECT_EQ(writeJson(placed["roof"]), writeJson(unlocated["roof"]));

    // Nothing changes where the location is known or no site area came in.
    Json located = unlocated;
    // This position differs from the imported site. Were it overwritten, a location chosen earlier
    // would jump to wherever the file lies.
    located["location"]["lat"] = 50.5;
    located["location"]["lon"] = 8.5;
    // Exclusions alone do not locate a project: the obstacle list is kept as read, but the emptied
    // roofs leave no site area to take a centre from.
    Json onlyExclusions = read;
    onlyExclusions["roofs"] = Json::array();
    const struct Case {
        const char* name;
        Json project;
        Json geodata;
    } cases[] = {{"located", located, read}, {"no site area", unlocated, onlyExclusions}};
    for (const Case& c : cases) {
        Json project = c.project;
        locateProjectAtImportedSite(project, referenceData, c.geodata);
        // Comparing the whole written project catches a change in other fields too.
        EXPECT_EQ(writeJson(project), writeJson(c.project)) << c.name;
    }
}

TEST(SiteBoundaryExport, RefusesWithoutGroundAreas) {
    // The areas are valid here, so it is the installation type that leads to the refusal.
    Json rooftop = groundProject(sitePlanner());
    rooftop["system"]["installationType"] = "rooftop";
    EXPECT_EQ(sentenceOf([&] { siteBoundariesToGeoJson(rooftop); }), "Freiflächenprojekt erforderlich.");
    Json empty = groundProject(Json());
    // Removes the key itself, which differs from a planner that is null. The result is the plain
    // "nothing recorded yet" sentence, not a format error.
    empty.erase("planner");
    EXPECT_EQ(sentenceOf([&] { siteBoundariesToKml(empty); }), "Noch keine Flächen erfasst.");
    Json broken = groundProject(sitePlanner());
    // The areas themselves are intact; a version number the export does not accept is enough to
    // refuse the layout.
    broken["planner"]["version"] = 2;
    EXPECT_EQ(sentenceOf([&] { siteBoundariesToGeoJson(broken); }), "Planerformat ungültig.");
}

TEST(SiteBoundaryImport, ShapesThatGisToolsWrite) {
    // A geometry on its own, without Feature or collection around it, counts as one unnamed area.
    const Json bare = readGeodataFile(writeJson(Json{{"type", "Polygon"}, {"coordinates", {squareRing(7.0, 51.0)}}}),
                                      "C:\\Daten\\flur.geojson");
    ASSERT_EQ(bare["roofs"].size(), 1u);
    // An area without a name gets a number. The source falls back to the name passed in, kept with
    // its folders and backslashes.
    EXPECT_EQ(bare["roofs"][0]["name"], Json("Grundstück 1"));
    EXPECT_EQ(bare["roofs"][0]["dataSource"], Json("C:\\Daten\\flur.geojson"));

    Json multi = parseJson(R"({"type":"Feature","properties":{"name":"Acker"},"geometry":{"type":"MultiPolygon"}})");
    // The hole spans 0.0005 to 0.001 degrees from the corner of a square that is 0.002 wide, so it
    // lies fully inside.
    Json withHole = Json::array({squareRing(7.0, 51.0, 0.002), squareRing(7.0005, 51.0005, 0.0005)});
    // The second polygon starts 0.01 degrees further east, well clear of the first, so the overlap
    // rule does not interfere.
    multi["geometry"]["coordinates"] = Json::array({withHole, Json::array({squareRing(7.01, 51.0)})});
    const Json acker = readGeodataFile(writeJson(multi), "acker.json");
    ASSERT_EQ(acker["roofs"].size(), 2u);
    // Parts of a multipolygon become separate areas, numbered after the feature's name.
    EXPECT_EQ(acker["roofs"][0]["name"], Json("Acker · 1"));
    EXPECT_EQ(acker["roofs"][1]["name"], Json("Acker · 2"));
    ASSERT_EQ(acker["obstacles"].size(), 1u);
    // A hole is not kept as an inner ring but becomes an exclusion of its own. Its name carries
    // the area's number and then its own, so it can be traced back.
    EXPECT_EQ(acker["obstacles"][0]["name"], Json("Acker · 1 · Aussparung 1"));
    EXPECT_EQ(acker["obstacles"][0]["groundRole"], Json("exclusion"));
    EXPECT_EQ(acker["obstacles"][0]["dataSource"], Json("acker.json"));

    // Gathers what exporting tools do differently: a byte order mark and spaces before the
    // declaration, prefixed element names, a polygon wrapped in MultiGeometry, and line breaks
    // between the coordinates. The placemark has no name, and its coordinates have two parts
    // instead of three.
    const std::string kml =
        "\xEF\xBB\xBF  <?xml version=\"1.0\"?><k:kml xmlns:k=\"http://www.opengis.net/kml/2.2\"><k:Placemark>"
        "<k:ExtendedData><k:Data name=\"sourceKind\"><k:value>aerial</k:value></k:Data></k:ExtendedData>"
        "<k:MultiGeometry><k:Polygon><k:outerBoundaryIs><k:LinearRing><k:coordinates>\n 7.0,51.0 7.0005,51.0 "
        "7.0005,51.0005 7.0,51.0 </k:coordinates></k:LinearRing></k:outerBoundaryIs></k:Polygon>"
        "</k:MultiGeometry></k:Placemark></k:kml>";
    const Json placemark = readGeodataFile(kml, "luftbild.kml");
    // Unlike the bare GeoJSON geometry above, this unnamed placemark gets the default name without
    // a number.
    EXPECT_EQ(placemark["roofs"][0]["name"], Json("Grundstück"));
    EXPECT_EQ(placemark["roofs"][0]["sourceKind"], Json("aerial"));
    EXPECT_EQ(placemark["hasAltitude"], Json(false));
    // Four positions, the last equal to the first, leave a triangle.
    EXPECT_EQ(placemark["roofs"][0]["polygon"].size(), 3u);
}

TEST(SiteBoundaryImport, RepeatedKmlDataNamesKeepTheFirstPlaceAndLastValue) {
    // The name element fills "name" first and the Data entry of that name then replaces "Acker"
    // with "Feld" in the same place. "flur" likewise stays second but ends as 2. "nutzung" has no
    // value element and reads as an empty string.
    const std::string kml =
        "<kml><Placemark><name>Acker</name><ExtendedData><Data name=\"flur\"><value>1</value></Data>"
        "<Data name=\"name\"><value>Feld</value></Data><Data name=\"nutzung\"/>"
        "<Data name=\"flur\"><value>2</value></Data></ExtendedData><Polygon><outerBoundaryIs><LinearRing>"
        "<coordinates>7.0,51.0 7.0005,51.0 7.0005,51.0005 7.0,51.0</coordinates></LinearRing></outerBoundaryIs>"
        "</Polygon></Placemark></kml>";
    // Calls the KML reader directly, since the properties are no longer visible in this form once
    // areas have been built from them.
    const Json features = readKmlFeatures(kml);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(writeJson(features[0]["properties"]), R"({"name":"Feld","flur":"2","nutzung":""})");
}

TEST(SiteBoundaryImport, CoordinateReferenceAndWindow) {
    // An empty sentence stands for a file that is accepted.
    struct Case {
        const char* name;
        const char* crs;
        double lat;
        const char* sentence;
    };
    const char* wgs84Only =
        "Nur WGS84 in Längengrad/Breitengrad wird unterstützt. Andere Koordinatensysteme vorher nach WGS84 "
        "umprojizieren.";
    // Two spellings of WGS84 pass, as does a missing crs. A linked crs is refused without
    // following the link. The latitude window includes its lower bound: 47.0 passes, 46.99 does
    // not.
    const Case cases[] = {
        {"no crs", nullptr, 51.0, ""},
        {"EPSG:4326", R"({"type":"name","properties":{"name":"EPSG:4326"}})", 51.0, ""},
        {"CRS84", R"({"type":"name","properties":{"name":"urn:ogc:def:crs:OGC:1.3:CRS84"}})", 51.0, ""},
        {"UTM 32", R"({"type":"name","properties":{"name":"EPSG:25832"}})", 51.0, wgs84Only},
        {"linked", R"({"type":"link","properties":{"href":"x"}})", 51.0, wgs84Only},
        {"south edge", nullptr, 47.0, ""},
        {"north edge", nullptr, 55.2 - 0.0005, ""},
        {"below", nullptr, 46.99, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
    };
    for (const Case& c : cases) {
        // The crs is added to the collection itself, not to the feature, and a null pointer leaves
        // the key out.
        Json doc = parseJson(collection({polygonFeature(Json::array({squareRing(7.0, c.lat)}))}));
        if (c.crs) doc["crs"] = parseJson(c.crs);
        EXPECT_EQ(sentenceOf([&] { readGeodataFile(writeJson(doc), "f.geojson"); }), c.sentence) << c.name;
    }
    // The upper bound itself: a ring touching 55.2.
    Json top = Json::array({squareRing(7.0, 55.2 - 0.0005)});
    // Positions 2 and 3 are the northern corners. Adding 0.0005 to 55.2 - 0.0005 may miss 55.2 by
    // a rounding step, so the bound is written in exactly.
    top[0][2][1] = 55.2;
    top[0][3][1] = 55.2;
    EXPECT_EQ(sentenceOf([&] { readGeodataFile(collection({polygonFeature(top)}), "f"); }), "");
}

TEST(SiteBoundaryImport, HostileAndBrokenFilesAddNothing) {
    // A valid feature. Used twice in the overlap case, it is faultless on its own, so the failure
    // has to come from the pair.
    const std::string one = polygonFeature(Json::array({squareRing(7.0, 51.0)}));
    // One object and 16 arrays inside it make a depth of 17.
    std::string deep = "{\"a\":";
    for (int i = 0; i < 16; ++i) deep += "[";
    deep += "1";
    for (int i = 0; i < 16; ++i) deep += "]";
    deep += "}";
    std::vector<std::string> many;
    // The squares are 0.0005 wide and 0.001 apart, so they do not overlap. The count of 121, one
    // above the limit, is what fails.
    for (int i = 0; i < 121; ++i) many.push_back(polygonFeature(Json::array({squareRing(7.0 + 0.001 * i, 51.0)})));
    Json manyRings = Json::array({squareRing(7.0, 51.0, 0.01)});
    // With the outer ring this makes 102 rings. The holes are 0.00005 wide at steps of 0.00009,
    // and the last starts at 7.0091, so they stay apart and inside the outer square.
    for (int i = 0; i < 101; ++i) manyRings.push_back(squareRing(7.0001 + 0.00009 * i, 51.001, 0.00005));
    Json longRing = Json::array();
    // 201 corners, one more than allowed, in a zigzag that keeps them from lying on one line. The
    // closing position brings the ring to 202.
    for (int i = 0; i < 201; ++i) longRing.push_back(Json::array({7.0 + 0.00001 * i, 51.0 + 0.00001 * (i % 2)}));
    longRing.push_back(longRing[0]);
    Json open = squareRing(7.0, 51.0);
    // The last position misses the first by 0.0001 degrees of latitude. The reader must report
    // this and not close the ring by itself.
    open[4] = Json::array({7.0, 51.0001});
    std::vector<std::string> areas;
    // 21 features are far below the limit of 120, so this reaches the separate limit of 20 site
    // areas.
    for (int i = 0; i < 21; ++i) areas.push_back(polygonFeature(Json::array({squareRing(7.0 + 0.001 * i, 51.0)})));
    const std::string kmlPolygon =
        "<Polygon><outerBoundaryIs><LinearRing><coordinates>7.0,51.0 7.001,51.0 7.001,51.001 7.0,51.0"
        "</coordinates></LinearRing></outerBoundaryIs></Polygon>";
    const auto kml = [](const std::string& body) { return "<kml><Document>" + body + "</Document></kml>"; };
    // A single placemark holds the 121 polygons, which shows that the limit counts polygons and
    // not placemarks.
    std::string polygons121 = "<Placemark><MultiGeometry>";
    for (int i = 0; i < 121; ++i) polygons121 += kmlPolygon;
    polygons121 += "</MultiGeometry></Placemark>";
    // Placemarks nested a thousand deep: refused for the count, not read a
    // thousand times over.
    std::string nested;
    // An outer placemark contains the polygons of those within it. Collecting them anew per
    // placemark would read 1000 + 999 + … + 1 = 500,500 polygons.
    for (int i = 0; i < 1000; ++i) nested += "<Placemark>" + kmlPolygon;
    for (int i = 0; i < 1000; ++i) nested += "</Placemark>";

    struct Case {
        const char* name;
        std::string text;
        const char* sentence;
    };
    // Reported character positions count from 1: in the NaN text the N is character 38, and in
    // "<kml><Placemark></kml>" the wrong name in the closing tag begins at 19. In "7,5;51" the
    // comma separates the parts, which leaves "5;51" as a latitude that is no number. An empty
    // sourceKind is refused, while the null written by the GeoJSON export reads as "unknown". A
    // point next to a valid polygon still refuses the file, so nothing is dropped silently.
    const Case cases[] = {
        {"depth 17", deep, "Datei zu tief verschachtelt."},
        {"proto key", R"({"type":"Polygon","__proto__":1,"coordinates":[]})", "Ungültiger Importschlüssel."},
        {"huge exponent", R"({"type":"Polygon","coordinates":[[[7,1e999]]]})", "Zahlen müssen endlich sein."},
        {"NaN", R"({"type":"Polygon","coordinates":[[[7,NaN]]]})", "Ungültiges JSON (Zeichen 38)."},
        {"no object", "[1]", "GeoJSON-Objekt erforderlich."},
        {"no features", R"({"type":"FeatureCollection"})", "GeoJSON-Features fehlen."},
        {"empty collection", R"({"type":"FeatureCollection","features":[]})", "1 bis 120 Geodaten-Objekte erforderlich."},
        {"121 features", collection(many), "1 bis 120 Geodaten-Objekte erforderlich."},
        {"line", R"({"type":"LineString","coordinates":[[7,51],[7.1,51]]})",
         "Nur Polygon/MultiPolygon. Wege und Zufahrten als Flächen mit tatsächlicher Breite exportieren."},
        {"102 rings", polygonFeature(manyRings), "Polygonringe fehlen oder zu zahlreich."},
        {"202 positions", polygonFeature(Json::array({longRing})),
         "Geschlossener Ring mit 3 bis 200 Eckpunkten erforderlich."},
        {"unclosed ring", polygonFeature(Json::array({open})), "Polygonring ist nicht geschlossen."},
        {"unknown role", polygonFeature(Json::array({squareRing(7.0, 51.0)}), R"({"role":"parking"})"),
         "Unbekannte Flächenrolle: parking."},
        {"road with inner ring",
         polygonFeature(Json::array({squareRing(7.0, 51.0, 0.002), squareRing(7.0005, 51.0005, 0.0005)}),
                        R"({"role":"access"})"),
         "Ausschlussflächen mit Innenringen werden nicht unterstützt. Flächen vorher aufteilen."},
        {"hole outside", polygonFeature(Json::array({squareRing(7.0, 51.0), squareRing(7.01, 51.0)})),
         "Innenring liegt außerhalb der Grundstücksgrenze."},
        {"bad date", polygonFeature(Json::array({squareRing(7.0, 51.0)}), R"({"sourceDate":"2026-02-30"})"),
         "Quellenstand: gültiges Datum erforderlich."},
        {"21 areas", collection(areas), "Höchstens 20 Grundstücksflächen und 100 Ausschlussflächen/Wege."},
        {"overlap", collection({one, one}),
         "„Grundstück 2“ und „Grundstück 1“ überlappen. Doppelte Flächen entfernen oder die gemeinsamen Dachkanten "
         "korrigieren."},
        {"broken UTF-8", std::string("{\"type\":\"Polygon\",\"name\":\"\xC3\x28\"}"),
         "Geodatei ist kein gültiger UTF-8-Text."},
        {"doctype", kml("<!doctype kml>" + std::string("<Placemark>") + kmlPolygon + "</Placemark>"),
         "KML mit DTD/Entitäten wird nicht unterstützt."},
        {"entity", "<?xml version=\"1.0\"?><!DOCTYPE kml [<!EnTiTy x \"y\">]><kml/>",
         "KML mit DTD/Entitäten wird nicht unterstützt."},
        {"broken xml", "<kml><Placemark></kml>", "KML-Datei ist kein gültiges XML (Zeichen 19)."},
        {"network link", kml("<NetworkLink><href>http://x</href></NetworkLink>"),
         "Verknüpfte KML-Dateien zuerst lokal als Polygone exportieren."},
        {"no placemark", kml(""), "Keine KML-Placemark-Flächen gefunden."},
        {"121 KML polygons", kml(polygons121), "1 bis 120 Geodaten-Objekte erforderlich."},
        {"nested placemarks", kml(nested), "1 bis 120 Geodaten-Objekte erforderlich."},
        {"point", kml("<Placemark><Point><coordinates>7,51</coordinates></Point>" + kmlPolygon + "</Placemark>"),
         "KML enthält Punkte oder Linien. Zufahrten und Wege als Flächen mit tatsächlicher Breite exportieren."},
        {"line string", kml("<Placemark><LineString/></Placemark>"),
         "KML enthält Punkte oder Linien. Zufahrten und Wege als Flächen mit tatsächlicher Breite exportieren."},
        {"no polygon", kml("<Placemark><name>A</name></Placemark>"), "KML-Placemark ohne Polygon."},
        {"two outer", kml("<Placemark><Polygon><outerBoundaryIs/><outerBoundaryIs/></Polygon></Placemark>"),
         "KML-Polygon benötigt genau eine Außengrenze."},
        {"no ring", kml("<Placemark><Polygon><outerBoundaryIs/></Polygon></Placemark>"),
         "KML-Grenze benötigt einen Koordinatenring."},
        {"four parts", kml("<Placemark><Polygon><outerBoundaryIs><coordinates>7,51,0,1</coordinates>"
                           "</outerBoundaryIs></Polygon></Placemark>"),
         "KML-Koordinaten ungültig."},
        {"comma decimal", kml("<Placemark><Polygon><outerBoundaryIs><coordinates>7,5;51</coordinates>"
                              "</outerBoundaryIs></Polygon></Placemark>"),
         "KML-Koordinate ist keine endliche Zahl."},
        {"infinite", kml("<Placemark><Polygon><outerBoundaryIs><coordinates>7,inf</coordinates>"
                         "</outerBoundaryIs></Polygon></Placemark>"),
         "KML-Koordinate ist keine endliche Zahl."},
        {"empty source kind", kml("<Placemark><ExtendedData><Data name=\"sourceKind\"/></ExtendedData>" + kmlPolygon +
                                  "</Placemark>"),
         "Herkunft der Flächendaten ungültig."},
    };
    for (const Case& c : cases) {
        // The KML texts run under a .geojson name as well, so the format has to be recognised from
        // the content and not from the file name.
        EXPECT_EQ(sentenceOf([&] { readGeodataFile(c.text, "f.geojson"); }), c.sentence) << c.name;
    }
}

TEST(SiteBoundaryImport, SizeLimitCountsBytes) {
    std::string text = polygonFeature(Json::array({squareRing(7.0, 51.0)}));
    // Trailing spaces are valid JSON, so the padded text reaches the limit to the byte without
    // changing its meaning. This size still passes; one more space does not.
    text.append(kGeodataFileLimit - text.size(), ' ');
    EXPECT_EQ(sentenceOf([&] { readGeodataFile(text, "f"); }), "");
    text += ' ';
    EXPECT_EQ(sentenceOf([&] { readGeodataFile(text, "f"); }), "Geodatei darf höchstens 2 MiB groß sein.");
    // The file name becomes the source text of the areas, so it has a limit of its own, 2,000
    // characters. It is reported first here, although "{}" contains no geometry.
    EXPECT_EQ(sentenceOf([&] { readGeodataFile("{}", std::string(2001, 'a')); }),
              "Dateiquelle: Text mit höchstens 2.000 Zeichen erforderlich.");
}

TEST(SiteBoundaryImport, LongCoordinatesTextKeepsOnlyWhatDecides) {
    // 2 MiB of tuples in one ring: read through once, refused for its size.
    std::string coordinates;
    while (coordinates.size() < kGeodataFileLimit - 200) coordinates += "7.00001,51.00001 ";
    const std::string kml = "<kml><Placemark><Polygon><outerBoundaryIs><coordinates>" + coordinates +
                            "</coordinates></outerBoundaryIs></Polygon></Placemark></kml>";
    // Without this check, a text over the limit would be refused for its file size and the ring
    // would never be read.
    ASSERT_LE(kml.size(), kGeodataFileLimit);
    // The tuples are identical, so first and last match and the ring counts as closed. What
    // remains wrong is its length of over 120,000 positions.
    EXPECT_EQ(sentenceOf([&] { readGeodataFile(kml, "f.kml"); }),
              "Geschlossener Ring mit 3 bis 200 Eckpunkten erforderlich.");
    // A broken tuple at the very end still decides first.
    const std::string broken = "<kml><Placemark><Polygon><outerBoundaryIs><coordinates>" + coordinates +
                               "7,x</coordinates></outerBoundaryIs></Polygon></Placemark></kml>";
    EXPECT_EQ(sentenceOf([&] { readGeodataFile(broken, "f.kml"); }), "KML-Koordinate ist keine endliche Zahl.");
}

}  // namespace
}  // namespace vantero
