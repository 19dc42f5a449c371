/*
 * Lays out small planner documents around kOrigin, adopts them into a project and checks what
 * arrives there: electrical surfaces, roof snapshot, stored planner and location. The order is
 * fixed, because adoption reads the results that the layout step writes into the roofs and refuses
 * a planner without them. Limits are tested by changing a planner after its layout, so that
 * adoption and not the layout has to notice. The last test goes the other way and checks whether
 * an adopted project still matches its own planner.
 */
#include <gtest/gtest.h>

#include "layout/adopted_layout.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"
#include "layout/terrain_grid.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// The wording for roof projects. A ground project gets its own sentence, written out in the last
// test.
constexpr const char* kStale =
    "Dachbelegung und übernommene Anlagenflächen stimmen nicht überein. Belegung erneut übernehmen.";

// The location lies a full degree away from kOrigin, so a test can tell whether adoption moved it
// to the roofs. weatherNote is there to show that other location keys survive.
Json projectWith(const Json& planner) {
    return Json{{"kind", "solkit.project"},
                {"schemaVersion", 25},
                {"location", Json{{"lat", 50.0}, {"lon", 8.0}, {"weatherNote", "bleibt"}}},
                {"system", Json{{"installationType", "rooftop"}, {"surfaces", Json::array()}}},
                {"planner", planner},
                {"roof", nullptr}};
}

// Writes a result into the roofs, which adoption requires. The planner is taken by value, so the
// caller keeps one without results.
Json laidOutPlanner(Json planner) { return recomputePlannerLayout(std::move(planner)); }

// An east-west roof facing the given pair azimuth.
Json eastWestRoof(const std::string& id, double east0, double north0) {
    // With the two-row portrait planner used here, such a roof becomes two electrical surfaces,
    // one at -90 and one at 90 degrees, with 5 modules each.
    return southRoof(id, 4.5, 6.5, "eastWest", 10, east0, north0);
}

}  // namespace

// South is 0, east is negative and west positive, and both 180 and -180 mean north. The values
// halfway between two names go away from south: 22.5 is already "Südwest", -22.5 "Südost".
TEST(LayoutAdoption, CompassNames) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "Süd"},       {22.5, "Südwest"}, {-22.5, "Südost"}, {45, "Südwest"}, {-90, "Ost"},
        {135, "Nordwest"}, {-135, "Nordost"}, {180, "Nord"},     {-180, "Nord"}, {90, "West"}};
    for (const auto& [azimuth, name] : cases) EXPECT_EQ(compassNameForAzimuth(azimuth), name) << azimuth;
}

