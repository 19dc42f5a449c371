// The yield uncertainty section and the calculation basis with the
// interval balance.
#include <gtest/gtest.h>

#include "report_pages_fixture.hpp"
#include "reports/uncertainty_pages.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// A complete record that the tests then change in single places. The correlation refers to u-9, an
// id that no component has, to show what happens to a name that can't be looked up.
Json uncertaintyRecord() {
    return Json::object(
        {{"energyBasis", "PV-Energie am Bilanzpunkt"},
         {"source", "Gutachten"},
         {"normalizationFactor", 1.0},
         {"singleYear", Json::object({{"p50Kwh", 10000}, {"p90Kwh", 9100.4}, {"sigmaPercent", 7.03}})},
         {"meanYears", Json::object({{"p50Kwh", 10000}, {"p90Kwh", 9600}, {"sigmaPercent", 3.1}})},
         {"years", 10},
         {"components", Json::array({Json::object({{"id", "u-1"}, {"name", "Wetter"}, {"sigmaPercent", 4}, {"kind", "annual"}, {"source", "PVGIS"}}),
                                     Json::object({{"id", "u-2"}, {"name", "Modell"}, {"sigmaPercent", 2.5}, {"kind", "persistent"}, {"source", "Hersteller"}})})},
         {"correlationSource", "Annahme"},
         {"annualCorrelation", 0.0},
         {"correlations", Json::array({Json::object({{"a", "u-1"}, {"b", "u-9"}, {"rho", 0.25}, {"source", "Schätzung"}})})},
         {"method", "Normalverteilung."},
         {"limits", "Keine Garantie."}});
}

TEST(Uncertainty, TablesAndFactors) {
    Json result = loadResultFixture("rooftop");
    result["uncertainty"] = uncertaintyRecord();
    ReportContext context = pagesContext(result);
    const auto blocks = uncertaintyBlocks(context);
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "PV-Energie am Bilanzpunkt. Basis: Gutachten; Normierung 1."));
    // The number is the cell index within the row: 2 is the P90 value and 3 the deviation here,
    // while in the component rows below 1 is the deviation and 2 the kind. 9100.4 loses its
    // decimals.
    EXPECT_EQ(rowValue(blocks, "Einzeljahr", 2), "9.100 kWh");
    // The averaged row takes its 10 from the years field, and its unit is per year, unlike the
    // single year above.
    EXPECT_EQ(rowValue(blocks, "Mittel 10 Jahre", 2), "9.600 kWh/a");
    EXPECT_EQ(rowValue(blocks, "Mittel 10 Jahre", 3), "3,10 %");
    EXPECT_EQ(rowValue(blocks, "Modell", 1), "2,50 %");
    // The stored kinds "persistent" and "annual" are translated for the reader.
    EXPECT_EQ(rowValue(blocks, "Modell", 2), "dauerhaft");
    EXPECT_EQ(rowValue(blocks, "Wetter", 2), "jährlich");
    EXPECT_TRUE(contains(text, "Korrelationsannahmen: Annahme; zeitlich 0."));
    EXPECT_TRUE(contains(text, "Wetter / u-9: 0,25; Schätzung")) << "names for known ids, unknown ids as stored";
    // The line break pins the order of the texts: the limits follow the method directly.
    EXPECT_TRUE(contains(text, "Normalverteilung.\nKeine Garantie."));

    // Together with the 0.0 of the first pass this shows that the factor keeps only the decimals
    // it needs, so it reads "0" there and "0,25" here.
    result["uncertainty"]["annualCorrelation"] = 0.25;
    // Stored as an integer this time, and the text must be the same as for 1.0.
    result["uncertainty"]["normalizationFactor"] = 1;
    result["uncertainty"]["correlations"] = Json::array();
    // A missing figure turns into a dash but keeps its unit, and the row itself stays in the
    // table.
    result["uncertainty"]["singleYear"].erase("p90Kwh");
    ReportContext other = pagesContext(result);
    const auto second = uncertaintyBlocks(other);
    const std::string t2 = blockTexts(second);
    EXPECT_TRUE(contains(t2, "zeitlich 0,25."));
    EXPECT_TRUE(contains(t2, "Normierung 1."));
    EXPECT_FALSE(contains(t2, " / u-"));
    EXPECT_EQ(rowValue(second, "Einzeljahr", 2), "– kWh");
}

