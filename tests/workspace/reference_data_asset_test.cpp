/*
 * Pins the content of the shipped reference data: irradiation grid and cities, load profiles, heat
 * pump and charging shapes, and feed-in tariffs. The fixture parses the asset once for the whole
 * suite, and the tests read that one object through a const reference, so they do not depend on
 * each other's order. The free helpers check list shapes, sum lists, find a city and work out a
 * tariff on their own, without calling the program's lookup code. Known single values catch a
 * wrong number, while the shape rules catch a changed layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// The reference data as the program ships it (the build's assets folder).
class ShippedReferenceData : public ::testing::Test {
protected:
    // Held by raw pointer because the suite hooks are static; data() is usable only between this
    // hook and TearDownTestSuite, which deletes the object.
    static void SetUpTestSuite() { data_ = new Json(loadReferenceData(assetsDirectory())); }
    static void TearDownTestSuite() {
        delete data_;
        data_ = nullptr;
    }
    static const Json& data() { return *data_; }
    static Json* data_;
};
Json* ShippedReferenceData::data_ = nullptr;

// The length must match exactly, since the lists stand for fixed slots such as 12 months or 24
// hours. Integers and floats both count as numbers.
bool isNumberList(const Json& list, std::size_t size) {
    if (!list.is_array() || list.size() != size) return false;
    for (const Json& v : list)
        if (!v.is_number()) return false;
    return true;
}

// "lat,lon", both with exactly one decimal.
bool isOneDecimalPair(const std::string& key) {
    const auto comma = key.find(',');
    if (comma == std::string::npos) return false;
    for (const std::string& part : {key.substr(0, comma), key.substr(comma + 1)}) {
        const auto dot = part.find('.');
        // size minus dot counts the dot and what follows it, so 2 means one character after the
        // dot: "52.4" gives 4 - 2 = 2, while "52.40" gives 3 and fails. A part that starts with
        // the dot is refused too.
        if (dot == std::string::npos || dot == 0 || part.size() - dot != 2) return false;
    }
    return true;
}

double sum(const Json& list) {
    double s = 0.0;
    for (const Json& v : list) s += v.get<double>();
    return s;
}

// Returns a reference into data, so it lives only as long as data does. An unknown name throws and
// thereby fails the calling test.
const Json& city(const Json& data, const std::string& name) {
    for (const Json& c : data.at("cities"))
        if (c.at("name") == name) return c;
    throw std::runtime_error("no city " + name);
}

// The statutory rate as the tariff lookup derives it: the first period
// holding the date (ISO texts compare as dates), capacity-weighted classes.
double feedInRate(const Json& data, const std::string& date, bool fullFeedIn, double kwp) {
    for (const Json& p : data.at("eegPeriods")) {
        // Both ends belong to the period: only a date before from or after to is skipped.
        if (p.at("from").get<std::string>() > date || date > p.at("to").get<std::string>()) continue;
        const Json& rates = p.at(fullFeedIn ? "voll" : "teil");
        const Json& bounds = data.at("eegClasses");
        double remaining = kwp, previous = 0.0, total = 0.0;
        for (std::size_t j = 0; j < bounds.size() && remaining > 0; ++j) {
            // The bounds are cumulative, so a class is as wide as its bound minus the previous
            // one. With bounds 10, 40, 100 and 15 kWp the first class takes min(15, 10 - 0) = 10
            // and the second min(5, 40 - 10) = 5, which ends the loop.
            const double width = std::min(remaining, bounds[j].get<double>() - previous);
            total += rates[j].get<double>() * width;
            remaining -= width;
            previous = bounds[j].get<double>();
        }
        // Dividing by kwp turns the sum into a weighted mean, so kwp must be above zero. Rounding
        // to three decimals also removes floating-point residue.
        return std::round(total / kwp * 1000.0) / 1000.0;
    }
    // No period holds the date. NaN is unequal even to itself, so callers have to test for it with
    // std::isnan.
    return NAN;
}

TEST_F(ShippedReferenceData, IrradiationCheckValues) {
    const Json& grid = data().at("grid");
    EXPECT_DOUBLE_EQ(grid.at("step").get<double>(), 0.2);
    // Nodes are found by text, so the key must be spelled as in the asset, including the one
    // decimal.
    const Json& node = grid.at("points").at("52.4,13.4");
    EXPECT_DOUBLE_EQ(node.at(5).get<double>(), 175.9);
    EXPECT_NEAR(sum(node), 1136.0, 0.5);
    EXPECT_NEAR(sum(city(data(), "Berlin").at("ghi")), 1126.0, 0.5);
    EXPECT_NEAR(sum(city(data(), "München").at("ghi")), 1217.0, 0.5);
    EXPECT_NEAR(sum(city(data(), "Hamburg").at("ghi")), 1052.0, 0.5);
}

TEST_F(ShippedReferenceData, GridAndCitiesHaveTheShapesTheLookupReads) {
    const Json& points = data().at("grid").at("points");
    // Latitudes 47.0 to 55.4 in steps of 0.2 make 43 values and longitudes 5.6 to 15.4 make 50, so
    // a full grid has 2150 nodes.
    EXPECT_EQ(points.size(), 43u * 50u);
    for (const auto& [key, values] : points.items()) {
        EXPECT_TRUE(isOneDecimalPair(key)) << key;
        EXPECT_TRUE(isNumberList(values, 12)) << key;
    }
    // The south-west and north-east corners pin the extent, which the count alone would not.
    ASSERT_TRUE(points.contains("47.0,5.6"));
    ASSERT_TRUE(points.contains("55.4,15.4"));
    const Json& cities = data().at("cities");
    EXPECT_EQ(cities.size(), 50u);
    for (const Json& c : cities) {
        EXPECT_TRUE(c.at("name").is_string());
        // The coordinates must be written with a decimal point in the asset: 52 would be parsed as
        // an integer and fail here.
        EXPECT_TRUE(c.at("lat").is_number_float() && c.at("lon").is_number_float());
        EXPECT_TRUE(c.at("nrw").is_boolean());
        EXPECT_TRUE(isNumberList(c.at("ghi"), 12)) << c.at("name").get<std::string>();
    }
}

TEST_F(ShippedReferenceData, NrwFlagFollowsTheLandNotTheBox) {
    EXPECT_EQ(city(data(), "Köln").at("nrw"), true);
    EXPECT_EQ(city(data(), "Aachen").at("nrw"), true);
    EXPECT_EQ(city(data(), "Berlin").at("nrw"), false);
    // Osnabrück lies inside the coordinate box but in Niedersachsen.
    EXPECT_EQ(city(data(), "Osnabrück").at("nrw"), false);
    // The total also catches a wrong flag on a city that is not named above.
    int inNrw = 0;
    for (const Json& c : data().at("cities")) inNrw += c.at("nrw").get<bool>() ? 1 : 0;
    EXPECT_EQ(inNrw, 9);
}

TEST_F(ShippedReferenceData, LoadProfileCheckValuesAndShape) {
    // Hour 0 of the H0 winter workday is the mean of its quarter hours
    // 67.6, 60.8, 54.9 W (check values) and 49.92 W (the fourth, from the source).
    const Json& h0 = data().at("profiles").at("h0");
    // The four quarter hours add up to 233.22, so the expected mean is 58.305 W.
    EXPECT_NEAR(h0.at("winter").at("weekday").at(0).get<double>(), (67.6 + 60.8 + 54.9 + 49.92) / 4, 0.03);
    const Json& names = data().at("profileNames");
    ASSERT_TRUE(names.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, label] : names.items()) {
        keys.push_back(key);
        EXPECT_TRUE(label.is_string());
    }
    // Relies on Json keeping the key order of the asset: h0 has to be the first entry there.
    EXPECT_EQ(keys.front(), "h0");
    EXPECT_EQ(names.at("h0"), "Haushalt (H0)");
    EXPECT_TRUE(names.contains("g0"));
    // Equal sizes, together with the lookup of each key below, mean that names and profiles hold
    // the same keys.
    EXPECT_EQ(data().at("profiles").size(), names.size());
    for (const std::string& key : keys) {
        const Json& p = data().at("profiles").at(key);
        for (const char* season : {"winter", "summer", "transition"})
            for (const char* day : {"weekday", "saturday", "sunday"})
                EXPECT_TRUE(isNumberList(p.at(season).at(day), 24)) << key << " " << season << " " << day;
        // Mean W of a winter workday, times 24 h, is the workday's Wh: a
        // plausible share of 1000 kWh/a.
        const double wh = sum(p.at("winter").at("weekday"));
        // An even spread of 1000 kWh over 365 days would be about 2740 Wh a day; the limits leave
        // room around that for profiles that differ by season and weekday.
        EXPECT_GT(wh, 1000.0) << key;
        EXPECT_LT(wh, 8000.0) << key;
    }
}

TEST_F(ShippedReferenceData, HeatPumpShapes) {
    const Json& month = data().at("heatingMonthShare");
    ASSERT_TRUE(isNumberList(month, 12));
    // The shares split a yearly amount, so they must add up to one whole.
    EXPECT_NEAR(sum(month), 1.0, 1e-9);
    for (const Json& v : month) EXPECT_GE(v.get<double>(), 0.0);
    // Winter months carry most, July and August nothing.
    EXPECT_GT(month.at(0).get<double>(), 0.1);
    EXPECT_DOUBLE_EQ(month.at(6).get<double>(), 0.0);
    const Json& day = data().at("heatPumpDayShape");
    ASSERT_TRUE(isNumberList(day, 24));
    // The 24 factors average 1, so multiplying a day's mean load by them leaves the day's total
    // unchanged.
    EXPECT_NEAR(sum(day) / 24.0, 1.0, 1e-9);
    // Night setback: less at 2 h than at 7 h.
    EXPECT_LT(day.at(2).get<double>(), day.at(7).get<double>());
}

TEST_F(ShippedReferenceData, ChargingWindowsAreTheDocumentedAssumption) {
    const Json& w = data().at("evChargingWindows");
    // Each entry is the hour at which a slot begins, so 10 to 16 Uhr is 10 to 15 and 16 is not
    // listed.
    const std::vector<int> daytime{10, 11, 12, 13, 14, 15};
    const std::vector<int> evening{18, 19, 20, 21, 22, 23};
    struct Case {
        const char* mode;
        const char* label;
        // A reference, not a copy, so the two vectors above must outlive the cases.
        const std::vector<int>& weekday;
        const std::vector<int>& weekend;
    };
    const Case cases[] = {
        {"daytime", "Tagsüber (10 bis 16 Uhr)", daytime, daytime},
        {"evening", "Abends (18 bis 24 Uhr)", evening, evening},
        {"mixed", "Werktags abends, sonst tagsüber", evening, daytime},
    };
    EXPECT_EQ(w.size(), 3u);
    for (const Case& c : cases) {
        const Json& set = w.at(c.mode);
        EXPECT_EQ(set.at("label"), c.label);
        EXPECT_EQ(set.at("weekday").get<std::vector<int>>(), c.weekday) << c.mode;
        EXPECT_EQ(set.at("weekend").get<std::vector<int>>(), c.weekend) << c.mode;
        // The conversion to int above would also accept 10.0, so the stored number kind is checked
        // separately.
        EXPECT_TRUE(set.at("weekday").at(0).is_number_integer());
    }
}

TEST_F(ShippedReferenceData, FeedInTariffCheckValues) {
    // 8 kWp stays within the first class, so the result is that class's rate itself.
    EXPECT_DOUBLE_EQ(feedInRate(data(), "2025-03-01", false, 8.0), 7.94);
    // 15 kWp mixes 10 kWp at the first rate with 5 kWp at the second, which pulls the mean below
    // 7.94.
    EXPECT_NEAR(feedInRate(data(), "2025-03-01", false, 15.0), 7.59, 0.005);
    EXPECT_DOUBLE_EQ(feedInRate(data(), "2023-06-01", true, 10.0), 13.0);
    // Both ends of the covered commissioning dates.
    EXPECT_DOUBLE_EQ(feedInRate(data(), "2022-07-30", false, 10.0), 8.2);
    EXPECT_TRUE(std::isnan(feedInRate(data(), "2022-07-29", false, 10.0)));
    EXPECT_FALSE(std::isnan(feedInRate(data(), "2028-01-31", false, 10.0)));
    EXPECT_TRUE(std::isnan(feedInRate(data(), "2028-02-01", false, 10.0)));
}

TEST_F(ShippedReferenceData, FeedInPeriodsAreContiguousAndMatchTheClasses) {
    const Json& bounds = data().at("eegClasses");
    EXPECT_EQ(bounds, parseJson("[10, 40, 100]"));
    // Json compares 10 and 10.0 as equal, so the comparison above does not show that the bounds
    // are integers.
    EXPECT_TRUE(bounds.at(0).is_number_integer());
    const Json& periods = data().at("eegPeriods");
    ASSERT_GE(periods.size(), 1u);
    std::string previousTo;
    for (const Json& p : periods) {
        const std::string from = p.at("from").get<std::string>();
        const std::string to = p.at("to").get<std::string>();
        EXPECT_TRUE(isIsoDate(from) && isIsoDate(to));
        EXPECT_LE(from, to);
        // previousTo is empty only for the first period. After that each period must begin later
        // than the last one ended, so no date falls into two periods.
        if (!previousTo.empty()) {
            EXPECT_LT(previousTo, from);
        }
        previousTo = to;
        // One rate per class: the tariff calculation indexes the rates with the position of the
        // bound.
        EXPECT_TRUE(isNumberList(p.at("voll"), bounds.size())) << from;
        EXPECT_TRUE(isNumberList(p.at("teil"), bounds.size())) << from;
        // Surplus feed-in is paid less than full feed-in in every class.
        for (std::size_t j = 0; j < bounds.size(); ++j)
            EXPECT_LT(p.at("teil").at(j).get<double>(), p.at("voll").at(j).get<double>());
    }
    EXPECT_TRUE(data().at("eegSource").is_string());
    EXPECT_EQ(data().at("eegSourceUrl").get<std::string>().rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace vantero
