/*
 * Checks the lookup of monthly irradiation for a site and the steps it falls back through:
 * interpolation between grid nodes, then the nearest node, then the nearest city, then a format
 * error. The source text of a result tells which step answered, so most tests compare it before
 * the values. A small made-up grid gives results that can be worked out by hand, and the shipped
 * data is then checked for coverage and known values. The last tests cover the range check in
 * front of the lookup and the writing of a site into a project.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/format_error.hpp"
#include "document/json.hpp"
#include "geodata/reference_irradiation.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Twelve monthly values base, base+1, ... so corners are told apart.
Json months(double base) {
    // Each list rises by 1 per month, and normalised weights add up to 1, so an interpolated month
    // 11 is month 0 plus 11 before rounding.
    Json list = Json::array();
    for (int m = 0; m < 12; ++m) list.push_back(base + m);
    return list;
}

// A 0.5° grid around 50–51° N, 7–8° E and two reference cities.
Json smallReferenceData() {
    Json points = Json::object();
    points["50.0,7.0"] = months(10.0);
    points["50.0,7.5"] = months(20.0);
    points["50.5,7.0"] = months(30.0);
    points["50.5,7.5"] = months(40.0);
    points["51.0,7.0"] = months(50.0);
    // The key exists but holds null, which has to count as a missing corner just like an absent
    // key.
    points["51.0,7.5"] = nullptr;
    Json data = Json::object();
    data["grid"] = Json{{"step", 0.5}, {"points", points}};
    // The quarter fractions would not survive rounding to one decimal, so a result of 1.25 or 2.25
    // proves that a city's values were copied as stored.
    data["cities"] = Json::array({
        Json{{"name", "Köln"}, {"lat", 50.938}, {"lon", 6.96}, {"nrw", true}, {"ghi", months(1.25)}},
        Json{{"name", "Bonn"}, {"lat", 50.737}, {"lon", 7.098}, {"nrw", true}, {"ghi", months(2.25)}},
    });
    return data;
}

// The month index m starts at 0. at() throws on a missing key or index, so an incomplete record
// fails the test.
double month(const Json& record, int m) { return record.at("ghiMonthly").at(m).get<double>(); }

TEST(ReferenceIrradiationLookup, NodeKeysHaveOneDecimalAndANodeGivesItsOwnValues) {
    // The node at 50.5° N, 7° E is stored under the key 50.5,7.0.
    const Json r = lookupReferenceIrradiation(smallReferenceData(), 50.5, 7.0);
    // The three entries are source, ghiMonthly and nrw; a further key in the record would fail
    // here.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.at("source"), "CM SAF SARAH, 0,2°-Raster interpoliert");
    for (int m = 0; m < 12; ++m) EXPECT_DOUBLE_EQ(month(r, m), 30.0 + m);
    EXPECT_EQ(r.at("nrw"), true);
}

TEST(ReferenceIrradiationLookup, InterpolatesBilinearlyAndRoundsToOneDecimal) {
    // fy = 0.2, fx = 0.6: weights 0.32, 0.48, 0.08, 0.12 on 10, 20, 30, 40.
    const Json r = lookupReferenceIrradiation(smallReferenceData(), 50.1, 7.3);
    // The source text names a 0,2° grid although this grid has a step of 0.5: the wording is fixed
    // and not derived from the data.
    EXPECT_EQ(r.at("source"), "CM SAF SARAH, 0,2°-Raster interpoliert");
    // 0.32·10 + 0.48·20 + 0.08·30 + 0.12·40 = 3.2 + 9.6 + 2.4 + 4.8 = 20.
    EXPECT_DOUBLE_EQ(month(r, 0), 20.0);
    EXPECT_DOUBLE_EQ(month(r, 11), 31.0);
    // fy = 0.469, fx = 0.1356: 10 + 10·fx + 20·fy = 20.736 → 20.7.
    const Json q = lookupReferenceIrradiation(smallReferenceData(), 50.2345, 7.0678);
    EXPECT_DOUBLE_EQ(month(q, 0), 20.7);
    EXPECT_DOUBLE_EQ(month(q, 11), 31.7);
}

TEST(ReferenceIrradiationLookup, RenormalisesOverThePresentCorners) {
    // Cell 50.5–51.0 / 7.0–7.5 lacks its north-east corner (null).
    // fy = fx = 0.5: three corners of weight 0.25 on 30, 40, 50 → 40.
    const Json r = lookupReferenceIrradiation(smallReferenceData(), 50.75, 7.25);
    EXPECT_EQ(r.at("source"), "CM SAF SARAH, 0,2°-Raster interpoliert");
    // The weighted sum is 0.25·(30 + 40 + 50) = 30, and dividing by the present weight of 0.75
    // gives 40. Without that division the missing corner would pull the value down to 30.
    EXPECT_DOUBLE_EQ(month(r, 0), 40.0);
    EXPECT_EQ(r.at("nrw"), true);
}

TEST(ReferenceIrradiationLookup, MissingNodeUnderTheSiteFallsBackToTheNearestPoint) {
    Json data = smallReferenceData();
    data["grid"]["points"].erase("50.5,7.0");
    // 12.34 has two decimals and the rest are integers, so rounding or a conversion to floating
    // point would show in the result.
    data["grid"]["points"]["50.5,7.5"] = Json::array({12.34, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // Exactly on the missing node all weight lies on it, so the total is 0
    // although the neighbours exist. Nearest: 50.5,7.5 at 0.5·111·cos(50.5°) km.
    const Json r = lookupReferenceIrradiation(data, 50.5, 7.0);
    // 0.5·111·cos(50.5°) is about 35.3 km. The nodes half a degree north and south are 55.5 km
    // away, so the eastern one wins.
    EXPECT_EQ(r.at("source"), "CM SAF SARAH, nächster Rasterpunkt (35 km)");
    // Copied as stored: not rounded, integers stay integers.
    EXPECT_DOUBLE_EQ(month(r, 0), 12.34);
    EXPECT_TRUE(r.at("ghiMonthly").at(1).is_number_integer());
}

TEST(ReferenceIrradiationLookup, SmallPresentWeightUsesTheNearestPoint) {
    // Only the north-east corner 50.5,7.5 of the cell exists, weight 0.2·0.2 = 0.04.
    Json points = Json::object();
    points["50.5,7.5"] = months(40.0);
    Json data = smallReferenceData();
    data["grid"]["points"] = points;
    const Json r = lookupReferenceIrradiation(data, 50.1, 7.1);
    // 0.4° north is 44.4 km and 0.4° east about 28.5 km, together about 52.8 km. A corner weight
    // of 0.04 is too little to interpolate while 0.09 below is enough, so the threshold lies
    // between them.
    EXPECT_EQ(r.at("source"), "CM SAF SARAH, nächster Rasterpunkt (53 km)");
    EXPECT_DOUBLE_EQ(month(r, 0), 40.0);
    // fy = fx = 0.3: weight 0.09 is enough to interpolate.
    EXPECT_EQ(lookupReferenceIrradiation(data, 50.15, 7.15).at("source"),
              "CM SAF SARAH, 0,2°-Raster interpoliert");
}

TEST(ReferenceIrradiationLookup, NearestPointMustLieCloserThanSixtyKilometres) {
    // Neither site can interpolate from the single node left: seen from 50.5° N it has weight 0,
    // and the cell around 50.4° N does not include it.
    Json data = smallReferenceData();
    Json points = Json::object();
    points["51.0,7.0"] = months(50.0);
    data["grid"]["points"] = points;
    // 0.5° north = 55.5 km: taken.
    EXPECT_EQ(lookupReferenceIrradiation(data, 50.5, 7.0).at("source"),
              "CM SAF SARAH, nächster Rasterpunkt (56 km)");
    // 0.6° north = 66.6 km: the nearest city instead (Bonn, 0.337° N and 0.098° E).
    const Json r = lookupReferenceIrradiation(data, 50.4, 7.0);
    // Bonn is about 37.4 km north and 6.9 km east of the site, together 38 km. Köln, 0.538° north,
    // is almost 60 km away.
    EXPECT_EQ(r.at("source"), "CM SAF SARAH (Bonn, 38 km entfernt)");
    EXPECT_DOUBLE_EQ(month(r, 0), 2.25);
}

// The twin has the same coordinates but comes later in the list, so a later city may replace the
// best one only if it is strictly closer. Its base of 99 would give away a wrong choice.
TEST(ReferenceIrradiationLookup, CityFallbackTakesTheFirstOfEqualDistances) {
    Json data = smallReferenceData();
    data["grid"]["points"] = Json::object();
    Json twin = data["cities"][0];
    twin["name"] = "Köln-Zwilling";
    twin["ghi"] = months(99.0);
    data["cities"].push_back(twin);
    const Json r = lookupReferenceIrradiation(data, 50.938, 6.96);
    EXPECT_EQ(r.at("source"), "CM SAF SARAH (Köln, 0 km entfernt)");
    EXPECT_DOUBLE_EQ(month(r, 0), 1.25);
}

TEST(ReferenceIrradiationLookup, UnusableGridStepSkipsTheInterpolation) {
    // Zero, negative, null and text steps cannot define a cell. The nearest-node search does not
    // need the step, and the site lies on a node, hence 0 km.
    for (const Json& step : {Json(0), Json(-0.5), Json(nullptr), Json("0.5")}) {
        Json data = smallReferenceData();
        data["grid"]["step"] = step;
        EXPECT_EQ(lookupReferenceIrradiation(data, 50.5, 7.0).at("source"),
                  "CM SAF SARAH, nächster Rasterpunkt (0 km)")
            << writeJson(step);
    }
}

TEST(ReferenceIrradiationLookup, NoGridAndNoCitiesFailsInAnOrderlyWay) {
    // Not just empty: the keys for grid and cities are absent, and the lookup has to cope with
    // that before it reports the error.
    Json data = Json::object();
    try {
        lookupReferenceIrradiation(data, 50.5, 7.0);
        FAIL() << "expected a format error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Für diesen Standort liegen keine Einstrahlungswerte vor.");
    }
}

TEST(ReferenceIrradiationLookup, NrwBoxExcludesItsBounds) {
    struct Case {
        double lat, lon;
        bool inside;
    };
    // Except for the last case, one coordinate lies well inside, so the other alone decides. In
    // the last one 52.52° N is within the box and 13.405° E is not.
    const Case cases[] = {
        {51.0, 7.0, true},   {50.32, 7.0, false}, {50.3200001, 7.0, true}, {52.54, 7.0, false},
        {52.5399, 7.0, true}, {51.0, 5.86, false}, {51.0, 9.47, false},    {51.0, 9.4699, true},
        {52.52, 13.405, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInNrwBox(c.lat, c.lon), c.inside) << c.lat << ", " << c.lon;
        // The flag follows the site and not the record that supplied the values: 52.52, 13.405
        // falls back to a city marked nrw and still yields false. That city is hundreds of
        // kilometres away, so the 60 km bound of the grid nodes does not apply to cities.
        EXPECT_EQ(lookupReferenceIrradiation(smallReferenceData(), c.lat, c.lon).at("nrw"), c.inside);
    }
}

// ---- on the shipped reference data ----

class ShippedIrradiation : public ::testing::Test {
protected:
    // Loaded once and shared by the tests of this suite. They get it through a const reference, so
    // no test can change it for the next one.
    static void SetUpTestSuite() { data_ = new Json(loadReferenceData(assetsDirectory())); }
    static void TearDownTestSuite() {
        delete data_;
        // Cleared so that no freed pointer is left behind if the suite is set up again in the same
        // process.
        data_ = nullptr;
    }
    static const Json& data() { return *data_; }
    static Json* data_;
};
// A static member that is not inline needs this definition outside the class, or the program does
// not link.
Json* ShippedIrradiation::data_ = nullptr;

// get<double>() throws on null or text, so summing also checks that the entries are numbers.
double yearSum(const Json& list) {
    double s = 0.0;
    for (const Json& v : list) s += v.get<double>();
    return s;
}

// The site is a grid node, so its stored values come through unmixed. At 13.4° E it lies beyond
// the eastern bound of 9.47°, hence nrw is false.
TEST_F(ShippedIrradiation, GridNodeBerlinCheckValues) {
    const Json r = lookupReferenceIrradiation(data(), 52.4, 13.4);
    EXPECT_EQ(r.at("source"), "CM SAF SARAH, 0,2°-Raster interpoliert");
    EXPECT_DOUBLE_EQ(month(r, 5), 175.9);
    EXPECT_NEAR(yearSum(r.at("ghiMonthly")), 1136.0, 0.5);
    EXPECT_EQ(r.at("nrw"), false);
}

TEST_F(ShippedIrradiation, InterpolationAtEveryCityMatchesTheCityValues) {
    // The city values were interpolated from the same grid by the data's
    // provider; ours may differ only by the last rounding.
    for (const Json& city : data().at("cities")) {
        const std::string name = city.at("name").get<std::string>();
        const Json r = lookupReferenceIrradiation(data(), city.at("lat").get<double>(),
                                                  city.at("lon").get<double>());
        EXPECT_EQ(r.at("source"), "CM SAF SARAH, 0,2°-Raster interpoliert") << name;
        // Two values with one decimal may differ by a single step of 0.1. The extra 0.0001 absorbs
        // the binary error of that difference.
        for (int m = 0; m < 12; ++m)
            EXPECT_NEAR(month(r, m), city.at("ghi").at(m).get<double>(), 0.1001) << name << " " << m;
    }
}

TEST_F(ShippedIrradiation, WholeSupportedAreaIsCoveredByTheGrid) {
    // The range corners and the western and eastern edges, which lie half a
    // step beyond the outermost grid nodes.
    const double sites[][2] = {{47.0, 5.5}, {47.0, 15.5}, {55.2, 5.5}, {55.2, 15.5}, {51.0, 5.5}, {51.0, 15.5}};
    for (const auto& s : sites) {
        const Json r = lookupReferenceIrradiation(data(), s[0], s[1]);
        EXPECT_EQ(r.at("source"), "CM SAF SARAH, 0,2°-Raster interpoliert") << s[0] << ", " << s[1];
        // Catches a lost renormalisation as well: with half of the weight missing, the yearly sum
        // would drop to about half.
        EXPECT_GT(yearSum(r.at("ghiMonthly")), 900.0);
    }
}

// ---- with the range check (validateSiteCoordinates comes from the geometry side) ----

TEST(ReferenceMonthlyIrradiation, AcceptsTheRangeBoundsAndRefusesBeyond) {
    // Both bounds belong to the range. The two corner sites are far from the small grid and get
    // their values from a city, so these calls depend on the range check and not on grid coverage.
    const Json data = smallReferenceData();
    EXPECT_NO_THROW(referenceMonthlyIrradiation(data, 47.0, 5.5));
    EXPECT_NO_THROW(referenceMonthlyIrradiation(data, 55.2, 15.5));
    // The engine's operation answers from the data it holds.
    EXPECT_EQ(writeJson(referenceMonthlyIrradiation(CalculationEngine(data), 50.75, 7.25)),
              writeJson(lookupReferenceIrradiation(data, 50.75, 7.25)));
    struct Case {
        double lat, lon;
        const char* message;
    };
    // NaN compares false with everything, so a check for "too small or too large" alone would let
    // it pass. With both coordinates out of range, as in the last case, the latitude is reported.
    const Case cases[] = {
        {55.2000001, 10.0, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {46.9, 10.0, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {NAN, 10.0, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {50.0, 15.6, "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich."},
        {90.0, 200.0, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
    };
    for (const Case& c : cases) {
        try {
            referenceMonthlyIrradiation(data, c.lat, c.lon);
            // ADD_FAILURE lets the remaining cases run, whereas FAIL would leave the test at the
            // first one.
            ADD_FAILURE() << "accepted " << c.lat << ", " << c.lon;
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The old city, source, monthly values and nrw flag differ from what a lookup in the small data
// gives, so a field that was not rewritten stands out. The note is a key that the location update
// does not know.
Json projectWithStoredWeather() {
    Json project = Json::object();
    project["kind"] = "solkit.project";
    project["location"] = Json{{"mode", "city"},   {"city", "Alt"},     {"lat", 48.0},
                               {"lon", 11.0},      {"ghiMonthly", months(0.0)},
                               {"source", "alt"},  {"nrw", false},      {"weather", Json::object()},
                               {"weatherYears", Json::object()},        {"note", "bleibt"}};
    project["roof"] = Json{{"surfaces", Json::array()}};
    return project;
}

TEST(SetProjectLocation, WritesTheSiteAndDropsStoredWeatherAndRoof) {
    Json project = projectWithStoredWeather();
    setProjectLocation(project, smallReferenceData(), "Bonn", 50.75, 7.25);
    const Json& loc = project.at("location");
    EXPECT_FALSE(loc.contains("weather"));
    EXPECT_FALSE(loc.contains("weatherYears"));
    EXPECT_EQ(loc.at("mode"), "custom");
    EXPECT_EQ(loc.at("city"), "Bonn");
    EXPECT_DOUBLE_EQ(loc.at("lat").get<double>(), 50.75);
    EXPECT_TRUE(loc.at("lon").is_number_float());
    // The same site as in the renormalising test, so the expected 40 is the mean of 30, 40 and 50.
    EXPECT_DOUBLE_EQ(loc.at("ghiMonthly").at(0).get<double>(), 40.0);
    EXPECT_EQ(loc.at("source"), "CM SAF SARAH, 0,2°-Raster interpoliert");
    EXPECT_EQ(loc.at("nrw"), true);
    // The location is updated in place: replacing the whole object would lose keys such as this
    // one.
    EXPECT_EQ(loc.at("note"), "bleibt");
    // The roof key has to stay with the value null. Asserting its presence first keeps at() below
    // from throwing.
    ASSERT_TRUE(project.contains("roof"));
    EXPECT_TRUE(project.at("roof").is_null());
}

// 60° N is beyond the limit of 55.2°. The coordinates have to be checked before the first write,
// or a refused call would leave a half-changed project without its weather.
TEST(SetProjectLocation, RefusedCoordinatesKeepTheStoredWeather) {
    Json project = projectWithStoredWeather();
    EXPECT_THROW(setProjectLocation(project, smallReferenceData(), "Weit weg", 60.0, 7.0), FormatError);
    const Json& loc = project.at("location");
    EXPECT_TRUE(loc.contains("weather"));
    EXPECT_TRUE(loc.contains("weatherYears"));
    EXPECT_EQ(loc.at("city"), "Alt");
    EXPECT_EQ(loc.at("source"), "alt");
    EXPECT_FALSE(project.at("roof").is_null());
}

}  // namespace
}  // namespace vantero
