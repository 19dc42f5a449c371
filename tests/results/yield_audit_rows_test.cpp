// The yield audit without widgets: hidden small steps, the common scale,
// bar geometry, the surface parameter description and the export.
#include <gtest/gtest.h>

#include "results/yield_audit_rows.hpp"

namespace vantero {
namespace {

// Feeds fixed JSON through the functions that turn an audit into waterfall rows, bars, texts and
// an export, and compares the results with exact German strings. audit() supplies a balance whose
// steps sit on both sides of the 0.005 kWh display limit, so one fixture serves the diagram, the
// export and the residual sentence. The bar, weather and surface tests build their own small
// inputs, and no state is shared between tests. Numbers are chosen so that rounding, missing keys
// and zero values show in the expected text.
Json audit() {
    // The steps add up: 10000 - 800 + 1800 - 2000 = 9000, which is usefulKwh, and the small pairs
    // cancel out. startLabel is left out on purpose so that the default start label appears. One
    // delta is the text "x", which must be treated like a step of no size instead of failing.
    return parseJson(R"({"basis":"Erstes Jahr","startKwh":10000,"endLabel":"Eigenverbrauch + Netzeinspeisung",
        "usefulKwh":9000,"residualKwh":0.000001,"rows":[
        {"label":"Verschattung","beforeKwh":10000,"deltaKwh":-800,"afterKwh":9200},
        {"label":"Klein +","beforeKwh":9200,"deltaKwh":0.004,"afterKwh":9200.004},
        {"label":"Klein -","beforeKwh":9200.004,"deltaKwh":-0.004,"afterKwh":9200},
        {"label":"Grenze +","beforeKwh":9200,"deltaKwh":0.005,"afterKwh":9200.005},
        {"label":"Grenze -","beforeKwh":9200.005,"deltaKwh":-0.005,"afterKwh":9200},
        {"label":"Null","beforeKwh":9200,"deltaKwh":0,"afterKwh":9200},
        {"label":"Text","beforeKwh":9200,"deltaKwh":"x","afterKwh":9200},
        {"label":"Spitze","beforeKwh":9200,"deltaKwh":1800,"afterKwh":11000},
        {"label":"Rest","beforeKwh":11000,"deltaKwh":-2000,"afterKwh":9000}]})");
}

std::vector<std::string> labels(const Waterfall& w) {
    std::vector<std::string> out;
    for (const WaterfallRow& r : w.rows) out.push_back(r.label);
    return out;
}

TEST(YieldAudit, SmallStepsAreHiddenButScaledAndExported) {
    const Waterfall w = buildYieldAuditWaterfall(audit());
    // Seven labels come from nine steps: four are dropped (0.004, -0.004, 0 and the text), five
    // stay, and a start and an end row are added. A step of exactly 0.005 in either direction
    // stays, so the limit itself counts as visible.
    EXPECT_EQ(labels(w), (std::vector<std::string>{"STC-Bezugsenergie · Vorderseite", "Verschattung", "Grenze +",
                                                   "Grenze -", "Spitze", "Rest", "Eigenverbrauch + Netzeinspeisung"}));
    // The scale is the highest level reached, here 11000 after "Spitze", and not the start value
    // of 10000. With the start value that bar would run past the full width.
    EXPECT_DOUBLE_EQ(w.scale, 11000);
    EXPECT_TRUE(w.rows.front().absolute);
    EXPECT_FALSE(w.rows[1].absolute);

    Json result = Json::object({{"yieldAudit", audit()}});
    const Json exported = buildYieldAuditExport(result);
    // The export carries all nine steps, including the four the diagram leaves out.
    EXPECT_EQ(exported["yieldAudit"]["rows"].size(), 9u);
    // Without a calculationModel the surfaces are an empty array, whereas a missing weather
    // analysis leaves its key out altogether. Readers of the export can therefore iterate over
    // surfaces without a check but must test for weatherAnalysis.
    EXPECT_EQ(exported["surfaces"], Json::array());
    EXPECT_FALSE(exported.contains("weatherAnalysis"));
    result["weatherAnalysis"] = Json::object({{"count", 3}});
    result["calculationModel"] = parseJson(R"({"surfaces":[{"name":"Süd"}]})");
    const Json full = buildYieldAuditExport(result);
    EXPECT_EQ(full["surfaces"][0]["name"], "Süd");
    EXPECT_EQ(full["weatherAnalysis"]["count"], 3);
    EXPECT_EQ(describeYieldAuditResidual(audit()),
              "Bilanzrest 0,00 kWh. Stufen unter 0,005 kWh sind im Diagramm ausgeblendet und im Export enthalten.");

    // Every value lies below 1 kWh here, so the scale stops at its lower bound of 1.0 instead of
    // shrinking to 0.4. A startLabel in the input replaces the default one.
    const Json tiny = parseJson(R"({"startLabel":"Module","startKwh":0.4,"usefulKwh":0.3,"endLabel":"Ende","rows":[]})");
    const Waterfall small = buildYieldAuditWaterfall(tiny);
    EXPECT_DOUBLE_EQ(small.scale, 1.0);
    EXPECT_EQ(small.rows.front().label, "Module");
}

TEST(YieldAudit, BarsAndValueTexts) {
    // The fields are label, level before, level after and whether the row is a total. A total is
    // drawn from zero and its text has no sign.
    const WaterfallRow gain{"Gewinn", 100, 150, false};
    const WaterfallRow loss{"Verlust", 150, 120, false};
    const WaterfallRow total{"Start", 0, 200, true};
    const WaterfallRow speck{"Klein", 9999.99, 10000, false};
    // The arguments after the row are scale and width: 400 / 200 gives 2 units per kWh, so 100 to
    // 150 kWh starts at 200 and is 100 long.
    WaterfallBar bar = placeWaterfallBar(gain, 200, 400);
    EXPECT_DOUBLE_EQ(bar.start, 200);
    EXPECT_DOUBLE_EQ(bar.length, 100);
    EXPECT_STREQ(bar.colour, "#007AFF");
    bar = placeWaterfallBar(loss, 200, 400);
    // A loss starts at its lower end, the level after the step: 120 * 2 = 240, with a length of
    // (150 - 120) * 2 = 60.
    EXPECT_DOUBLE_EQ(bar.start, 240);
    EXPECT_DOUBLE_EQ(bar.length, 60);
    EXPECT_STREQ(bar.colour, "#B65B43");
    bar = placeWaterfallBar(total, 200, 400);
    EXPECT_DOUBLE_EQ(bar.length, 400);
    EXPECT_STREQ(bar.colour, "#1D1D1F");
    // 0.01 kWh of 10000 on a width of 600 would be 0.0006 long; the minimum length of 1 keeps the
    // bar visible.
    EXPECT_DOUBLE_EQ(placeWaterfallBar(speck, 10000, 600).length, 1.0);

    EXPECT_EQ(waterfallValueText(gain), "+50,0 kWh");
    // The sign is the typographic minus, not the ASCII hyphen, so a plain "-" in the formatter
    // would fail here.
    EXPECT_EQ(waterfallValueText(loss), "−30,0 kWh");
    EXPECT_EQ(waterfallValueText(total), "200,0 kWh");
    EXPECT_EQ(waterfallTooltip(loss), "150,0 → 120,0 kWh");
    EXPECT_EQ(waterfallTooltip(total), "0,0 → 200,0 kWh");
}

TEST(YieldAudit, WeatherYears) {
    const Json weather = parseJson(R"({"firstYear":2005,"lastYear":2020,"count":16,"radiationDatabase":"PVGIS-SARAH3",
        "pv":{"mean":9512.4,"median":9500,"q10":9100,"q90":9900,"min":8800,"max":10100,"sampleStdDev":312.6,"cv":0.0329},
        "useful":{"q10":8000,"q90":8700},"rows":[{"year":2005,"pvKwh":9400}]})");
    const std::vector<std::string> lines = describeWeatherAnalysis(weather);
    ASSERT_EQ(lines.size(), 5u);
    // The 16 years do not come from counting rows, as the input holds a single one.
    EXPECT_EQ(lines[0], "2005–2020 · 16 Jahre · PVGIS-SARAH3");
    EXPECT_EQ(lines[1], "PV-Erzeugung: Mittel 9.512 kWh/a · Median 9.500 kWh/a.");
    EXPECT_EQ(lines[2], "Historischer Q10–Q90-Bereich: 9.100–9.900 kWh/a. Minimum–Maximum: 8.800–10.100 kWh/a.");
    EXPECT_EQ(lines[3], "Stichproben-Standardabweichung 313 kWh (3,3 %).");
    EXPECT_EQ(lines[4], "Nutzbare Energie nach Abregelung und Speicherung: Q10–Q90 8.000–8.700 kWh/a.");
    const Waterfall years = buildWeatherYearWaterfall(weather);
    // The scale comes from pv.max (10100), although the only row reaches just 9400.
    EXPECT_DOUBLE_EQ(years.scale, 10100);
    ASSERT_EQ(years.rows.size(), 1u);
    EXPECT_EQ(years.rows[0].label, "2005 · PV-Erzeugung");
}