// One pitched roof, one east-west roof and one too small for a module give three electrical
// surfaces but two snapshot entries: the east-west roof is split only in the system, and the empty
// roof is left out of both.
TEST(LayoutAdoption, SurfacesSnapshotAndLocation) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6));
    planner["roofs"].push_back(eastWestRoof("b", 20, 0));
    planner["roofs"].push_back(southRoof("c", 1, 1, "pitched", 30, 40, 0));  // nothing fits
    planner["roofs"][0]["roofTilt"] = 30;
    // A key that is present but null still counts, so tiltSource has to appear in the snapshot
    // keys below.
    planner["roofs"][0]["tiltSource"] = nullptr;
    const Json laid = laidOutPlanner(planner);
    const Json project = projectWith(planner);
    const Json adopted = adoptLayoutIntoProject(project, laid);

    const Json& surfaces = adopted["system"]["surfaces"];
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(surfaces[0]["name"], "Dach a");
    EXPECT_EQ(surfaces[0]["modules"], 24);
    EXPECT_EQ(surfaces[1]["name"], "Dach b · Ost");
    EXPECT_EQ(surfaces[1]["azimuth"], -90.0);
    EXPECT_EQ(surfaces[2]["name"], "Dach b · West");
    EXPECT_EQ(surfaces[2]["azimuth"], 90.0);
    EXPECT_EQ(surfaces[1]["modules"], 5);
    // 5 modules of 490 Wp make 2.45 kWp.
    EXPECT_NEAR(surfaces[1]["kwp"].get<double>(), 2.45, 1e-12);
    // Compares the written text, because comparing values would miss a changed key order or a 30
    // in place of 30.0. The power is 24 × 0.49 = 11.76 kWp.
    EXPECT_EQ(writeJson(surfaces[0]),
              R"({"name":"Dach a","kwp":11.76,"tilt":30.0,"azimuth":0.0,"modules":24,"moduleWp":490.0})");
    // 24 modules on roof a and 5 on each half of roof b; roof c adds none.
    EXPECT_EQ(adopted["system"]["moduleCount"], 34);
    EXPECT_EQ(adopted["system"]["modulePowerWp"], 490.0);

    const Json& snapshot = adopted["roof"];
    std::vector<std::string> keys;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) keys.push_back(it.key());
    // The order of the keys is part of the expectation, not only their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"spec", "margin", "gap", "snapshot", "attribution", "surfaces"}));
    ASSERT_EQ(snapshot["surfaces"].size(), 2u);
    keys.clear();
    for (auto it = snapshot["surfaces"][0].begin(); it != snapshot["surfaces"][0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "tiltSource", "roofTilt", "tilt", "azimuth", "mounting", "rowGap",
                                              "count", "orientation", "kwp", "areaTrue", "moduleArea", "polygon",
                                              "modules", "obstacles"}));
    EXPECT_EQ(snapshot["surfaces"][1]["pairAzimuth"], -90);

    // The planner is stored without results; the input keeps its own.
    for (const Json& roof : adopted["planner"]["roofs"]) EXPECT_FALSE(roof.contains("result"));
    EXPECT_TRUE(laid["roofs"][0].contains("result"));
    EXPECT_EQ(adopted["location"]["mode"], "custom");
    EXPECT_EQ(adopted["location"]["city"], "Koordinatenstandort");
    EXPECT_EQ(adopted["location"]["weatherNote"], "bleibt");
    // The project started at latitude 50, so a value near 51 can only come from the roofs.
    EXPECT_NEAR(adopted["location"]["lat"].get<double>(), kOrigin.lat, 0.001);
    EXPECT_EQ(project["roof"], nullptr);
}

