/*
 * Covers the way from coordinates to a stored typical year: building the request URLs, parsing the
 * PVGIS answer into a dataset, and reading a file that holds either form. The parser takes the raw
 * text and the requested site, checks source details, months and hours, and adds provenance and a
 * fingerprint. The file reader returns a stored dataset unchanged and hands a raw answer to the
 * parser. A fixed clock makes the fetch time predictable.
 */
#include "geodata/weather_requests.hpp"

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "document/site_weather.hpp"
#include "geodata/pvgis_answers.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

// 2026-03-15T12:00:00Z
const FixedClock kClock{1773576000000000LL};

using testing_support::sentenceOf;

TEST(WeatherRequests, CoordinatesWithFiveDecimalsAndTheParametersInOrder) {
    EXPECT_EQ(typicalYearRequestUrl(50.123456, 8.0),
              "https://re.jrc.ec.europa.eu/api/v5_3/tmy?lat=50.12346&lon=8.00000&usehorizon=1&outputformat=json");
    EXPECT_EQ(weatherSeriesRequestUrl(2014, 2023, 50.123456, 8.0),
              "https://re.jrc.ec.europa.eu/api/v5_3/seriescalc?lat=50.12346&lon=8.00000&startyear=2014&endyear=2023"
              "&angle=0&aspect=0&components=1&usehorizon=1&pvcalculation=0&raddatabase=PVGIS-SARAH3"
              "&outputformat=json");
    EXPECT_EQ(typicalYearRequestUrl(47.000004, 15.5, "http://127.0.0.1:8080"),
              "http://127.0.0.1:8080/api/v5_3/tmy?lat=47.00000&lon=15.50000&usehorizon=1&outputformat=json");
}

TEST(TypicalYearAnswer, BecomesTheStoredDatasetOfVersionOne) {
    ScopedClock clock(kClock);
    const std::string text = test::tmyAnswer();
    const Json d = parseTypicalYearResponse(text, 50.123456, 8.0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : d.items()) keys.push_back(key);
    // Compares the order as well as the names. The keys are not alphabetical, so the Json type
    // must keep the order of insertion.
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "version", "lat", "lon", "provider", "sourceUrl", "acquisition",
                                              "fetchedAt", "rawSha256", "radiationDatabase", "meteoDatabase",
                                              "yearMin", "yearMax", "useHorizon", "timeBasis",
                                              "irradianceOffsetHours", "monthsSelected", "series", "fingerprint"}));
    EXPECT_EQ(d["provider"], "EU JRC · PVGIS 5.3 TMY");
    EXPECT_EQ(d["acquisition"], "download");
    EXPECT_EQ(d["fetchedAt"], "2026-03-15T12:00:00.000Z");
    // The hash covers the answer's text exactly as received, so a change in white space alone
    // would alter it.
    EXPECT_EQ(d["rawSha256"], sha256Hex(text));
    EXPECT_EQ(d["sourceUrl"], typicalYearRequestUrl(50.123456, 8.0));
    EXPECT_EQ(d["radiationDatabase"], "PVGIS-SARAH3");
    EXPECT_EQ(d["yearMin"], 2005);
    EXPECT_EQ(d["irradianceOffsetHours"], 0.1583);
    EXPECT_EQ(d["monthsSelected"].size(), 12u);
    EXPECT_EQ(d["monthsSelected"][1], Json::parse(R"({"month":2,"year":2012})"));
    EXPECT_EQ(d["series"]["ghi"].size(), 8760u);
    EXPECT_DOUBLE_EQ(d["series"]["ghi"][12].get<double>(), 500.0);
    EXPECT_DOUBLE_EQ(d["series"]["temperature"][0].get<double>(), 8.0);
    // d already contains its fingerprint here, yet computing it again gives the same value, so
    // that field must stay out of its own calculation.
    EXPECT_EQ(d["fingerprint"], weatherFingerprint(d));
    EXPECT_NO_THROW(validateWeatherDataset(d));

    // The last argument says whether the text was downloaded. It defaults to true here, whereas
    // the parser for hourly series defaults to a file import.
    const Json imported = parseTypicalYearResponse(text, 50.123456, 8.0, false);
    EXPECT_EQ(imported["acquisition"], "file-import");
}

TEST(TypicalYearAnswer, LeapYearFebruaryEndsOnThe28th) {
    ScopedClock clock(kClock);
    // February's source year 2012 is a leap year: the rows stop on the 28th.
    EXPECT_NO_THROW(parseTypicalYearResponse(test::tmyAnswer(), 50.12346, 8.0));
    test::TmyOptions withLeapDay;
    // With rows for 29 February the year is too long. The sentence speaks of the total hours, so
    // the count is checked before the individual time stamps.
    withLeapDay.leapDayRows = true;
    EXPECT_EQ(sentenceOf([&] { parseTypicalYearResponse(test::tmyAnswer(withLeapDay), 50.12346, 8.0); }),
              "Vollständiges typisches Jahr mit 8.760 Stunden und zwölf Herkunftsmonaten erforderlich.");
}