TEST(Uncertainty, ShapesThatStopTheBuild) {
    struct Case {
        const char* name;
        const char* key;
        Json value;
        const char* sentence;
    };
    // Each case replaces one field of an otherwise complete record, so the sentence can only come
    // from that field. A null is not accepted as an empty list: a record without correlations has
    // to carry [].
    const Case cases[] = {{"method", "method", 1, "Bericht: „method“ ist kein Text."},
                          {"components", "components", Json::object(), "Bericht: „components“ ist keine Liste."},
                          {"correlations", "correlations", nullptr, "Bericht: „correlations“ ist keine Liste."}};
    for (const Case& c : cases) {
        Json result = loadResultFixture("rooftop");
        result["uncertainty"] = uncertaintyRecord();
        result["uncertainty"][c.key] = c.value;
        ReportContext context = pagesContext(result);
        // The shape is checked while the blocks are built, not when the context is made, so only
        // this call is wrapped.
        EXPECT_EQ(sentenceOf([&] { uncertaintyBlocks(context); }), c.sentence) << c.name;
    }
}

TEST(CalculationBasis, FixtureBalanceAndDefaults) {
    Json result = loadResultFixture("rooftop");
    // Both amounts print with one decimal, 12.34 as 12,3 and 5 as 5,0.
    result["year1"]["totals"]["gridCharge"] = 12.34;
    result["year1"]["totals"]["gridDischarge"] = 5;
    // The residual is far below the two decimals shown and appears as 0,00 kWh, which still
    // differs from "offen" for a balance that doesn't exist.
    result["year1"]["totals"]["balance"] = Json::object({{"intervals", 8760}, {"maxEnergyResidualKwh", 0.000123}});
    // Without a named interval model the text falls back to the hourly balance.
    result["year1"].erase("intervalModel");
    ReportContext context = pagesContext(result);
    const auto blocks = calculationBasisBlocks(context);
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Berechnungsgrundlagen und Intervallbilanz\nLinearer Leistungsansatz"));
    EXPECT_TRUE(contains(text, "\nStündliche Energiebilanz\n"));
    EXPECT_TRUE(contains(text, "Netzladung in den Speicher: 12,3 kWh. Davon an Verbraucher abgegebene Netzenergie: 5,0 kWh."));
    EXPECT_FALSE(contains(text, "Parameterquelle")) << "empty source";
    const auto tables = tablesOf(blocks);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows.size(), 5u);
    EXPECT_EQ(rowValue(blocks, "Geprüfte Intervalle"), "8.760");
    EXPECT_EQ(rowValue(blocks, "Maximale Energiebilanzabweichung"), "0,00 kWh");

    result["year1"]["totals"]["tariffSavingsEuro"] = 120;
    result["year1"]["totals"]["tariffBaseCost"] = 1500.456;
    // A grid charge of zero removes the whole sentence about it, although gridDischarge is still 5
    // from the first pass.
    result["year1"]["totals"]["gridCharge"] = 0;
    // Erasing the balance empties its two rows but doesn't drop them: they remain and read
    // "offen". The rise from five rows to eight therefore comes from the tariff figures set above.
    result["year1"]["totals"].erase("balance");
    ReportContext tariff = pagesContext(result);
    const auto withTariff = calculationBasisBlocks(tariff);
    EXPECT_EQ(tablesOf(withTariff)[0]->rows.size(), 8u);
    EXPECT_EQ(rowValue(withTariff, "Bezugskosten ohne Anlage / Betriebsregeln"), "1.500,46 €");
    EXPECT_EQ(rowValue(withTariff, "Geprüfte Intervalle"), "offen");
    EXPECT_EQ(rowValue(withTariff, "Maximale Energiebilanzabweichung"), "offen") << "a check that never ran";
    EXPECT_FALSE(contains(blockTexts(withTariff), "Netzladung"));
}