// Each refusal is reached by one change to a planner that would otherwise be adopted, and where
// there is a limit, the nearest accepted value is tried as well.
TEST(LayoutAdoption, Refusals) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6));
    const Json project = projectWith(planner);
    // This planner was never laid out, so its roofs have no result. The next case was laid out but
    // nothing fitted, and gets a different sentence.
    EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(project, planner); }), "Zuerst Module platzieren.");

    Json empty = basePlanner();
    empty["roofs"].push_back(southRoof("a", 1, 1));
    EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(project, laidOutPlanner(empty)); }), "Keine Module platziert.");

    Json far = planner;
    // Puts the second roof 1000 m east of the first.
    far["roofs"].push_back(southRoof("b", 10, 6, "pitched", 30, 1000, 0));
    EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(project, laidOutPlanner(far)); }),
              "Dächer liegen zu weit auseinander.");

    Json address = planner;
    // 0.01 degrees of latitude is about 1.1 km, too far from the roofs. With the latitude set back
    // to the origin the same address is accepted and names the city.
    address["address"] = Json{{"street", "Domplatz 1"}, {"postcode", "50667"}, {"city", "Köln"}, {"state", "NRW"},
                              {"lat", kOrigin.lat + 0.01}, {"lng", kOrigin.lng}};
    EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(project, laidOutPlanner(address)); }),
              "Adresse und Dachflächen passen nicht zusammen.");
    address["address"]["lat"] = kOrigin.lat;
    EXPECT_EQ(adoptLayoutIntoProject(project, laidOutPlanner(address))["location"]["city"], "Köln");

    Json many = basePlanner(2, "portrait");
    // Eleven east-west roofs need 22 surfaces, over the limit of 20. With one roof removed, ten
    // need exactly 20 and pass.
    for (int i = 0; i < 11; ++i) many["roofs"].push_back(eastWestRoof(std::to_string(i), 6.0 * i, 0));
    const Json elevenLaid = laidOutPlanner(many);
    EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(project, elevenLaid); }),
              "Höchstens 20 elektrische Teilflächen; jedes Ost/West-Dach benötigt zwei.");
    many["roofs"].erase(many["roofs"].end() - 1);
    EXPECT_EQ(adoptLayoutIntoProject(project, laidOutPlanner(many))["system"]["surfaces"].size(), 20u);

    // The same refusals on a ground project speak of areas, not roofs.
    Json ground = project;
    ground["system"]["installationType"] = "ground";
    // The address was moved onto the roofs above, so it has to be moved away again for the ground
    // case to be refused.
    address["address"]["lat"] = kOrigin.lat + 0.01;
    const struct Case {
        const char* name;
        Json planner;
        const char* sentence;
    } groundCases[] = {
        {"spread", laidOutPlanner(far), "Flächen liegen zu weit auseinander."},
        {"address", laidOutPlanner(address), "Adresse und Flächen passen nicht zusammen."},
        {"surfaces", elevenLaid, "Höchstens 20 elektrische Teilflächen; jede Ost/West-Fläche benötigt zwei."},
    };
    for (const Case& c : groundCases) {
        EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(ground, c.planner); }), c.sentence) << c.name;
    }

    // maxKwp is checked again against the planner handed in.
    Json limited = laidOutPlanner(planner);
    // Set after the layout, so the 24 modules with 11.76 kWp are already placed when the limit of
    // 10 appears. A limit equal to the power, as tried next, is accepted.
    limited["maxKwp"] = 10.0;
    EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(project, limited); }),
              "Belegung überschreitet die maximale Anlagenleistung. Erneut platzieren.");
    limited["maxKwp"] = 24 * 0.49;
    EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(project, limited); }), "");
}

// A park's areas meet the document's 1.000 kWp per electrical surface and
// 5.000 modules per project: the refusal names the area, its power and the way out.
TEST(LayoutAdoption, ParkAreasOverTheSurfaceLimits) {
    // Power and module count are given freely and need not fit the roof. An empty message means
    // the layout is adopted.
    struct Case {
        const char* name;
        double kwp;
        std::int64_t count;
        bool eastWest;
        std::string message;
    };
    // The power limit applies to each electrical surface, so an east-west area counts by halves:
    // 1800 kWp gives 900 per half and passes, 2400 gives 1200 and is refused. Exactly 1000 passes.
    // The 4999 modules of the first case stay under 5000, so only its power can be the reason; the
    // last case has 990 kWp and fails on its 8352 modules alone.
    const Case cases[] = {
        {"one area of 3.591 kWp", 3591.36, 4999, false,
         "Fläche „Feld Nord“: 3.591,36 kWp; eine Belegungsfläche trägt höchstens 1.000 kWp. Fläche teilen "
         "(höchstens 20 Flächen)."},
        {"an east-west area halves its power", 1800.0, 4000, true, ""},
        {"an east-west half over the limit", 2400.0, 4000, true,
         "Fläche „Feld Nord · Ost“: 1.200,00 kWp; eine Belegungsfläche trägt höchstens 1.000 kWp. Fläche teilen "
         "(höchstens 20 Flächen)."},
        {"exactly 1.000 kWp", 1000.0, 2500, false, ""},
        {"8.352 modules under the area limit", 990.0, 8352, false,
         "Belegung: 8.352 Module; ein Projekt fasst höchstens 5.000 Module. Flächen verkleinern oder den Park auf "
         "mehrere Projekte aufteilen."},
    };
    for (const Case& c : cases) {
        Json planner = basePlanner(2, "portrait");
        planner["roofs"].push_back(c.eastWest ? eastWestRoof("a", 0, 0) : southRoof("a", 10, 6));
        planner["roofs"][0]["name"] = "Feld Nord";
        Json laid = laidOutPlanner(planner);
        // Overwrites the calculated result, as a real layout with thousands of modules would be
        // slow and hard to hit exactly.
        laid["roofs"][0]["result"]["kwp"] = c.kwp;
        laid["roofs"][0]["result"]["count"] = c.count;
        EXPECT_EQ(messageOf([&] { adoptLayoutIntoProject(projectWith(planner), laid); }), c.message) << c.name;
    }
}

