// The model text, the bifacial page and the site data and shading page.
#include <gtest/gtest.h>

#include "report_pages_fixture.hpp"
#include "reports/model_pages.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Passes the weather source sentence derived from the same context, so that the text under test
// and the project it describes cannot drift apart.
std::string modelText(ReportContext& context) {
    return blockTexts({buildModelAndDataBlock(context, reportWeatherSourceText(context.project()))});
}

// Base record of a plain shading result: no terrain, no trackers and no diagnosticNote key. Tests
// change single fields of their own copy, and the expected sentences depend on the values here,
// such as lossFraction 0.034 read as "3,4 %".
Json shadingRecord() {
    Json shading = Json::object({{"hasTerrain", false},
                                 {"hasTrackers", false},
                                 {"lossFraction", 0.034},
                                 {"model", "Strahlverfolgung 3D"},
                                 {"ignoredObstacles", 2},
                                 {"limits", "Nur Nahverschattung."}});
    // Both series get twelve entries, 1000 to 1011 and 900 to 911, in line with the 12 table rows
    // expected further down.
    Json unshaded = Json::array(), shaded = Json::array();
    for (int m = 0; m < 12; ++m) {
        unshaded.push_back(1000.0 + m);
        shaded.push_back(900.0 + m);
    }
    shading["monthlyUnshaded"] = unshaded;
    shading["monthlyShaded"] = shaded;
    return shading;
}

// Fields are erased before the context is built, so the expected wording comes from defaults: the
// JRC source line replaces the missing location source, and 60 minutes replaces the missing
// interval.
TEST(ModelText, DefaultsWithoutWeatherShadingOrInterval) {
    Json result = loadResultFixture("rooftop");
    result["project"]["location"].erase("source");
    result["year1"].erase("intervalMinutes");
    result.erase("calculationModel");
    ReportContext context = pagesContext(result);
    EXPECT_EQ(reportWeatherSourceText(context.project()), "EU JRC · PVGIS SARAH-2, hinterlegte Monatswerte");
    const std::string text = modelText(context);
    EXPECT_TRUE(contains(text, "Modell & Datengrundlagen"));
    EXPECT_TRUE(contains(text, "8.760-Stunden-Modell eines typischen Jahres mit synthetischem Tagesgang aus Monatswerten, "
                               "Transposition und pauschalen Anlagenverlusten. Strahlungsdaten: EU JRC · PVGIS SARAH-2, "
                               "hinterlegte Monatswerte. "))
        << text;
    EXPECT_TRUE(contains(text, " Verbrauch und Speicher werden in 60-Minuten-Intervallen bilanziert. Pauschaler "
                               "Leistungsansatz. "));
    EXPECT_TRUE(contains(text, "Eine lokale Verschattungssimulation ist nicht aktiviert."));
    // With neither a weather record nor shading there is nothing to document, and the result is an
    // empty list instead of a page holding just a heading.
    EXPECT_TRUE(siteDataAndShadingBlocks(context).empty());
}