TEST(TypicalYearAnswer, BrokenAnswersFailWithTheirSentence) {
    ScopedClock clock(kClock);
    const std::string good = test::tmyAnswer();
    // Changes the first match only. If the fixture no longer contains the text, the expectation
    // fails and replace throws on npos, so a case cannot run on an unchanged answer unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string name;
        std::string text;
        double lat;
        std::string expected;
    };
    test::TmyOptions flat;
    flat.useHorizon = false;
    // Each answer is valid apart from one defect. The site outside Germany has 46.0 in both the
    // answer and the request, since a difference would trigger the site check instead. The hour
    // case names the stamp that was expected, 0100, not the 0200 found. The oversized text gains
    // 12 MiB of trailing spaces, which JSON allows, so size alone is at fault.
    const std::vector<Case> cases = {
        {"no terrain horizon", test::tmyAnswer(flat), 50.12346,
         "PVGIS-Daten mit Berücksichtigung des Geländehorizonts erforderlich."},
        {"another site", good, 50.12349, "Wetterdaten gehören zu einem anderen Standort."},
        {"no object", "[1,2]", 50.12346, "PVGIS-TMY-Antwort erwartet."},
        {"no sources", replaced("\"meteo_data\":", "\"meteo\":"), 50.12346, "PVGIS-Quellenangaben fehlen."},
        {"site outside Germany", replaced("\"latitude\":50.123460", "\"latitude\":46.0"), 46.0,
         "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {"months out of order", replaced("{\"month\":2,", "{\"month\":3,"), 50.12346,
         "Herkunftsmonate sind ungeordnet oder doppelt."},
        {"source year out of range", replaced("\"year\":2010", "\"year\":1970"), 50.12346,
         "PVGIS-Herkunftsjahr: gültige Zahl von 1980 bis 2100 erforderlich."},
        {"hour out of order", replaced("\"time(UTC)\":\"20100101:0100\"", "\"time(UTC)\":\"20100101:0200\""),
         50.12346, "Wetterzeitreihe enthält fehlende, doppelte oder ungeordnete Stunden (20100101:0100)."},
        {"temperature out of range", replaced("\"T2m\":8.00", "\"T2m\":71"), 50.12346,
         "T2m: gültige Zahl von −70 bis 70 erforderlich."},
        {"irradiance as text", replaced("\"G(h)\":0.00", "\"G(h)\":\"0\""), 50.12346,
         "G(h): gültige Zahl von 0 bis 1.500 erforderlich."},
        {"too large", good + std::string(12582912, ' '), 50.12346, "Wetterdatei ist zu groß."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { parseTypicalYearResponse(c.text, c.lat, 8.0); }), c.expected) << c.name;
    }
    // Within 0.00002° the answer's own position is taken.
    EXPECT_NO_THROW(parseTypicalYearResponse(good, 50.123479, 8.0));
}

TEST(TypicalYearFile, StoredDatasetIsTakenAsItIsAfterTheImportChecks) {
    ScopedClock clock(kClock);
    const Json stored = parseTypicalYearResponse(test::tmyAnswer(), 50.12346, 8.0);
    // The coordinates 1.0 and 2.0 do not fit the dataset, yet it comes back unchanged. Matching a
    // stored dataset to the project's site is therefore left to the caller.
    EXPECT_EQ(readTypicalYearFile(writeJson(stored), 1.0, 2.0), stored);
    Json tampered = stored;
    // The key sits one level down, so the check has to walk into nested objects and not just the
    // top level.
    tampered["extra"] = Json::object({{"__proto__", 1}});
    EXPECT_EQ(sentenceOf([&] { readTypicalYearFile(writeJson(tampered), 50.12346, 8.0); }), "Ungültiger Importschlüssel.");
    // The byte FF cannot occur in UTF-8, so the text is refused for its encoding before its
    // content matters.
    EXPECT_EQ(sentenceOf([&] { readTypicalYearFile("{\"kind\":\"\xff\"}", 50.12346, 8.0); }),
              "Wetterdatei ist kein gültiger UTF-8-Text.");
    EXPECT_EQ(readTypicalYearFile(test::tmyAnswer(), 50.12346, 8.0)["acquisition"], "file-import");
}

}  // namespace
}  // namespace vantero