// The project keeps its city name only while its stored position is near the roofs. A planner
// address takes precedence over it, and with neither the name falls back to "Koordinatenstandort".
TEST(LayoutAdoption, ThePlaceChosenForTheProjectKeepsItsName) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6));
    const Json laid = laidOutPlanner(planner);
    // 0.027° north is about 3 km, 0.09° about 10 km.
    struct Case {
        const char* name;
        Json location;
        Json address;
        const char* city;
    };
    const Case cases[] = {
        {"roof near the chosen place", Json{{"lat", kOrigin.lat + 0.027}, {"lon", kOrigin.lng}, {"city", "Kassel"}},
         nullptr, "Kassel"},
        {"roof far from it", Json{{"lat", kOrigin.lat + 0.09}, {"lon", kOrigin.lng}, {"city", "Kassel"}}, nullptr,
         "Koordinatenstandort"},
        {"no name stored", Json{{"lat", kOrigin.lat}, {"lon", kOrigin.lng}, {"city", ""}}, nullptr,
         "Koordinatenstandort"},
        {"no position stored", Json{{"city", "Kassel"}}, nullptr, "Koordinatenstandort"},
        {"the planner address wins", Json{{"lat", kOrigin.lat}, {"lon", kOrigin.lng}, {"city", "Kassel"}},
         Json{{"street", "Hauptstraße 1"}, {"postcode", "34225"}, {"city", "Baunatal"}, {"state", "Hessen"},
              {"lat", kOrigin.lat}, {"lng", kOrigin.lng}},
         "Baunatal"},
    };
    for (const Case& c : cases) {
        Json project = projectWith(planner);
        // Replaces the whole location, so keys left out of a case, such as the position, are
        // really absent.
        project["location"] = c.location;
        Json withAddress = laid;
        // The address is put on the finished layout, since adoption reads it from the planner it
        // is handed. A null address means none was given.
        withAddress["address"] = c.address;
        const Json adopted = adoptLayoutIntoProject(project, withAddress);
        EXPECT_EQ(adopted["location"]["city"], c.city) << c.name;
        // Whichever name wins, the position comes from the roofs, even when the project had none.
        EXPECT_NEAR(adopted["location"]["lat"].get<double>(), kOrigin.lat, 0.001) << c.name;
    }
}

// Covers what a ground area with trackers adds: the ground cover ratio on the electrical surface,
// and the table heights and terrain stamp in the snapshot.
TEST(LayoutAdoption, TrackersTerrainAndTableDepth) {
    Json planner = basePlanner(2, "portrait");
    planner["shadingModel"] = "scene3d";
    Json terrain = parseJson(R"({"version": 1, "mode": "grid", "source": "Vermessung", "sourceDate": "2024-01-01",
        "datum": "DHHN2016", "review": "", "accuracyM": 0.1, "horizontalAccuracyM": 0.5,
        "east": [-10.0, 60.0], "north": [-10.0, 60.0], "heights": [[100.0, 101.0], [100.5, 101.5]]})");
    // Ties the height grid to the same origin as the area. The grid runs from -10 to 60 m both
    // ways and so covers the whole 40 × 40 m field.
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    planner["terrain"] = terrain;
    Json ground = withTable(roofRecord("g", rectangle(0, 0, 40, 40), "ground", 0, -90), 4, 1, 0.5, 3.0);
    ground["tracker"] = parseJson(R"({"enabled": true, "backtrack": true, "confirmed": true, "maxAngle": 55,
        "source": "Datenblatt", "review": ""})");
    planner["roofs"].push_back(ground);
    const Json laid = laidOutPlanner(planner);
    const Json adopted = adoptLayoutIntoProject(projectWith(planner), laid);
    const Json& surface = adopted["system"]["surfaces"][0];
    const double depth = tableDepthOfRoof(laid["roofs"][0], laid);
    EXPECT_NEAR(depth, 1.762, 1e-12);
    // Table depth divided by depth plus the 3.0 m row gap: 1.762 / 4.762 is about 0.37.
    EXPECT_NEAR(surface["tracker"]["gcr"].get<double>(), depth / (depth + 3.0), 1e-12);
    const Json& entry = adopted["roof"]["surfaces"][0];
    EXPECT_EQ(entry["lowerEdgeM"], 0.15);
    EXPECT_EQ(entry["baseHeightM"], 0.0);
    EXPECT_EQ(entry["tableHeights"], laid["roofs"][0]["result"]["tableHeights"]);
    // The stamp has to be reproducible from the terrain alone.
    EXPECT_EQ(adopted["roof"]["terrainStamp"], computeTerrainStamp(terrain));

    Json disabled = laid;
    // The tracker data stays in place and only the switch is off, which has to give a ratio of 0
    // and not the calculated one.
    disabled["roofs"][0]["tracker"]["enabled"] = false;
    EXPECT_EQ(adoptLayoutIntoProject(projectWith(planner), disabled)["system"]["surfaces"][0]["tracker"]["gcr"], 0.0);
}

