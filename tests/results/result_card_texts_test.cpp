// Texts of the uncertainty and calculation basis cards.
#include <gtest/gtest.h>

#include "results/result_card_texts.hpp"

namespace vantero {
namespace {

// Stored figures read as German figures, a count stored as a real included.
TEST(ResultCardTexts, CorrelationsNameTheirComponents) {
    // The data is built so that each formatting rule shows once: p50 9500.4 loses its fraction and
    // prints as 9.500, while sigma 6.5 gains a digit and prints as 6,50. Correlation u-9 points at
    // no listed component, which exercises the fallback from name to id.
    const Json u = parseJson(R"({"energyBasis":"PV-Energie am Bilanzpunkt","source":"DWD 1991–2020","years":10.0,
        "singleYear":{"p50Kwh":9500.4,"p90Kwh":8700,"sigmaPercent":6.5},"meanYears":{"p50Kwh":9500,"p90Kwh":9100},
        "limits":"Keine Garantie.","method":"Normalverteilung.","correlationSource":"Annahme","annualCorrelation":0.2,
        "components":[{"id":"u-1","name":"Wetter","kind":"annual","sigmaPercent":4.5,"source":"DWD"},
                      {"id":"u-2","name":"Modell","kind":"persistent","sigmaPercent":3,"source":"Studie"}],
        "correlations":[{"a":"u-1","b":"u-2","rho":0.3,"source":"Gutachten"},
                        {"a":"u-9","b":"u-2","rho":0,"source":"alt"}]})");
    const UncertaintyTexts texts = describeYieldUncertainty(u);
    // Single-year values carry kWh and the multi-year mean kWh/a. The mean has no stored sigma, so
    // its line ends after P90.
    EXPECT_EQ(texts.lines, (std::vector<std::string>{
                               "PV-Energie am Bilanzpunkt · DWD 1991–2020",
                               "Einzeljahr: P50 9.500 kWh · P90 8.700 kWh · σ 6,50 %",
                               "Mittel über 10 Jahre: P50 9.500 kWh/a · P90 9.100 kWh/a",
                               "Keine Garantie.",
                           }));
    // The method comes first, then the components in stored order with annual shown as jährlich
    // and persistent as dauerhaft, then the correlations. A rho of 0 still gets its line instead
    // of being treated as absent.
    EXPECT_EQ(texts.budget, (std::vector<std::string>{
                                "Normalverteilung.",
                                "Wetter: 4,50 % · jährlich · DWD",
                                "Modell: 3,00 % · dauerhaft · Studie",
                                "Korrelationen: Annahme · zeitlich 0,2",
                                "Wetter ↔ Modell: 0,3 · Gutachten",
                                "u-9 ↔ Modell: 0 · alt",
                            }));
}

// Folds the kind of a line into its text, so one string comparison checks both.
std::vector<std::string> texts(const std::vector<CardLine>& lines) {
    std::vector<std::string> out;
    // The parentheses matter: + binds tighter than ?:, so without them a hint would come out as
    // the bare prefix and lose its text.
    for (const CardLine& l : lines) out.push_back((l.kind == CardLine::Kind::Hint ? "[hint] " : "") + l.text);
    return out;
}

TEST(ResultCardTexts, CalculationBasisLines) {
    // No intervalModel is stored under year1, and the second expected line is therefore the
    // default "Stundenmodell". There is no balance record either, so no line about checked
    // intervals is expected.
    Json result = parseJson(R"({"calculationModel":{"power":"Leistungsmodell","storage":"Speichermodell",
        "source":"","limits":"Grenzen."},"year1":{"totals":{"storageStartKwh":0,"storageEndKwh":1.2345,"batteryLoss":12}}})");
    EXPECT_EQ(texts(describeCalculationBasis(result)),
              (std::vector<std::string>{"Leistungsmodell", "Stundenmodell", "Speichermodell",
                                        "Speicher zu Jahresbeginn 0,0 kWh · zum Jahresende 1,2 kWh · Verluste 12,0 kWh",
                                        "[hint] Grenzen."}));

    // From here the same result is extended step by step; a stored interval model takes the place
    // of the default at index 1.
    result["year1"]["intervalModel"] = "Viertelstundenmodell";
    // The balance deliberately has no interval count. The last assertion expects 8.760 in its
    // place, and the tiny residual 0.0000123 rounds to 0,00.
    result["year1"]["totals"]["balance"] = Json::object({{"maxEnergyResidualKwh", 0.0000123}});
    result["year1"]["totals"]["gridCharge"] = 12.34;
    result["year1"]["totals"]["gridDischarge"] = 10;
    // 120.25 and 1.25 lie exactly on a rounding tie and are expected as 120,3 and 1,3, so ties go
    // up and not to the even digit. Large amounts such as 8000 print without decimals, small ones
    // such as 150 with one.
    result["year1"]["totals"]["coupledLoads"] = parseJson(R"({"thermal":{"deliveredHeatKwh":8000,
        "electricityKwh":2500,"bufferLossKwh":120.25,"backupHeatKwh":0,"unservedHeatKwh":0,"endC":45,
        "outsideCurveIntervals":3},"vehicles":[{"name":"E-Auto","chargedKwh":2000,"chargingLossKwh":150,
        "unservedDrivingKwh":0,"unmetDepartureKwh":1.25}]})");
    result["calculationModel"]["source"] = "Hersteller";
    const std::vector<std::string> lines = texts(describeCalculationBasis(result));
    // The checks below go by position, so a new line in the card shifts every index after it.
    // Entries 2 and 5 are not compared here.
    EXPECT_EQ(lines[1], "Viertelstundenmodell");
    EXPECT_EQ(lines[3], "Speicher aus Netz geladen: 12,3 kWh · an Verbraucher abgegebene Netzenergie: 10,0 kWh "
                        "(nicht als PV-Eigenverbrauch gezählt)");
    EXPECT_EQ(lines[4], "Wärme geliefert: 8.000 kWh · Strombedarf: 2.500 kWh · Pufferverluste: 120,3 kWh");
    // Follows from outsideCurveIntervals being 3, and is a hint and not a plain line.
    EXPECT_EQ(lines[6], "[hint] 3 Wärmeintervalle liegen außerhalb des Herstellerkennfelds. Randwerte wurden konstant "
                        "fortgeführt.");
    EXPECT_EQ(lines[7], "E-Auto: Ladung 2.000 kWh · Ladeverluste 150,0 kWh · nicht gedeckte Fahrenergie 0,0 kWh · "
                        "Summe fehlender Abfahrtszielmengen 1,3 kWh");
    EXPECT_EQ(lines[8], "Parameterquelle: Hersteller");
    EXPECT_EQ(lines[9], "8.760 Intervalle geprüft · maximale Energiebilanzabweichung 0,00 kWh");
}

TEST(ResultCardTexts, ABalanceThatNeverRanIsNotShownAsPassed) {
    const Json result = parseJson(R"({"calculationModel":{"power":"P"},"year1":{"totals":{}}})");
    // The vector returned by texts lives until the loop ends, and its strings are copies, so the
    // temporary card lines may go earlier.
    for (const std::string& line : texts(describeCalculationBasis(result))) {
        EXPECT_EQ(line.find("Intervalle geprüft"), std::string::npos) << line;
    }
    // The reverse of the default above: the count is stored (35040 = 4 × 8760 quarter hours) and
    // the residual is missing, which prints as 0,00.
    const Json checked = parseJson(R"({"calculationModel":{},"year1":{"totals":{"balance":{"intervals":35040}}}})");
    const std::vector<std::string> lines = texts(describeCalculationBasis(checked));
    // Searched by content, because this test is about whether the line exists and not where it
    // stands.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "35.040 Intervalle geprüft · maximale Energiebilanzabweichung 0,00 kWh"),
              lines.end());
}

}  // namespace
}  // namespace vantero