TEST(ModelText, HistoricalWeatherYearAndMeasuredLoad) {
    Json result = loadResultFixture("rooftop");
    Json& project = result["project"];
    // The numbers are chosen to show their formatting: latitude 52.5 must appear with five
    // decimals as 52,50000, and the offset 0.5 with four as 0,5000.
    project["location"]["weather"] = Json::object({{"version", 2},
                                                   {"year", 2019},
                                                   {"provider", "PVGIS"},
                                                   {"radiationDatabase", "PVGIS-SARAH3"},
                                                   {"lat", 52.5},
                                                   {"lon", 13.4},
                                                   {"irradianceOffsetHours", 0.5},
                                                   {"sourceUrl", "https://re.jrc.ec.europa.eu/x"},
                                                   {"rawSha256", "abc123"}});
    project["consumption"]["profile"] = "measured";
    // The load year 2024 differs from the weather year 2019 on purpose of the checks below: a text
    // that mixed up the two years would fail.
    project["consumption"]["measured"] = Json::object({{"year", 2024}, {"source", "Zähler"}});
    project["consumption"]["annualKwh"] = 4321;
    result["year1"]["intervalMinutes"] = 15;
    ReportContext context = pagesContext(result);
    EXPECT_EQ(reportWeatherSourceText(context.project()), "PVGIS · PVGIS-SARAH3");
    const std::string text = modelText(context);
    EXPECT_TRUE(contains(text, "des historischen Basisjahres 2019 mit den gespeicherten stündlichen PVGIS-Einstrahlungswerten"));
    EXPECT_TRUE(contains(text, "Verbrauch: importierter Gesamtlastgang 2024 (Zähler), auf 4.321 kWh/a skaliert"));
    EXPECT_TRUE(contains(text, "in 15-Minuten-Intervallen"));
    const std::string site = blockTexts(siteDataAndShadingBlocks(context));
    EXPECT_TRUE(contains(site, "Koordinaten: 52,50000, 13,40000. UTC-Stundenwerte, Einstrahlungszeitversatz 0,5000 h. "
                               "Zuordnung zu den lokalen Modellstunden mit MEZ/MESZ;"))
        << site;
    EXPECT_TRUE(contains(site, "Originalquelle: https://re.jrc.ec.europa.eu/x\nQuellprüfsumme SHA-256: abc123"));
    EXPECT_TRUE(contains(site, "Historisches Wetterjahr 2019 auf 365 Tage normiert, keine Wettervorhersage. Temperatur und "
                               "Wind werden dokumentiert; der pauschale Leistungsansatz bleibt aktiv."));
    // This is a substring check, so it also fails on longer words such as "Monatswerte", not just
    // on the column heading of a shading table.
    EXPECT_FALSE(contains(site, "Monat")) << "no shading table without shading";
}

// Each case selects one pair of subheading and column title. The third sets trackers and the
// diagnostic note together, so it pins their joint effect and not which of the two picks the
// wording.
TEST(SiteData, ShadingTablesFollowTerrainTrackersAndBifacial) {
    struct Case {
        const char* name;
        bool terrain, trackers, diagnostic;
        const char* subheading;
        const char* column;
    };
    const Case cases[] = {
        {"plain", false, false, false, "Geometrischer Verschattungsabschlag", "Ohne zusätzliche Verschattung kWh"},
        {"terrain", true, false, false, "Änderung zur ebenen, unverschatteten Referenz (negativ = Mehrertrag)",
         "Ebene Referenz kWh"},
        {"diagnostic", false, true, true, "Separate optische Verschattungsreferenz", "Mit Verschattung kWh"},
    };
    for (const Case& c : cases) {
        // Loaded anew for each case, so that no flag or note carries over from the one before.
        Json result = loadResultFixture("rooftop");
        Json shading = shadingRecord();
        shading["hasTerrain"] = c.terrain;
        shading["hasTrackers"] = c.trackers;
        // The key is added only when needed; in the other cases it is absent, not empty.
        if (c.diagnostic) shading["diagnosticNote"] = "Nur Referenz.";
        result["shading"] = shading;
        ReportContext context = pagesContext(result);
        const auto blocks = siteDataAndShadingBlocks(context);
        const std::string text = blockTexts(blocks);
        EXPECT_TRUE(contains(text, c.subheading)) << c.name;
        EXPECT_TRUE(contains(text, c.column)) << c.name;
        // Comparing two booleans checks both directions at once: the model name must appear
        // without trackers and must be missing with them, where the next line expects the tracker
        // sentence.
        EXPECT_EQ(contains(text, "Strahlverfolgung 3D"), !c.trackers) << c.name;
        EXPECT_EQ(contains(text, "Nord-Süd-Tracker in 5°-Stellungen."), c.trackers) << c.name;
        EXPECT_TRUE(contains(text, "2 Hindernisse ohne Höhe wurden ausschließlich als Sperrfläche berücksichtigt."));
        EXPECT_TRUE(contains(text, "3,4 % vor Wechselrichterbegrenzung. "));
        // The record has no bifacial part here. The bifacial test below expects the same phrase to
        // be present once there is one.
        EXPECT_FALSE(contains(text, "ausschließlich die Vorderseite"));
        EXPECT_TRUE(contains(modelText(context), "Die zusätzliche geometrische Verschattungsnäherung ist auf der folgenden "
                                                 "Seite dokumentiert."));
        // A fatal check, because the next line indexes the first table and would read past an
        // empty list.
        ASSERT_EQ(tablesOf(blocks).size(), 1u);
        EXPECT_EQ(tablesOf(blocks)[0]->rows.size(), 12u);
    }
}