TEST(CalculationBasis, CoupledLoadsElectricalChainAndCurves) {
    Json result = loadResultFixture("rooftop");
    // This reference and the one to the model below point into result, so whatever is written
    // through them reaches each context that is built from result afterwards.
    Json& totals = result["year1"]["totals"];
    totals["balance"] = Json::object({{"intervals", 35040}, {"maxEnergyResidualKwh", 0}});
    // The second vehicle leaves out its charging loss and names a unit. The expected text puts the
    // unit before the name and prints a dash for the loss, where the first vehicle has neither
    // effect.
    totals["coupledLoads"] = Json::object(
        {{"thermal", Json::object({{"deliveredHeatKwh", 9000}, {"electricityKwh", 2500}, {"bufferLossKwh", 120.44},
                                   {"backupHeatKwh", 0}, {"unservedHeatKwh", 0}, {"endC", 45}, {"outsideCurveIntervals", 12}})},
         {"vehicles", Json::array({Json::object({{"name", "E-Auto"}, {"chargedKwh", 2000}, {"chargingLossKwh", 150},
                                                 {"unservedDrivingKwh", 0}, {"unmetDepartureKwh", 0}}),
                                   Json::object({{"unitName", "Wohnung 2"}, {"name", "Kombi"}, {"chargedKwh", 1000}})})}});
    Json& model = result["calculationModel"];
    model["source"] = "Datenblatt XY";
    // The optimizer has no investment yet, which must read "offen" and not as a price of zero. The
    // end of the test adds 1800 and expects the amount.
    model["electrical"] = Json::object({{"moduleSource", "PAN"}, {"inverterSource", "OND"},
                                        {"optimizer", Json::object({{"manufacturer", "Tigo"}, {"product", "TS4"}, {"modules", 12},
                                                                    {"source", "Katalog"}, {"model", "Wandler je Modul."}})},
                                        {"lossBasis", "Verluste einzeln."}, {"limits", "Grenzen."}});
    // Fractions are stored as parts of one and shown as percentages: 0.012 becomes 1,2 %, and the
    // -0.04 of the temperature record below becomes −4,0 %.
    model["moduleCurve"] = Json::object({{"module", "XY-400"}, {"referencePowerW", 400}, {"source", "Profil"},
                                         {"range", Json::object({{"irradianceMin", 100}, {"irradianceMax", 1100},
                                                                 {"temperatureMin", -5}, {"temperatureMax", 70}})},
                                         {"irradianceEffectKwh", -120.6}, {"outsideProfileFraction", 0.012},
                                         {"basis", "Linear skaliert."}});
    model["temperature"] = Json::object({{"minC", -10}, {"maxC", 61.26}, {"weightedMeanC", 30}, {"effectKwh", -400},
                                         {"effectFraction", -0.04}, {"basis", "Faiman."}});
    result["project"]["consumption"]["management"] = Json::object({{"enabled", true}, {"source", "Tarifdatei"}});
    ReportContext context = pagesContext(result);
    const auto blocks = calculationBasisBlocks(context);
    const std::string text = blockTexts(blocks);
    // Amounts of a thousand and more print without decimals in these sentences, while smaller ones
    // such as 120.44 and 150 keep one, as 120,4 and 150,0.
    EXPECT_TRUE(contains(text, "Gekoppeltes Wärmemodell: 9.000 kWh gelieferte Wärme, 2.500 kWh Strom, 120,4 kWh Pufferverluste."));
    EXPECT_TRUE(contains(text, "Wärmebilanzrest 0,00 kWh; Puffer am Jahresende 45,0 °C. 12 Intervalle außerhalb"));
    EXPECT_TRUE(contains(text, "\nE-Auto: 2.000 kWh geladen, 150,0 kWh Ladeverluste"));
    EXPECT_TRUE(contains(text, "Wohnung 2 · Kombi: 1.000 kWh geladen, – kWh Ladeverluste"));
    EXPECT_TRUE(contains(text, "Modulquelle: PAN. Wechselrichterquelle: OND."));
    EXPECT_TRUE(contains(text, "Leistungsoptimierer: Tigo TS4 · 12 Module. Quelle: Katalog. Zusatzinvestition: offen."));
    EXPECT_TRUE(contains(text, "Parameterquelle: Datenblatt XY"));
    // Negative numbers use the typographic minus sign, not the ASCII hyphen, so a hyphen typed
    // into this expectation would not match. The effect of -120.6 is rounded to −121.
    EXPECT_TRUE(contains(text, "Modulkennlinie: XY-400 · Referenz 400,0 W. Quelle: Profil. Angegebener Bereich: 100 bis "
                               "1.100 W/m²; −5 bis 70 °C.\nEinstrahlungseffekt bei 25 °C: −121 kWh. Einstrahlungsanteil "
                               "außerhalb des Profilbereichs: 1,2 %.\nLinear skaliert."));
    EXPECT_TRUE(contains(text, "Berechnete Zelltemperatur: −10,0 bis 61,3 °C; einstrahlungsgewichtet 30,0 °C."));
    EXPECT_TRUE(contains(text, "Temperatureffekt gegenüber 25 °C: −400 kWh (−4,0 %). Faiman."));
    EXPECT_TRUE(contains(text, "Betriebs- und Tarifquelle: Tarifdatei\nVerschiebbare Anteile"));
    // An optimizer is described but its energy figure isn't recorded, so the row appears with a
    // dash.
    EXPECT_EQ(rowValue(blocks, "Optimierer: Umwandlung und Eingangsgrenzen"), "– kWh");
    // A stored residual of zero is a real result and prints as a number, unlike the missing
    // balance in the test above.
    EXPECT_EQ(rowValue(blocks, "Maximale Energiebilanzabweichung"), "0,00 kWh");
    EXPECT_EQ(tablesOf(blocks).size(), 2u);

    model["electrical"]["optimizer"]["investment"] = 1800;
    // The blocks are built from a new context, because the price was written into result after the
    // first one had been made.
    ReportContext priced = pagesContext(result);
    EXPECT_TRUE(contains(blockTexts(calculationBasisBlocks(priced)), "Zusatzinvestition: 1.800 €."));
}

