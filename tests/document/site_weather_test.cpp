/*
 * Checks the rules for weather datasets of a typical year or one historical year, and for sets of
 * several years. Tests start from a valid sealed dataset, change something and compare the
 * FormatError sentence with the expected one, where an empty string means that validation passed.
 * An edit breaks the fingerprint, so editedFailure seals again before it validates; the
 * fingerprint test leaves that step out on purpose. Helpers that validate single datasets fix the
 * clock, so the rule for fetchedAt does not depend on the day of the run.
 */
#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "document/site_weather.hpp"
#include "weather_fixture.hpp"

using namespace vantero;
using vantero::testing::makeWeatherDataset;
using vantero::testing::makeWeatherYears;
using vantero::testing::sealWeather;

namespace {

// Fixed "now" for the fetchedAt rule: 2024-03-05T12:00:00Z.
std::int64_t fixedNow() {
    std::int64_t micros = 0;
    parseIsoInstant("2024-03-05T12:00:00Z", micros);
    return micros;
}

// Gives the text of a FormatError, or an empty string when f runs through. Other exceptions are
// not caught here and fail the calling test.
template <typename F>
std::string failureOf(F&& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

std::string datasetFailure(const Json& d) {
    // Locals are destroyed in reverse order, so the scope ends before the clock it was given.
    FixedClock clock(fixedNow());
    ScopedClock scoped(clock);
    return failureOf([&] { validateWeatherDataset(d); });
}

// Applies an edit and seals the dataset again, so only the edited rule can fail.
template <typename F>
std::string editedFailure(int version, F&& edit) {
    Json d = makeWeatherDataset(version);
    edit(d);
    sealWeather(d);
    return datasetFailure(d);
}

}  // namespace

TEST(SiteWeather, RefusesWrongFormatBeforeAnythingElse) {
    // A list instead of an object gets the format sentence too, and no JSON type error.
    EXPECT_EQ(datasetFailure(Json::array()), "Wetterdatenformat ungültig.");
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["kind"] = "vantero.weather"; }), "Wetterdatenformat ungültig.");
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["version"] = 3; }), "Wetterdatenformat ungültig.");
    // The version must be a number: the text "1" is refused although its digits match.
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["version"] = "1"; }), "Wetterdatenformat ungültig.");
}

TEST(SiteWeather, FingerprintLeavesOutItsOwnEntryOnly) {
    Json d = makeWeatherDataset(1);
    const std::string stamp = weatherFingerprint(d);
    EXPECT_EQ(d["fingerprint"], stamp);
    // The stamp cannot depend on itself, or storing it would make it wrong at once. Overwriting
    // the entry therefore leaves the computed value as it was.
    d["fingerprint"] = "anders";
    EXPECT_EQ(weatherFingerprint(d), stamp);
    // Changes the last of the 8,760 hours, so a fingerprint that stopped early would be noticed.
    d["series"]["wind"][8759] = 3.5;
    EXPECT_NE(weatherFingerprint(d), stamp);
    EXPECT_EQ(stamp.size(), 64u);
}

TEST(SiteWeather, MonthlyGhiSumsTheCalendarMonths) {
    const auto months = monthlyGhiFromWeather(makeWeatherDataset(1));
    // The fixture has 100 in each hour, and the sums are divided by 1,000. January has 744 hours
    // and gives 74.4, February has 672 and gives 67.2, the whole year 876. February has 28 days
    // here even though the dataset names 2020 as its last year.
    EXPECT_DOUBLE_EQ(months[0], 74.4);
    EXPECT_DOUBLE_EQ(months[1], 67.2);
    EXPECT_DOUBLE_EQ(months[11], 74.4);
    double total = 0;
    for (double m : months) total += m;
    EXPECT_NEAR(total, 876.0, 1e-9);

    // Values that are no numbers, and a short series, count as 0.
    Json d = makeWeatherDataset(1);
    // Each edit costs one hour, or 0.1: January loses its first value to text, December its last
    // through the shortened series. Both drop from 74.4 to 74.3.
    d["series"]["ghi"][0] = "100";
    d["series"]["ghi"].erase(d["series"]["ghi"].size() - 1);
    const auto odd = monthlyGhiFromWeather(d);
    EXPECT_DOUBLE_EQ(odd[0], 74.3);
    EXPECT_DOUBLE_EQ(odd[11], 74.3);
    // Even null in place of a dataset gives zeros and no exception.
    EXPECT_DOUBLE_EQ(monthlyGhiFromWeather(Json(nullptr))[5], 0.0);
}