// Three surfaces meet two assumptions, which separates what follows the assumptions (table rows
// and sources) from what follows the surfaces (the sentence naming areas without rear yield).
TEST(Bifacial, OneRowAndOneSourcePerSurface) {
    Json result = loadResultFixture("rooftop");
    result["shading"] = shadingRecord();
    result["bifacial"] = Json::object(
        {{"rearKwh", 812.4},
         {"gainFraction", 0.071},
         {"assumptions",
          Json::array({Json::object({{"name", "Ost"}, {"factor", 0.7}, {"albedo", 0.25}, {"rearLoss", 0.1}, {"source", "Datenblatt A"}}),
                       Json::object({{"name", "West"}, {"factor", 0.8}, {"albedo", 0.2}, {"rearLoss", 0.05}, {"source", "Datenblatt B"}})})}});
    // The rear side is each area's own setting: the third area has none.
    Json& surfaces = result["project"]["system"]["surfaces"];
    // Assigning through the reference replaces the list inside result itself. The same reference
    // serves again below to switch on the middle surface.
    surfaces = Json::array();
    for (const char* name : {"Ost", "Süd", "West"}) {
        Json surface = Json::object({{"name", name}, {"kwp", 10.0}, {"tilt", 20}, {"azimuth", 0}});
        // The loop variable is a character pointer, so it is wrapped in a string to compare the
        // text and not the addresses. Süd gets no bifacial key at all.
        if (std::string(name) != "Süd") surface["bifacial"] = Json::object({{"enabled", true}});
        surfaces.push_back(surface);
    }
    ReportContext context = pagesContext(result);
    const auto blocks = bifacialBlocks(context);
    const std::string text = blockTexts(blocks);
    // Rounding by example: 812.4 kWh is printed as 812, and the fraction 0.071 as 7,1 %.
    EXPECT_TRUE(contains(text, "812 kWh/Jahr zusätzlicher modellierter Rückseitenertrag (7,1 % gegenüber der verschatteten "
                               "Vorderseite)."));
    EXPECT_TRUE(contains(text, "Ost: Datenblatt A"));
    EXPECT_TRUE(contains(text, "West: Datenblatt B"));
    EXPECT_TRUE(contains(text, "Ohne Rückseitenertrag gerechnet: Süd.")) << text;
    EXPECT_TRUE(contains(text, "Nur Nahverschattung."));
    ASSERT_EQ(tablesOf(blocks).size(), 1u);
    // Two rows, one for each assumption, although the project lists three surfaces.
    EXPECT_EQ(tablesOf(blocks)[0]->rows.size(), 2u);
    // Column 1 of the West row holds its factor, 0.8 shown as 80,0 %.
    EXPECT_EQ(rowValue(blocks, "West", 1), "80,0 %");
    EXPECT_TRUE(contains(blockTexts(siteDataAndShadingBlocks(context)), "ausschließlich die Vorderseite"));
    // Index 1 is Süd by the order of the loop above. With all three surfaces enabled the sentence
    // about missing rear yield must vanish, which is read from a newly built context.
    surfaces[1]["bifacial"] = Json::object({{"enabled", true}});
    ReportContext everyArea = pagesContext(result);
    EXPECT_FALSE(contains(blockTexts(bifacialBlocks(everyArea)), "Ohne Rückseitenertrag"));

    // The surfaces stay enabled here, so the empty result shows that the page depends on the
    // calculated bifacial record and not on the project settings.
    result.erase("bifacial");
    ReportContext without = pagesContext(result);
    EXPECT_TRUE(bifacialBlocks(without).empty());
}

// A number in a text field must stop the page with a sentence that names the field, instead of
// being printed as "3".
TEST(SiteData, ShadingModelMustBeText) {
    Json result = loadResultFixture("rooftop");
    Json shading = shadingRecord();
    shading["model"] = 3;
    result["shading"] = shading;
    ReportContext context = pagesContext(result);
    EXPECT_EQ(sentenceOf([&] { siteDataAndShadingBlocks(context); }), "Bericht: „model“ ist kein Text.");
}

}  // namespace
}  // namespace vantero