TEST(CalculationBasis, TextFieldsMustBeTexts) {
    // A number is refused, not converted to text, for each of these fields.
    for (const char* key : {"power", "storage", "limits"}) {
        Json result = loadResultFixture("rooftop");
        result["calculationModel"][key] = 4;
        ReportContext context = pagesContext(result);
        // The explicit std::string on the left is what makes the additions join text; two plain
        // literals or pointers can't be added.
        EXPECT_EQ(sentenceOf([&] { calculationBasisBlocks(context); }), std::string("Bericht: „") + key + "“ ist kein Text.");
    }
    Json result = loadResultFixture("rooftop");
    // The limits field holds a proper text, so only lossBasis can cause the failure. The sentence
    // names the key alone without its path, so "limits" here and "limits" in the model itself
    // would give the same message.
    result["calculationModel"]["electrical"] = Json::object({{"lossBasis", Json::array()}, {"limits", "x"}});
    ReportContext context = pagesContext(result);
    EXPECT_EQ(sentenceOf([&] { calculationBasisBlocks(context); }), "Bericht: „lossBasis“ ist kein Text.");
}

TEST(UncertaintyAndBasis, GroupsOnlyWhereTheirRecordsExist) {
    Json result = loadResultFixture("rooftop");
    {
        ReportContext context = pagesContext(result);
        ReportBuild build(context, {"Bericht", "Vantero", "", ""});
        addUncertaintyAndCalculationBasisPages(build);
        // A fatal check, since the next line reads the first element.
        ASSERT_EQ(build.recordedHeadings().size(), 1u);
        EXPECT_EQ(build.recordedHeadings()[0]->text, "Berechnungsgrundlagen und Intervallbilanz");
    }
    // Now the situation is reversed: the uncertainty record exists and the model is gone. Each
    // group depends on its own record, and neither leaves a heading behind when that record is
    // missing.
    result["uncertainty"] = uncertaintyRecord();
    result.erase("calculationModel");
    ReportContext context = pagesContext(result);
    ReportBuild build(context, {"Bericht", "Vantero", "", ""});
    addUncertaintyAndCalculationBasisPages(build);
    ASSERT_EQ(build.recordedHeadings().size(), 1u);
    EXPECT_EQ(build.recordedHeadings()[0]->text, "Ertragsunsicherheit · P50/P90");
}

}  // namespace
}  // namespace vantero