TEST(SiteWeather, MatchesLocationWithin100Metres) {
    const Json d = makeWeatherDataset(1, 2020, 51.0, 10.0);
    const double metresPerDegLat = 110540.0;
    // 99 m and 101 m lie on either side of the limit; 99 m north is about 0.0009 degrees.
    EXPECT_TRUE(weatherMatchesLocation(d, Json(51.0 + 99.0 / metresPerDegLat), Json(10.0)));
    EXPECT_FALSE(weatherMatchesLocation(d, Json(51.0 + 101.0 / metresPerDegLat), Json(10.0)));
    // East-west distance uses the cosine at the given latitude.
    const double metresPerDegLon = 111320.0 * std::cos(51.0 * M_PI / 180.0);
    // At 51 degrees a degree of longitude is about 70,056 m. One point lies east and the other
    // west, so the sign of the difference must not matter.
    EXPECT_TRUE(weatherMatchesLocation(d, Json(51.0), Json(10.0 + 99.0 / metresPerDegLon)));
    EXPECT_FALSE(weatherMatchesLocation(d, Json(51.0), Json(10.0 - 101.0 / metresPerDegLon)));
    // A missing or textual coordinate never counts as a match, while the whole number 51 is as
    // good as 51.0.
    EXPECT_FALSE(weatherMatchesLocation(d, Json(nullptr), Json(10.0)));
    EXPECT_FALSE(weatherMatchesLocation(d, Json(51.0), Json("10.0")));
    EXPECT_TRUE(weatherMatchesLocation(d, Json(51), Json(10)));
}

TEST(SiteWeather, WeatherYearsNeedTheLeastNumberToThirty) {
    // No clock is fixed here, because these sets are expected to fail on their kind, version or
    // number of years.
    const auto failure = [](const Json& set, int least) {
        return failureOf([&] { validateWeatherYears(set, Json(nullptr), Json(nullptr), least); });
    };
    // 31 is one above the upper limit and 1 is one below the least number asked for. The sentence
    // carries that least number, so the call with 1 reads "1 bis 30".
    EXPECT_EQ(failure(makeWeatherYears(1990, 31), 2), "2 bis 30 vollständige historische Wetterjahre erforderlich.");
    EXPECT_EQ(failure(makeWeatherYears(2020, 1), 2), "2 bis 30 vollständige historische Wetterjahre erforderlich.");
    EXPECT_EQ(failure(makeWeatherYears(2020, 0), 1), "1 bis 30 vollständige historische Wetterjahre erforderlich.");
    Json wrongKind = makeWeatherYears(2020, 2);
    // The kind of a single dataset is not accepted for a set.
    wrongKind["kind"] = "vantero.site-weather";
    EXPECT_EQ(failure(wrongKind, 2), "2 bis 30 vollständige historische Wetterjahre erforderlich.");
    Json wrongVersion = makeWeatherYears(2020, 2);
    wrongVersion["version"] = 2;
    EXPECT_EQ(failure(wrongVersion, 2), "2 bis 30 vollständige historische Wetterjahre erforderlich.");
}

// ---- rules behind the site coordinate check --------------------------------

TEST(SiteWeather, ValidDatasetsPass) {
    EXPECT_EQ(datasetFailure(makeWeatherDataset(1)), "");
    EXPECT_EQ(datasetFailure(makeWeatherDataset(2, 2020)), "");
    // The fixture uses "download"; "file-import" is accepted as well, while "upload" fails in the
    // table below.
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["acquisition"] = "file-import"; }), "");
}

