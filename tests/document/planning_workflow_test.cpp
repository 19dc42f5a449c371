/*
 * Checks which inputs a project still lacks before it can be calculated, and when its
 * confirmations lapse. The projects start from rooftopProject(), a real customer building with one
 * reviewed roof and no adopted layout, and are edited step by step. Building check, aerial
 * alignment and terrain review share one pattern: a stamp of the relevant data is stored with the
 * confirmation and compared again later, so the stamp has to be computed after the data is in
 * place. The remaining tests cover validation of the building check record and the derivation of a
 * roof's azimuth from a polygon edge.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/building_check.hpp"
#include "document/planning_workflow.hpp"
#include "document/roof_review.hpp"

using namespace vantero;

namespace {

using Items = std::vector<std::string>;

// Counter-clockwise rectangle whose first edge runs west to east.
Json rectangle() {
    // Points are latitude, longitude. Edge i runs from point i to the next one, so 0 is the
    // southern edge, 1 the eastern, 2 the northern and 3 the western. At this latitude the sides
    // are about 14 m by 11 m.
    return Json::array({Json::array({51.0, 10.0}), Json::array({51.0, 10.0002}), Json::array({51.0001, 10.0002}),
                        Json::array({51.0001, 10.0})});
}

Json reviewedRoof() {
    // Satisfies roofNeedsReview on each count: tilt and azimuth confirmed and a source named. Both
    // angle sources are manual, so no polygon edge is compared.
    return Json{{"id", "r1"},           {"name", "Süddach"},     {"polygon", rectangle()},   {"tilt", 35},
                {"azimuth", 0},         {"mounting", "pitched"}, {"azimuthSource", "manual"}, {"tiltSource", "manual"},
                {"azimuthConfirmed", true}, {"tiltConfirmed", true}, {"dataSource", "Aufmaß vor Ort"}};
}

Json rooftopProject() {
    // The roof is captured, but roof is null and the only surface has 0 kWp. The layout items in
    // the tests below come from this state.
    Json planner = defaultPlannerSection();
    planner["roofs"].push_back(reviewedRoof());
    return Json{{"kind", "solkit.project"},
                {"schemaVersion", 25},
                {"meta", Json{{"customerStreet", "Hauptstraße 1"}, {"customerCity", "Kassel"}}},
                {"location", Json{{"lat", 51.0}, {"lon", 10.0}}},
                {"system", Json{{"installationType", "rooftop"},
                                {"commissioningDate", "2024-05"},
                                {"surfaces", Json::array({Json{{"kwp", 0}}})}}},
                {"planningWorkflow", Json{{"version", 1}, {"purpose", "customer"}}},
                {"economics", Json{{"unpaidExport", false}, {"manualTariffEnabled", false}}},
                {"planner", planner},
                {"roof", nullptr}};
}

// Confirms the building check for the project as it stands.
void confirmBuildingCheck(Json& project) {
    Json check = defaultBuildingCheck();
    check["source"] = "Aufmaß";
    check["sourceDate"] = "2024-03-01";
    check["buildingChecked"] = true;
    check["obstaclesChecked"] = true;
    project["browserWorkflow"] = check;
    // Taken last, with the record already in the project: the stamp covers details of the check
    // such as its notes, so one computed earlier would not match.
    project["browserWorkflow"]["stamp"] = buildingCheckStamp(project);
}

std::string failure(const Json& project) {
    try {
        // An empty string stands for a valid project. Only FormatError is turned into text;
        // another exception would escape and fail the test.
        validateBuildingCheckSections(project);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(PlanningWorkflow, DefaultRecords) {
    // Comparing the written text also holds key order and number format, not just the values.
    EXPECT_EQ(writeJson(defaultBuildingCheck()),
              R"({"version":1,"demonstration":false,"source":"","sourceDate":"","method":"measured",)"
              R"("buildingChecked":false,"obstaclesChecked":false,"notes":"","stamp":""})");
    EXPECT_EQ(writeJson(defaultPlannerSection()),
              R"({"version":1,"layoutVersion":2,"spec":{"w":1.134,"h":1.762,"wp":490},"margin":0.3,"gap":0.02,)"
              R"("orientation":"auto","layoutReady":false,"center":null,"address":null,"roofs":[],"obstacles":[]})");
}

TEST(PlanningWorkflow, HypotheticalAndStepName) {
    Json project = rooftopProject();
    EXPECT_FALSE(isHypotheticalPlanning(project));
    EXPECT_EQ(layoutStepName(project), "Dachbelegung");
    project["planningWorkflow"]["purpose"] = "sensitivity";
    EXPECT_TRUE(isHypotheticalPlanning(project));
    project = rooftopProject();
    // The demonstration flag is enough by itself; the purpose is customer again here. An empty
    // project, further down, counts as a real planning.
    project["browserWorkflow"] = Json{{"demonstration", true}};
    EXPECT_TRUE(isHypotheticalPlanning(project));
    project["system"]["installationType"] = "ground";
    EXPECT_EQ(layoutStepName(project), "Flächenbelegung");
    EXPECT_FALSE(isHypotheticalPlanning(Json::object()));
}

TEST(PlanningWorkflow, UnadoptedRooftopLayout) {
    Json project = rooftopProject();
    confirmBuildingCheck(project);
    EXPECT_EQ(missingPlanningInputs(project),
              (Items{"Dachbelegung am tatsächlichen Gebäude übernehmen", "Dachbelegung zuerst übernehmen"}));
    project["planner"]["roofs"] = Json::array();
    // Emptying the roofs changes the data under the stamp, so the check is confirmed anew to keep
    // it current.
    confirmBuildingCheck(project);
    EXPECT_EQ(missingPlanningInputs(project),
              (Items{"Tatsächliche Dachflächen erfassen", "Dachbelegung am tatsächlichen Gebäude übernehmen",
                     "Dachbelegung übernehmen oder Anlagenleistung eingeben"}));
    // Any power on a surface settles the last item, even without a layout. The blank commissioning
    // month then takes its place, while the two roof items stay.
    project["system"]["surfaces"][0]["kwp"] = 9.8;
    project["system"]["commissioningDate"] = "";
    EXPECT_EQ(missingPlanningInputs(project),
              (Items{"Tatsächliche Dachflächen erfassen", "Dachbelegung am tatsächlichen Gebäude übernehmen",
                     "Inbetriebnahmemonat eintragen"}));
    // Null is treated differently from an empty string: the month is no longer listed, and the two
    // roof items remain.
    project["system"]["commissioningDate"] = nullptr;
    EXPECT_EQ(missingPlanningInputs(project).size(), 2u);
}

TEST(PlanningWorkflow, SensitivityAndGroundSkipTheRoofWorkflow) {
    Json project = rooftopProject();
    project["planningWorkflow"]["purpose"] = "sensitivity";
    project["location"]["lat"] = nullptr;
    // Without roofs a customer planning would have to capture them first; for a sensitivity the
    // list stays empty.
    project["planner"]["roofs"] = Json::array();
    project["system"]["surfaces"][0]["kwp"] = 5;
    EXPECT_EQ(roofWorkflowOpenItems(project), Items{});
    EXPECT_EQ(missingPlanningInputs(project), Items{"Standort festlegen"});

    Json ground = rooftopProject();
    ground["system"]["installationType"] = "ground";
    // Ground projects get by without a planner section, so null must be accepted here.
    ground["planner"] = nullptr;
    ground["economics"]["manualTariffEnabled"] = true;
    // A missing coordinate key counts like the null coordinate above: both lead to the location
    // item.
    ground["location"].erase("lon");
    EXPECT_EQ(roofWorkflowOpenItems(ground), Items{});
    // Without any ground evidence rules in use there is nothing else open.
    ground["system"]["installationType"] = "balcony";
    EXPECT_EQ(missingPlanningInputs(ground),
              (Items{"Standort festlegen", "Dachbelegung übernehmen oder Anlagenleistung eingeben"}));
}

TEST(PlanningWorkflow, BuildingCheckOpenItemsOfAnEmptyCheck) {
    Json project = rooftopProject();
    // A city made of a single space counts as missing, so the address item appears although the
    // street is filled in.
    project["meta"]["customerCity"] = " ";
    project["planner"]["roofs"][0]["tiltConfirmed"] = false;
    EXPECT_EQ(buildingCheckOpenItems(project),
              (Items{"Gebäudeadresse ergänzen", "Dachquelle und Quellenstand dokumentieren",
                     "Richtiges Gebäude und Zugehörigkeit der Flächen prüfen",
                     "Gauben, Dachfenster und Hindernisse prüfen",
                     "Gebäudeprüfung für den aktuellen Dachstand bestätigen",
                     "Quellen, Neigung und Ausrichtung aller Dachflächen prüfen"}));
    // For a demonstration building nothing has to be proven. The whole list goes away, the address
    // and the unconfirmed tilt included.
    project["browserWorkflow"] = Json{{"demonstration", true}};
    EXPECT_EQ(buildingCheckOpenItems(project), Items{});
}

TEST(PlanningWorkflow, BuildingCheckStampFollowsTheRoofsNotTheLayout) {
    Json project = rooftopProject();
    confirmBuildingCheck(project);
    EXPECT_EQ(buildingCheckOpenItems(project), Items{});
    const std::string stamp = buildingCheckStamp(project);

    // Both entries are products of the layout. If they entered the stamp, laying out modules would
    // undo the building check.
    project["planner"]["roofs"][0]["result"] = Json{{"modules", 18}};
    project["planner"]["roofs"][0]["manualLayout"] = Json{{"modules", Json::array()}};
    EXPECT_EQ(buildingCheckStamp(project), stamp);

    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one. The first edit moves a corner by 0.00001 degrees of
    // latitude, about 1.1 m.
    for (auto edit : {+[](Json& p) { p["planner"]["roofs"][0]["polygon"][2][0] = 51.00011; },
                      +[](Json& p) { p["planner"]["roofs"][0]["name"] = "Norddach"; },
                      +[](Json& p) { p["planner"]["roofs"][0]["tilt"] = 30; },
                      +[](Json& p) { p["meta"]["customerStreet"] = "Hauptstraße 2"; },
                      +[](Json& p) { p["location"]["lat"] = 51.1; },
                      +[](Json& p) { p["browserWorkflow"]["notes"] = "Gaube nachgemessen"; },
                      +[](Json& p) { p["aerial"] = Json{{"version", 1}}; }}) {
        // A fresh copy per edit, so that each one has to change the stamp by itself.
        Json changed = project;
        edit(changed);
        EXPECT_NE(buildingCheckStamp(changed), stamp);
    }
    project["planner"]["roofs"][0]["polygon"][2][0] = 51.00011;
    // The ticks and the source are still set, so only the renewed confirmation is asked for.
    EXPECT_EQ(buildingCheckOpenItems(project), Items{"Gebäudeprüfung für den aktuellen Dachstand bestätigen"});
    // The check's own state and the aerial image data stay outside.
    Json withAerial = project;
    withAerial["aerial"] = Json{{"version", 1}, {"imageBase64", "AAAA"}, {"alignmentStamp", "x"}};
    const std::string aerialStamp = buildingCheckStamp(withAerial);
    withAerial["aerial"]["imageBase64"] = "BBBB";
    withAerial["aerial"]["alignmentStamp"] = "y";
    // Withdrawing a tick leaves the stamp alone. Notes, in contrast, are part of it, as the list
    // of edits above shows.
    withAerial["browserWorkflow"]["buildingChecked"] = false;
    EXPECT_EQ(buildingCheckStamp(withAerial), aerialStamp);
}

TEST(PlanningWorkflow, AerialAlignmentWithoutRoofs) {
    Json project = rooftopProject();
    project["planner"]["roofs"] = Json::array();
    // The box lies far from the project's location, but without roofs or obstacles there is
    // nothing it has to cover, so only the alignment is open.
    project["aerial"] = Json{{"version", 1}, {"crs", "EPSG:3857"}, {"bbox", Json::array({0, 0, 1, 1})},
                             {"imageBase64", "AAAA"}, {"alignmentStamp", ""}};
    const Items alignment{
        "Gebäudezuordnung, Dachkanten und Modulausrichtung am Original-Luftbild für diesen Belegungsstand prüfen"};
    EXPECT_EQ(aerialImageOpenItems(project), alignment);
    project["aerial"]["alignmentStamp"] = computeAerialAlignmentStamp(project);
    EXPECT_EQ(aerialImageOpenItems(project), Items{});
    // Exchanging the image bytes keeps the alignment confirmed, whereas the planner limit set
    // below reopens it: the stamp follows the layout state, not the picture.
    project["aerial"]["imageBase64"] = "BBBB";
    EXPECT_EQ(aerialImageOpenItems(project), Items{});
    project["planner"]["maxKwp"] = 10;
    EXPECT_EQ(aerialImageOpenItems(project), alignment);
    EXPECT_EQ(writeJson(withoutAerialImageData(project["aerial"])),
              R"({"version":1,"crs":"EPSG:3857","bbox":[0,0,1,1]})");
}

TEST(PlanningWorkflow, RoofNeedsReviewWithoutEdgeSource) {
    Json roof = reviewedRoof();
    EXPECT_FALSE(roofNeedsReview(roof));
    EXPECT_FALSE(edgeAzimuthDeviation(roof).has_value());
    for (const char* key : {"tiltConfirmed", "azimuthConfirmed"}) {
        Json open = roof;
        open[key] = false;
        EXPECT_TRUE(roofNeedsReview(open)) << key;
    }
    Json noSource = roof;
    noSource.erase("dataSource");
    EXPECT_TRUE(roofNeedsReview(noSource));
    // U+3000 is the ideographic space. A source made up only of such white space counts as
    // missing, not just the ASCII space.
    noSource["dataSource"] = "\u3000";
    EXPECT_TRUE(roofNeedsReview(noSource));
    // An edge source on a flat roof is not compared.
    Json flat = roof;
    flat["mounting"] = "flat";
    flat["azimuthSource"] = "edge";
    flat["eaveEdge"] = 0;
    // On a pitched roof this would be a deviation of 40 degrees, since edge 0 faces 0.
    flat["azimuth"] = 40;
    EXPECT_FALSE(edgeAzimuthDeviation(flat).has_value());
}

TEST(PlanningWorkflow, ValidatesTheBuildingCheckRecord) {
    Json project = rooftopProject();
    // Without a browserWorkflow section there is nothing to validate, so the project passes.
    EXPECT_EQ(failure(project), "");
    confirmBuildingCheck(project);
    EXPECT_EQ(failure(project), "");
    const struct {
        // Captureless lambdas convert to this pointer type by themselves, so no unary plus is
        // needed here.
        void (*edit)(Json&);
        const char* message;
    } cases[] = {
        {[](Json& c) { c["version"] = 2; }, "Gebäudeprüfung ungültig."},
        {[](Json& c) { c["demonstration"] = "nein"; }, "Gebäudeprüfung: Prüfstatus fehlt."},
        {[](Json& c) { c.erase("obstaclesChecked"); }, "Gebäudeprüfung: Prüfstatus fehlt."},
        {[](Json& c) { c["source"] = std::string(601, 'q'); }, "Dachquelle: Text mit höchstens 600 Zeichen erforderlich."},
        {[](Json& c) { c["notes"] = 1; }, "Prüfhinweise: Text erforderlich."},
        {[](Json& c) { c["stamp"] = std::string(65, 'a'); }, "Prüfnachweis: Text mit höchstens 64 Zeichen erforderlich."},
        {[](Json& c) { c["sourceDate"] = "2024-13-01"; }, "Stand der Dachquelle: gültiges Datum erforderlich."},
        {[](Json& c) { c["method"] = "drone"; }, "Dachquelle ungültig."},
    };
    for (const auto& c : cases) {
        Json changed = project;
        c.edit(changed["browserWorkflow"]);
        EXPECT_EQ(failure(changed), c.message) << c.message;
    }
    Json empty = project;
    // An empty date is allowed and means not yet given; only a non-empty one has to be a real
    // date.
    empty["browserWorkflow"]["sourceDate"] = "";
    EXPECT_EQ(failure(empty), "");
    Json broken = project;
    broken["browserWorkflow"] = Json::array();
    EXPECT_EQ(failure(broken), "Gebäudeprüfung ungültig.");
    // The embedded aerial image and catalog are checked first.
    broken["aerial"] = Json{{"version", 2}};
    EXPECT_EQ(failure(broken), "Luftbildformat ungültig.");
    broken.erase("aerial");
    broken["browserCatalog"] = Json{{"kind", "solkit.catalog"}};
    EXPECT_EQ(failure(broken), "Katalogformat ungültig.");
    // Null counts as absent for catalog and aerial image, so the broken building check underneath
    // is reported again.
    broken["browserCatalog"] = nullptr;
    broken["aerial"] = nullptr;
    EXPECT_EQ(failure(broken), "Gebäudeprüfung ungültig.");
}

// ---- with the layout and geometry services ---------------------------------

TEST(PlanningWorkflow, EdgeAzimuthOfEaveAndRidge) {
    Json roof = reviewedRoof();
    // The result is the outward direction of the edge with south as 0, east as -90, north as 180
    // and west as 90.
    EXPECT_DOUBLE_EQ(azimuthFromEdge(rectangle(), 0), 0.0);
    EXPECT_DOUBLE_EQ(azimuthFromEdge(rectangle(), 1), -90.0);
    EXPECT_DOUBLE_EQ(azimuthFromEdge(rectangle(), 2), 180.0);
    // A clockwise polygon gives the same outward directions.
    Json clockwise = Json::array({rectangle()[0], rectangle()[3], rectangle()[2], rectangle()[1]});
    EXPECT_DOUBLE_EQ(azimuthFromEdge(clockwise, 0), 90.0);

    roof["azimuthSource"] = "edge";
    roof["eaveEdge"] = 0;
    // Tiny differences from the edge direction 0 are tolerated: 0.00005 degrees passes, 0.001 is
    // reported and makes the roof need review even with its confirmations set.
    roof["azimuth"] = 0.00005;
    EXPECT_FALSE(edgeAzimuthDeviation(roof).has_value());
    EXPECT_FALSE(roofNeedsReview(roof));
    roof["azimuth"] = 0.001;
    ASSERT_TRUE(edgeAzimuthDeviation(roof).has_value());
    EXPECT_NEAR(*edgeAzimuthDeviation(roof), 0.001, 1e-9);
    EXPECT_TRUE(roofNeedsReview(roof));
    roof["azimuth"] = -179.0;
    EXPECT_NEAR(*edgeAzimuthDeviation(roof), 179.0, 1e-9);

    Json ridge = reviewedRoof();
    ridge["azimuthSource"] = "ridge";
    // The roof falls away from its ridge. Edge 2 faces 180, so the matching azimuth is the
    // opposite one, 0. The index is written as 2.0 to show that a floating-point number is
    // accepted.
    ridge["ridgeEdge"] = 2.0;
    ridge["azimuth"] = 0;
    EXPECT_FALSE(edgeAzimuthDeviation(ridge).has_value());
    ridge.erase("ridgeEdge");
    // Edge 1 would give -90 against the azimuth of 50, but with ridge as the source the eave edge
    // is not consulted, and without a ridge edge there is nothing to compare.
    ridge["eaveEdge"] = 1;
    ridge["azimuth"] = 50;
    EXPECT_FALSE(edgeAzimuthDeviation(ridge).has_value());
}

TEST(PlanningWorkflow, ShortEdgeIsRefused) {
    Json polygon = rectangle();
    // Moves the second point to within about 7 mm of the first, too short an edge to give a
    // dependable direction.
    polygon[1] = Json::array({51.0, 10.0000001});
    try {
        azimuthFromEdge(polygon, 0);
        // Reached only if no exception was thrown.
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Traufkante zu kurz.");
    }
}

TEST(PlanningWorkflow, AerialCoverageIncludesItsBorder) {
    Json project = rooftopProject();
    const auto mercator = [](double lat, double lon) {
        // Web Mercator in metres: longitude in radians times the earth radius, and the logarithm
        // of the tangent of 45 degrees plus half the latitude. Dividing by 360 instead of 180 does
        // the halving.
        return std::array<double, 2>{lon * M_PI / 180 * 6378137,
                                     std::log(std::tan(lat * M_PI / 360 + M_PI / 4)) * 6378137};
    };
    const auto low = mercator(51.0, 10.0);
    const auto high = mercator(51.0001, 10.0002);
    project["aerial"] = Json{{"version", 1}, {"crs", "EPSG:3857"},
                             {"bbox", Json::array({low[0], low[1], high[0], high[1]})}, {"alignmentStamp", ""}};
    project["aerial"]["alignmentStamp"] = computeAerialAlignmentStamp(project);
    EXPECT_EQ(aerialImageOpenItems(project), Items{});
    // Pulls the eastern border in by 0.01 projected metres, which leaves the two eastern corners
    // outside. The stamp is renewed afterwards so that the alignment does not show up as a second
    // item.
    project["aerial"]["bbox"][2] = high[0] - 0.01;
    project["aerial"]["alignmentStamp"] = computeAerialAlignmentStamp(project);
    EXPECT_EQ(aerialImageOpenItems(project), Items{"Luftbild deckt nicht alle Dachflächen und Hindernisse ab"});
}

TEST(PlanningWorkflow, TerrainNeedsReviewAndShading) {
    Json project = rooftopProject();
    // A sensitivity with 5 kWp on its surface has no roof or power items open, so the list shows
    // the terrain items alone.
    project["planningWorkflow"]["purpose"] = "sensitivity";
    project["planner"]["roofs"] = Json::array();
    project["system"]["surfaces"][0]["kwp"] = 5;
    Json terrain{{"version", 1}, {"mode", "plane"}, {"review", ""}};
    project["planner"]["terrain"] = terrain;
    EXPECT_EQ(missingPlanningInputs(project),
              (Items{"Geländedaten: Quelle, Höhenbezug, Genauigkeit und Abdeckung prüfen",
                     "Geländedaten benötigen aktivierte 3D-Verschattung"}));
    // The review is the fingerprint of the terrain record without its review key, since a stamp
    // cannot cover itself. The local copy drops the key; the project's record keeps it and
    // receives the result.
    terrain.erase("review");
    project["planner"]["terrain"]["review"] = fingerprint(terrain);
    project["planner"]["shadingEnabled"] = true;
    EXPECT_EQ(missingPlanningInputs(project), Items{});
}