TEST(YieldAudit, SurfaceParameterSets) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // An entry without parameters yields just these two pairs; no empty lines are added for source
    // or temperatures.
    EXPECT_EQ(describeSurfaceParameterSet(parseJson(R"({"inherited":true})")),
              (Pairs{{"Zuordnung", "Gemeinsamer Parametersatz"}, {"Modell", "Pauschaler Modulfaktor"}}));

    const Json linear = parseJson(R"({"inherited":false,"referenceKwh":1000,"minTemperature":-5.25,
        "maxTemperature":61.0,"weightedTemperature":31234.5,"modelKwh":950.5,"reference25Kwh":970.25,
        "parameters":{"enabled":true,"version":1,"gammaP":-0.0037,"u0":25.0,"u1":6.84,"source":"Datenblatt",
        "confirmed":true}})");
    // weightedTemperature is a sum that is divided by referenceKwh: 31234.5 / 1000 gives 31,2 °C.
    // The effect is modelKwh - reference25Kwh = 950.5 - 970.25 = -19.75, shown as −19,8. The
    // missing cellDeltaT reads as 0 K, and gammaP is shown times 100.
    EXPECT_EQ(describeSurfaceParameterSet(linear),
              (Pairs{{"Zuordnung", "Eigener Parametersatz"},
                     {"Modell", "Linearer Temperaturkoeffizient und Faiman"},
                     {"Quelle / Prüfung", "Datenblatt · bestätigt"},
                     {"Wärmeparameter", "U0 25 W/m²K; U1 6,84 W·s/m³K; Zelle/Rückseite 0 K bei STC"},
                     {"Pmax-Koeffizient", "−0,37 %/K"},
                     {"Zelltemperatur", "−5,3–61 °C; einstrahlungsgewichtet 31,2 °C"},
                     {"Temperatureffekt", "−19,8 kWh gegenüber 25 °C, vor AC-Begrenzung"}}));

    const Json sapm = parseJson(R"({"inherited":true,"referenceKwh":0,"parameters":{"enabled":true,"version":2,
        "model":"sapm","u0":29,"u1":0,"cellDeltaT":3,"source":"Labor","confirmed":false,
        "profile":{"module":"M-400","referencePowerW":400.5,"source":"Sandia","range":{"irradianceMin":100,
        "irradianceMax":1200,"temperatureMin":-10,"temperatureMax":75},"coefficients":{"c0":1.01,"c1":-0.01,"a3":-3.56e-5}}}})");
    const Pairs described = describeSurfaceParameterSet(sapm);
    ASSERT_EQ(described.size(), 9u);
    EXPECT_EQ(described[1].second, "SAPM und Faiman");
    EXPECT_EQ(described[2].second, "Labor · offen");
    EXPECT_EQ(described[3].second, "U0 29 W/m²K; U1 0 W·s/m³K; Zelle/Rückseite 3 K bei STC");
    EXPECT_EQ(described[4], (std::pair<std::string, std::string>{"Modulprofil", "M-400 · Referenz 400,5 W"}));
    EXPECT_EQ(described[6].second, "100–1.200 W/m²; −10–75 °C");
    // Coefficients appear under their own names, and -3.56e-5 is written out in full instead of in
    // exponent form.
    EXPECT_EQ(described[7].second, "c0=1,01; c1=−0,01; a3=−0,0000356");
    // A reference energy of zero gives 0,0 % and not the outcome of a division by zero.
    EXPECT_EQ(described[8].second, "0,0 % der STC-Bezugsenergie");
}

}  // namespace
}  // namespace vantero