TEST(SiteWeather, RulesFailWithTheirSentence) {
    // Lambdas without captures convert to the plain function pointer. The version picks the
    // fixture that has the edited field: "year" or "normalization" exist only in version 2,
    // "monthsSelected" only in version 1. Limits can depend on other fields: with yearMin 2005 a
    // typical year must reach 2014, a span of ten years. In version 2, yearMax 2021 meets its
    // range from 2020 but then fails because it differs from the year.
    const struct {
        int version;
        void (*edit)(Json&);
        const char* message;
    } cases[] = {
        {1, [](Json& d) { d["lat"] = 46.9; }, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {1, [](Json& d) { d["lon"] = "10"; }, "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich."},
        {1, [](Json& d) { d.erase("provider"); }, "Wetterquelle Anbieter: Text mit höchstens 1.500 Zeichen erforderlich."},
        {1, [](Json& d) { d["meteoDatabase"] = std::string(1501, 'x'); },
         "Wetterquelle Meteorologische Datenbank: Text mit höchstens 1.500 Zeichen erforderlich."},
        {1, [](Json& d) { d["acquisition"] = "upload"; }, "Herkunftsweg der Wetterdaten fehlt."},
        {1, [](Json& d) { d["fetchedAt"] = "2024-03-05T10:00:00"; }, "Abrufdatum der Wetterdaten ungültig."},
        {1, [](Json& d) { d["fetchedAt"] = "2024-03-05T11:00:00+01:00"; }, "Abrufdatum der Wetterdaten ungültig."},
        {1, [](Json& d) { d["fetchedAt"] = "2024-02-30T10:00:00Z"; }, "Abrufdatum der Wetterdaten ungültig."},
        {1, [](Json& d) { d["fetchedAt"] = "gestern"; }, "Abrufdatum der Wetterdaten ungültig."},
        {1, [](Json& d) { d["rawSha256"] = std::string(64, 'A'); }, "Quellprüfsumme fehlt."},
        {1, [](Json& d) { d["rawSha256"] = std::string(63, 'a'); }, "Quellprüfsumme fehlt."},
        {1, [](Json& d) { d["timeBasis"] = "MEZ"; }, "Zeitzone oder Horizontangabe ungültig."},
        {1, [](Json& d) { d["useHorizon"] = false; }, "Zeitzone oder Horizontangabe ungültig."},
        {1, [](Json& d) { d["irradianceOffsetHours"] = 1.5; },
         "Zeitversatz der Einstrahlung: gültige Zahl von −1 bis 1 erforderlich."},
        {1, [](Json& d) { d["yearMin"] = 1979; }, "Beginn Wetterzeitraum: gültige Zahl von 1980 bis 2100 erforderlich."},
        {1, [](Json& d) { d["yearMin"] = 2005.5; }, "Beginn Wetterzeitraum: gültige Zahl von 1980 bis 2100 erforderlich."},
        {1, [](Json& d) { d["yearMax"] = 2013; }, "Ende Wetterzeitraum: gültige Zahl von 2014 bis 2100 erforderlich."},
        {2, [](Json& d) { d["yearMax"] = 2019; }, "Ende Wetterzeitraum: gültige Zahl von 2020 bis 2100 erforderlich."},
        {2, [](Json& d) { d["year"] = 2021; }, "Historisches Wetterjahr ungültig."},
        {2, [](Json& d) { d["yearMax"] = 2021; }, "Historisches Wetterjahr ungültig."},
        {2, [](Json& d) { d["normalization"] = ""; }, "Normalisierung des Wetterjahres fehlt."},
        {2, [](Json& d) { d["removedLeapDayGhiKwhM2"] = 36.5; },
         "Entfernte Schalttagstrahlung: gültige Zahl von 0 bis 36 erforderlich."},
        {2, [](Json& d) { d["interpolatedHours"] = 1.5; },
         "Interpolierte Wetterstunden: gültige Zahl von 0 bis 8.760 erforderlich."},
        {1, [](Json& d) { d["monthsSelected"].erase(11); }, "Zwölf Herkunftsmonate erforderlich."},
        {1, [](Json& d) { d["monthsSelected"][3]["month"] = 5; }, "Herkunftsmonat ungültig."},
        {1, [](Json& d) { d["monthsSelected"][3] = 4; }, "Herkunftsmonat ungültig."},
        {1, [](Json& d) { d["monthsSelected"][0]["year"] = 2021; },
         "Herkunftsjahr: gültige Zahl von 2005 bis 2020 erforderlich."},
        {1, [](Json& d) { d["monthsSelected"][0]["year"] = 2006.5; },
         "Herkunftsjahr: gültige Zahl von 2005 bis 2020 erforderlich."},
        {1, [](Json& d) { d["series"] = Json::array(); }, "Wetterzeitreihen fehlen."},
        {1, [](Json& d) { d["series"]["wind"].erase(0); }, "8.760 Wetterwerte für Windgeschwindigkeit erforderlich."},
        {1, [](Json& d) { d["series"].erase("dhi"); }, "8.760 Wetterwerte für Diffusstrahlung erforderlich."},
        {1, [](Json& d) { d["series"]["temperature"][17] = -70.5; },
         "Temperatur: gültige Zahl von −70 bis 70 erforderlich."},
        {1, [](Json& d) { d["series"]["ghi"][0] = 1500.1; }, "Globalstrahlung: gültige Zahl von 0 bis 1.500 erforderlich."},
        {1, [](Json& d) { d["series"]["dni"][9] = "5"; }, "Direktnormalstrahlung: gültige Zahl von 0 bis 1.500 erforderlich."},
        {1, [](Json& d) { d["series"]["wind"][9] = -0.1; }, "Windgeschwindigkeit: gültige Zahl von 0 bis 100 erforderlich."},
        {1,
         [](Json& d) {
             // 1,000 hours of 100 sum to 100,000, which is still too little.
             for (int i = 0; i < 8760; ++i) d["series"]["ghi"][i] = i < 1000 ? 100 : 0;
         },
         "Wetterreihe ohne brauchbare Einstrahlung."},
    };
    // The expected sentence is also the failure text, since the rows have no names.
    for (const auto& c : cases) EXPECT_EQ(editedFailure(c.version, c.edit), c.message) << c.message;
}

TEST(SiteWeather, TypicalYearPeriodBoundary) {
    // 2005 to 2014 is the shortest period that passes; 2013 fails in the table above.
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["yearMax"] = 2014; }), "");
    // A float without a fraction counts as a whole year, unlike 2005.5.
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["yearMax"] = 2014.0; }), "");
    // Just above the least sum of irradiation passes.
    EXPECT_EQ(editedFailure(1,
                            [](Json& d) {
                                for (int i = 0; i < 8760; ++i) d["series"]["ghi"][i] = i < 1000 ? 100 : 0;
                                // This half lifts the sum from 100,000 to 100,000.5, enough to
                                // pass.
                                d["series"]["ghi"][5000] = 0.5;
                            }),
              "");
}

