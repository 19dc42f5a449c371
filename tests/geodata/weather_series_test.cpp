/*
 * Tests how an hourly PVGIS series is split into separate years of 8,760 hours each. The parser
 * checks the header and then the rows in time order, drops 29 February, derives direct normal
 * irradiance from the sun's height and records per-year figures such as interpolated hours. Canned
 * answers come from SeriesOptions, whose editRow hook can alter or drop single rows to provoke one
 * error at a time. The last test covers the file reader, which accepts a stored set or a raw
 * answer and can be cancelled through a callback.
 */
#include "geodata/weather_series.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "document/clock.hpp"
#include "document/site_weather.hpp"
#include "geodata/pvgis_answers.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

const FixedClock kClock{1773576000000000LL};
constexpr double kLat = 50.12346;
constexpr double kLon = 8.0;

// The requested site stays fixed, so a case that needs a mismatch moves the answer's position
// instead. The download flag is left at its default, a file import.
Json parsed(const test::SeriesOptions& options) {
    return parseWeatherSeriesResponse(test::seriesAnswer(options), kLat, kLon);
}

TEST(WeatherSeriesAnswer, LeapYearLosesItsLeapDayAndResumesOnTheFirstOfMarch) {
    ScopedClock clock(kClock);
    test::SeriesOptions o;  // 2019 and the leap year 2020, minute 10
    const std::string text = test::seriesAnswer(o);
    const Json set = parseWeatherSeriesResponse(text, kLat, kLon);
    ASSERT_EQ(set["kind"], "vantero.weather-years");
    ASSERT_EQ(set["years"].size(), 2u);
    EXPECT_NO_THROW(validateWeatherYears(set, Json(kLat), Json(kLon)));
    const Json& leap = set["years"][1];
    EXPECT_EQ(leap["year"], 2020);
    EXPECT_EQ(leap["yearMin"], 2020);
    EXPECT_EQ(leap["version"], 2);
    EXPECT_EQ(leap["acquisition"], "file-import");
    EXPECT_EQ(leap["provider"], "EU JRC · PVGIS 5.3 Stundenreihe");
    EXPECT_EQ(leap["rawSha256"], sha256Hex(text));
    // Both years come from one answer, so the URL names the whole range 2019 to 2020 and not just
    // the leap year.
    EXPECT_EQ(leap["sourceUrl"], weatherSeriesRequestUrl(2019, 2020, kLat, kLon));
    for (const char* key : {"ghi", "dni", "dhi", "temperature", "wind"}) {
        EXPECT_EQ(leap["series"][key].size(), 8760u) << key;
    }
    // The removed day's global irradiation: 24 hours of Gb + Gd.
    double removed = 0.0;
    for (int h = 0; h < 24; ++h) {
        // The sum goes through text with two decimals, because the parser sees the values in that
        // form. Adding the unrounded ones could miss the tolerance of 1e-12. Dividing by 1000
        // turns an hour at so many W/m² into kWh/m².
        char gb[32], gd[32];
        std::snprintf(gb, sizeof gb, "%.2f", test::seriesGb(h));
        std::snprintf(gd, sizeof gd, "%.2f", test::seriesGd(h));
        removed += (std::stod(gb) + std::stod(gd)) / 1000.0;
    }
    EXPECT_NEAR(leap["removedLeapDayGhiKwhM2"].get<double>(), removed, 1e-12);
    // 2019 has no leap day, so the removed amount is a plain 0 and not null.
    EXPECT_EQ(set["years"][0]["removedLeapDayGhiKwhM2"], 0.0);
    // Hour 1416 (day 59, 0 h) is 1 March 00:10, the night after 28 February.
    EXPECT_DOUBLE_EQ(leap["series"]["ghi"][1416].get<double>(), 0.0);
    // Global irradiation is the sum of the direct and diffuse parts: 300 + 100.5 = 400.5 at noon.
    EXPECT_DOUBLE_EQ(leap["series"]["ghi"][1416 + 12].get<double>(), 300.0 + 100.5);
    // Int on the 5th of every month at 3 h: twelve per year, none from 29 February.
    EXPECT_EQ(leap["interpolatedHours"], 12);
    EXPECT_EQ(leap["normalization"], kWeatherNormalization);
    // The rows are stamped at minute 10, and 10 / 60 gives 1/6 of an hour.
    EXPECT_DOUBLE_EQ(leap["irradianceOffsetHours"].get<double>(), 1.0 / 6.0);
    // DNI = Gb(i) / sin(H_sun); at noon 300 / sin 45°.
    EXPECT_NEAR(leap["series"]["dni"][12].get<double>(), 300.0 / std::sin(3.141592653589793 / 4.0), 1e-9);
    EXPECT_DOUBLE_EQ(leap["series"]["dhi"][12].get<double>(), 100.5);
    EXPECT_DOUBLE_EQ(leap["series"]["wind"][0].get<double>(), 2.5);
}