// Starts from one adopted project and changes a copy for each case. An empty message means the
// adopted surfaces still match the planner.
TEST(AdoptedLayout, CheckAgainstAFreshAdoption) {
    Json planner = basePlanner(2, "portrait");
    Json roof = southRoof("a", 10, 6);
    roof["roofTilt"] = 30;
    // Present but null, so that the key gets into the snapshot and can be removed below.
    roof["dormerKind"] = nullptr;
    planner["roofs"].push_back(roof);
    const Json adopted = adoptLayoutIntoProject(projectWith(planner), laidOutPlanner(planner));
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(adopted); }), "");

    // Older adoptions without some provenance keys still count as current.
    Json older = adopted;
    older["roof"]["surfaces"][0].erase("roofTilt");
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(older); }), "");
    // Not every absent key is forgiven: roofTilt may be missing, but without dormerKind the layout
    // counts as stale although its value was null.
    older["roof"]["surfaces"][0].erase("dormerKind");
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(older); }), kStale);

    // 6 and 6.0 compare equal.
    Json whole = adopted;
    // Stored as an integer, where adoption wrote 490.0.
    whole["system"]["surfaces"][0]["moduleWp"] = 490;
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(whole); }), "");

    Json power = adopted;
    // Changes the module power in the planner only, while the adopted surfaces still carry 490 Wp.
    power["planner"]["spec"]["wp"] = 500;
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(power); }), kStale);
    Json city = adopted;
    // An address entered after the adoption does not make the layout stale, as it changes the
    // place name but no surface.
    city["planner"]["address"] = Json{{"street", "Markt 1"}, {"postcode", "53111"}, {"city", "Bonn"}, {"state", "NRW"},
                                      {"lat", kOrigin.lat}, {"lng", kOrigin.lng}};
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(city); }), "");
    Json noSnapshot = adopted;
    noSnapshot.erase("roof");
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(noSnapshot); }), kStale);
    // A layout that no longer lays out passes its own message on.
    Json broken = adopted;
    // The margin may be 0 to 10, so the check fails while laying out again. Its own sentence comes
    // through and is not replaced by the general one.
    broken["planner"]["margin"] = 20;
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(broken); }),
              "Randabstand: gültige Zahl von 0 bis 10 erforderlich.");
    // A ground project names its own layout.
    Json ground = power;
    // Built on the copy with the changed module power, so the layout is stale for the same reason
    // and only the wording differs.
    ground["system"]["installationType"] = "ground";
    EXPECT_EQ(messageOf([&] { checkAdoptedLayoutIsCurrent(ground); }),
              "Flächenbelegung und übernommene Anlagenflächen stimmen nicht überein. Belegung erneut übernehmen.");
}