TEST(SiteWeather, FetchedAtMayLieAtMostFiveMinutesAhead) {
    // The clock stands at 12:00, so 12:04 and exactly 12:05 pass and 12:06 fails. The second value
    // also shows that fractions of a second are accepted.
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["fetchedAt"] = "2024-03-05T12:04:00Z"; }), "");
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["fetchedAt"] = "2024-03-05T12:05:00.000Z"; }), "");
    EXPECT_EQ(editedFailure(1, [](Json& d) { d["fetchedAt"] = "2024-03-05T12:06:00Z"; }),
              "Abrufdatum der Wetterdaten ungültig.");
}

TEST(SiteWeather, AnyChangeAfterSealingBreaksTheFingerprint) {
    const std::string broken = "Wetterdaten seit der Übernahme verändert oder beschädigt.";
    // Calls datasetFailure directly: editedFailure would seal again and so hide the change.
    Json d = makeWeatherDataset(2);
    d["series"]["temperature"][4000] = 11.0;
    EXPECT_EQ(datasetFailure(d), broken);
    d = makeWeatherDataset(2);
    // The fingerprint covers the details of the source as well as the hourly series.
    d["provider"] = "PVGIS 5.3";
    EXPECT_EQ(datasetFailure(d), broken);
    d = makeWeatherDataset(2);
    // A missing fingerprint gets the same sentence as a wrong one.
    d.erase("fingerprint");
    EXPECT_EQ(datasetFailure(d), broken);
    // Numerically equal values write the same canonical JSON.
    d = makeWeatherDataset(2);
    d["series"]["wind"][3] = 3;
    EXPECT_EQ(datasetFailure(d), "");
}