TEST(WeatherSeriesAnswer, MinuteOffsetAndDownloadFlag) {
    ScopedClock clock(kClock);
    test::SeriesOptions o;
    o.firstYear = o.lastYear = 2021;
    o.minute = 0;
    const Json set = parseWeatherSeriesResponse(test::seriesAnswer(o), kLat, kLon, true);
    EXPECT_EQ(set["years"][0]["irradianceOffsetHours"], 0.0);
    EXPECT_EQ(set["years"][0]["acquisition"], "download");
    // Minutes run from 0 to 59, so 60 is the first value past the end. Minute 0 above is valid and
    // gives an offset of 0.
    o.minute = 60;
    EXPECT_EQ(sentenceOf([&] { parsed(o); }), "Minutenversatz ungültig.");
}

TEST(WeatherSeriesAnswer, BrokenSeriesFailWithTheirSentence) {
    ScopedClock clock(kClock);
    // Row 0 is 1 January 00:10, a night hour; row 12 is noon.
    auto editing = [](std::size_t index, std::string from, std::string to) {
        test::SeriesOptions o;
        o.firstYear = o.lastYear = 2021;
        // Captures by value, because the hook is stored in the options and runs long after this
        // helper has returned.
        o.editRow = [=](std::size_t i, std::string& row) {
            if (i == index) {
                const auto at = row.find(from);
                if (at != std::string::npos) row.replace(at, from.size(), to);
            }
            // True keeps the row. The missing-row case below returns false to leave one out.
            return true;
        };
        return o;
    };
    test::SeriesOptions oneYear;
    oneYear.firstYear = oneYear.lastYear = 2021;
    test::SeriesOptions extra = oneYear;
    extra.extraRows = ",{\"time\":\"20220101:0010\",\"Gb(i)\":0,\"Gd(i)\":0,\"Gr(i)\":0,\"H_sun\":0,\"T2m\":1,"
                      "\"WS10m\":1,\"Int\":0}";
    test::SeriesOptions missing = oneYear;
    // Row 100 is 4 × 24 + 4, so the gap falls on 5 January at 04:10, the stamp that the sentence
    // names.
    missing.editRow = [](std::size_t i, std::string&) { return i != 100; };
    test::SeriesOptions tooManyYears = oneYear;
    // Only the header claims 1990 to 2020. With at most 30 years, a start in 1990 allows 2019 as
    // the last year, which is the upper limit in the sentence.
    tooManyYears.headerFirstYear = 1990;
    tooManyYears.headerLastYear = 2020;
    test::SeriesOptions tilted = oneYear;
    tilted.slope = 35;
    test::SeriesOptions elsewhere = oneYear;
    // 50.1235 is 0.00004 away from the requested 50.12346, too far to count as the same site.
    elsewhere.latitude = 50.1235;

    struct Case {
        std::string name;
        test::SeriesOptions options;
        std::string expected;
    };
    // Light at sun height 0 must be refused, since the derivation divides by the sine of that
    // height, which is 0. In the DNI case, 1000 is accepted as Gb(i) itself; only the division by
    // the sine of a low sun pushes the result past 1,500. A missing temperature gives the same
    // range sentence as a wrong one.
    const std::vector<Case> cases = {
        {"one row too many", extra, "Wetterreihe enthält zusätzliche Stunden."},
        {"one row missing", missing, "Wetterreihe lückenhaft, doppelt oder ungeordnet: 20210105:0410."},
        {"31 years", tooManyYears, "Letztes Wetterjahr: gültige Zahl von 1990 bis 2019 erforderlich."},
        {"tilted plane", tilted, "Horizontale, feste PVGIS-Ebene mit Geländehorizont erforderlich."},
        {"another site", elsewhere, "Wetterstandort stimmt nicht überein."},
        {"direct light at sun height 0", editing(0, "\"Gb(i)\":0.00", "\"Gb(i)\":5"),
         "Direktstrahlung bei Sonnenhöhe 0 ungültig."},
        {"sun height out of range", editing(12, "\"H_sun\":45.00", "\"H_sun\":91"),
         "Sonnenhöhe: gültige Zahl von 0 bis 90 erforderlich."},
        {"temperature missing", editing(3, "\"T2m\":9.00,", ""), "Temperatur: gültige Zahl von −70 bis 70 erforderlich."},
        {"interpolation flag 2", editing(3, "\"Int\":0.0", "\"Int\":2"), "PVGIS-Interpolationskennzeichen fehlt."},
        {"reflection on the horizontal", editing(12, "\"Gr(i)\":0.0", "\"Gr(i)\":0.5"),
         "Reflexion auf horizontaler Bezugsebene unerwartet."},
        {"derived DNI too high", editing(7, "\"Gb(i)\":77.65", "\"Gb(i)\":1000"),
         "Abgeleitete Direktnormalstrahlung: gültige Zahl von 0 bis 1.500 erforderlich."},
        {"first stamp no time", editing(0, "\"time\":\"20210101:0010\"", "\"time\":\"2021-01-01\""),
         "UTC-Zeitstempel ungültig."},
        {"forbidden key in a row", editing(5, "\"WS10m\"", "\"__proto__\":1,\"WS10m\""), "Ungültiger Importschlüssel."},
    };
    for (const Case& c : cases) EXPECT_EQ(sentenceOf([&] { parsed(c.options); }), c.expected) << c.name;

    struct TextCase {
        std::string name;
        std::string text;
        std::string expected;
    };
    // These texts show the order of the checks. Nesting depth and a missing hourly list are
    // reported although the inputs are empty, so both come before the header. The empty list needs
    // a complete header to get as far as its own sentence.
    const std::vector<TextCase> texts = {
        {"no hourly list", R"({"inputs":{},"outputs":{"hourly":{}}})",
         "PVGIS-Stundenreihe mit Strahlungskomponenten erwartet."},
        {"empty list",
         R"({"inputs":{"location":{"latitude":50.12346,"longitude":8},"meteo_data":{"use_horizon":true,"year_min":2020,)"
         R"("year_max":2020},"mounting_system":{"fixed":{"slope":{"value":0,"optimal":false}}}},"outputs":{"hourly":[]}})",
         "Stundenreihe ist leer."},
        {"malformed", R"({"inputs":{)", ""},
        {"nested too deep",
         R"({"inputs":{},"outputs":{"hourly":[{"a":[[[[[[[[[[[[[[1]]]]]]]]]]]]]}]}})", "Datei zu tief verschachtelt."},
    };
    for (const TextCase& c : texts) {
        const std::string got = sentenceOf([&] { parseWeatherSeriesResponse(c.text, kLat, kLon); });
        // An empty expectation stands for a JSON syntax error. Just the start of that sentence is
        // compared, leaving the details after it open.
        if (c.expected.empty()) {
            EXPECT_EQ(got.rfind("Ungültiges JSON", 0), 0u) << c.name << ": " << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }
    // One byte more than 100 MiB (100 × 1024 × 1024). Spaces alone are not valid JSON, so the size
    // sentence shows that the length is checked before parsing.
    EXPECT_EQ(sentenceOf([&] { parseWeatherSeriesResponse(std::string(104857601, ' '), kLat, kLon); }),
              "Mehrjahresdatei zu groß.");
}

TEST(WeatherSeriesAnswer, ThirtyYearsAreRead) {
    ScopedClock clock(kClock);
    test::SeriesOptions o;
    // 1994 to 2023 counts both ends and makes 30 years, the largest set allowed. The 31 years in
    // the table above fail.
    o.firstYear = 1994;
    o.lastYear = 2023;
    const Json set = parsed(o);
    EXPECT_EQ(set["years"].size(), 30u);
    EXPECT_EQ(set["years"][29]["year"], 2023);
}

TEST(WeatherYearsFile, StoredSetIsTakenAsItIsAndAnswersAreRead) {
    ScopedClock clock(kClock);
    const Json set = parsed({});
    // As with the typical year, a stored set is returned unchanged even though 1.0 and 2.0 are not
    // its site.
    EXPECT_EQ(readWeatherYearsFile(writeJson(set), 1.0, 2.0), set);
    EXPECT_EQ(readWeatherYearsFile(test::seriesAnswer({}), kLat, kLon)["years"].size(), 2u);
    Json tampered = set;
    // "constructor" is forbidden as well as "__proto__", and is found here inside a nested object.
    tampered["note"] = Json::object({{"constructor", true}});
    EXPECT_EQ(sentenceOf([&] { readWeatherYearsFile(writeJson(tampered), kLat, kLon); }), "Ungültiger Importschlüssel.");
    int checkpoints = 0;
    EXPECT_THROW(readWeatherYearsFile(test::seriesAnswer({}), kLat, kLon,
                                      [&] {
                                          // Throwing from the callback is the way to cancel a
                                          // read. The second call throws, so the reader must reach
                                          // at least two checkpoints and let the exception through
                                          // to its caller.
                                          if (++checkpoints == 2) throw std::runtime_error("abgebrochen");
                                      }),
                 std::runtime_error);
}

}  // namespace
}  // namespace vantero