TEST(SiteWeather, WeatherYearsMustBeConsecutiveHistoricalYearsOfOneSite) {
    // These sets get as far as the check of their single years, so the clock is fixed for
    // fetchedAt.
    const auto failure = [](const Json& set, const Json& lat, const Json& lon, int least = 2) {
        FixedClock clock(fixedNow());
        ScopedClock scoped(clock);
        return failureOf([&] { validateWeatherYears(set, lat, lon, least); });
    };
    const std::string gap = "Historische Jahre müssen lückenlos, geordnet und eindeutig sein; TMY ist kein Einzeljahr.";
    EXPECT_EQ(failure(makeWeatherYears(2014, 10), Json(51.0), Json(10.0)), "");
    // With a least number of 1, a single year is a valid set, and the project needs no
    // coordinates.
    EXPECT_EQ(failure(makeWeatherYears(2020, 1), Json(nullptr), Json(nullptr), 1), "");

    Json years = makeWeatherYears(2018, 3);
    // The set now holds 2018, 2019 and 2021, so 2020 is missing.
    years["years"][2] = makeWeatherDataset(2, 2021);
    EXPECT_EQ(failure(years, Json(51.0), Json(10.0)), gap);
    // The set now holds 2019 twice.
    years["years"][2] = makeWeatherDataset(2, 2019);
    EXPECT_EQ(failure(years, Json(51.0), Json(10.0)), gap);
    // A typical year in the second place is refused with the same sentence, although it is a valid
    // dataset by itself.
    years["years"][1] = makeWeatherDataset(1);
    EXPECT_EQ(failure(years, Json(51.0), Json(10.0)), gap);

    // A broken dataset inside the set fails with its own sentence.
    years = makeWeatherYears(2018, 2);
    // Not sealed again, so the fingerprint of this one year must fail inside the set.
    years["years"][1]["series"]["ghi"][0] = 7.0;
    EXPECT_EQ(failure(years, Json(51.0), Json(10.0)), "Wetterdaten seit der Übernahme verändert oder beschädigt.");

    const std::string elsewhere = "Mehrjahreswetter gehört zu einem anderen Standort.";
    // 0.01 degrees of latitude is about 1,105 m, far beyond the 100 m limit.
    EXPECT_EQ(failure(makeWeatherYears(2018, 2), Json(51.01), Json(10.0)), elsewhere);
    years = makeWeatherYears(2018, 2);
    // The second year lies about 166 m north of the first.
    years["years"][1] = makeWeatherDataset(2, 2019, 51.0015, 10.0);
    // The site falls back to the first year's position when the project has none.
    EXPECT_EQ(failure(years, Json(nullptr), Json(nullptr)), elsewhere);
    // This latitude lies halfway, about 83 m from either year, so both match. The missing
    // longitude is filled in by itself from the first year.
    EXPECT_EQ(failure(years, Json(51.00075), Json(nullptr)), "");

    const std::string sources = "Datenbanken oder Zeitraster innerhalb der Wetterreihe unterscheiden sich.";
    for (const char* key : {"radiationDatabase", "meteoDatabase", "irradianceOffsetHours"}) {
        years = makeWeatherYears(2018, 2);
        // The offset needs a number within its own range to get past the rules for a single
        // dataset; 0.0 differs from the 0.5 of the first year. Wrapping the literal in std::string
        // compares the text and not the pointers.
        years["years"][1][key] = key == std::string("irradianceOffsetHours") ? Json(0.0) : Json("anders");
        // Without a new seal the fingerprint sentence would come before the comparison of the
        // sources.
        sealWeather(years["years"][1]);
        EXPECT_EQ(failure(years, Json(51.0), Json(10.0)), sources) << key;
    }
}
