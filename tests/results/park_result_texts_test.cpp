/*
 * Checks the German texts that describe a ground park: the loss model sentence, the labels of the
 * loss steps, and the rows about grid connection, contract, market and storage. The texts are
 * built from project JSON alone, without a calculated result. For the row tests parkProject
 * supplies a project whose contract kind varies; the tests then change single fields in it, and
 * valueOf reads a row back by its label. Numbers are compared as finished text, so decimal comma,
 * thousands point and rounding are part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "design/park_review_stamp.hpp"
#include "results/park_result_texts.hpp"

namespace vantero {
namespace {

TEST(ParkResultTexts, LossModelFollowsTheElectricalModelSwitch) {
    // A prefix test: rfind with position 0 can only match at the start of the text, so 0 means it
    // begins with the sentence.
    const std::string cell = describeParkLossModel(parseJson(R"({"system":{"electricalYield":{"enabled":true}}})"));
    EXPECT_EQ(cell.rfind("Elektrisches Modul-/Zellmodell mit tatsächlicher String- und MPPT-Zuordnung", 0), 0u);
    EXPECT_NE(cell.find("Die PV-Rechnung verwendet Stundenwetter, auch bei einer Viertelstunden-Energiebilanz."),
              std::string::npos);
    // Only a boolean true selects the cell model. The text "true", a missing electricalYield and
    // an empty project fall back to the radial model.
    for (const char* project : {R"({"system":{"electricalYield":{"enabled":"true"}}})", R"({"system":{}})", "{}"}) {
        const std::string radial = describeParkLossModel(parseJson(project));
        EXPECT_EQ(radial.rfind("Radiales Stundenmodell: gleichmäßige Verteilung der zugeordneten Strings", 0), 0u)
            << project;
        EXPECT_NE(radial.find("Keine Lastfluss-, Blindleistungsregelungs-, Schutz- oder Herstellerfreigabe."),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

// The kind is pasted into the JSON unescaped, so it has to be a plain word. feeCt and leaseAnnual
// are null on purpose, to exercise the text for open values.
Json parkProject(const std::string& kind) {
    return parseJson(R"({"groundPark":{"enabled":true,
        "contract":{"kind":")" + kind + R"(","counterparty":"Stadtwerke Nord","reference":"PPA-7","priceCt":6.2,
                    "years":20,"escalation":0.015,"afterCt":4,"feeCt":null},
        "costs":{"connectionInvest":120000,"leaseAnnual":null,"careAnnual":2500.5}},
        "electricalDesign":{"referencePoint":"UW Nord","gridOperator":"Netz AG","voltageLevel":"mv","exportKw":750}})");
}

// Returns the first match. The marker for an absent row differs from an empty string, so a missing
// row cannot be confused with an empty value.
std::string valueOf(const std::vector<ParkRow>& rows, const std::string& label) {
    for (const ParkRow& row : rows) {
        if (row.first == label) return row.second;
    }
    return "<missing>";
}

TEST(ParkResultTexts, LossStepsKeepTheirOrderAndSwapTwoLabelsForTheElectricalModel) {
    const auto radial = labelParkLossSteps(parseJson("{}"));
    const auto cell = labelParkLossSteps(parseJson(R"({"system":{"electricalYield":{"enabled":true}}})"));
    ASSERT_EQ(radial.size(), 9u);
    ASSERT_EQ(cell.size(), 9u);
    EXPECT_EQ(radial[0], (std::pair<std::string, std::string>{"parkInput", "PV vor Parkverlusten"}));
    EXPECT_EQ(cell[0].second, "DC nach Strings, MPPT und DC-Leitungen");
    EXPECT_EQ(cell[1].second, "Wechselrichterumwandlung und Hilfsverbrauch");
    // From index 2 on, key and label must both agree between the models. For the first two steps
    // the electrical model brings its own labels.
    for (std::size_t i = 2; i < 9; ++i) EXPECT_EQ(cell[i], radial[i]) << i;
    EXPECT_EQ(radial[8], (std::pair<std::string, std::string>{"feed", "Vergütbare Netzeinspeisung"}));
}

TEST(ParkResultTexts, FixedContractRows) {
    // Null amounts read "offen" instead of 0,00, and a missing value does the same, as with the
    // purchase price for park losses. In the price row 0.015 becomes 1,5 %/a, and 4 ct applies
    // after the 20 years.
    const auto rows = summarizeParkGridAndContract(parkProject("fixed"));
    EXPECT_EQ(valueOf(rows, "Netzanschlusspunkt"), "UW Nord · Netz AG");
    EXPECT_EQ(valueOf(rows, "Netz / Einspeisegrenze"), "Mittelspannung · 750,00 kW");
    EXPECT_EQ(valueOf(rows, "Eingabestand"), "Offen / erneut prüfen");
    EXPECT_EQ(valueOf(rows, "Stromabnahme"), "Festpreis / je eingespeister kWh · Stadtwerke Nord");
    EXPECT_EQ(valueOf(rows, "Vertragsnachweis"), "PPA-7");
    EXPECT_EQ(valueOf(rows, "Vertragspreis"), "6,20 ct/kWh · 20 Jahre · 1,5 %/a; danach 4,00 ct/kWh");
    EXPECT_EQ(valueOf(rows, "Variables Entgelt"), "offen ct/kWh");
    EXPECT_EQ(valueOf(rows, "Zusätzliche Anschlusskosten (€)"), "120.000,00");
    EXPECT_EQ(valueOf(rows, "Zusätzliche Pacht im 1. Jahr (€/a)"), "offen");
    EXPECT_EQ(valueOf(rows, "Zusätzliche Pflege im 1. Jahr (€/a)"), "2.500,50");
    EXPECT_EQ(valueOf(rows, "Bezugsstrom für Parkverluste (ct/kWh)"), "offen");
    EXPECT_EQ(rows.size(), 13u);  // no market rows for a fixed price

    Json reviewed = parkProject("fixed");
    // In C++17 the right side of an assignment is evaluated first, so the stamp is computed before
    // the inputReview key exists. With it the row no longer reads as open.
    reviewed["groundPark"]["inputReview"] = computeParkReviewStamp(reviewed);
    EXPECT_EQ(valueOf(summarizeParkGridAndContract(reviewed), "Eingabestand"), "Quellen geprüft; Netzfreigabe separat");
    Json withoutDesign = parkProject("fixed");
    withoutDesign.erase("electricalDesign");
    EXPECT_EQ(valueOf(summarizeParkGridAndContract(withoutDesign), "Netz / Einspeisegrenze").rfind("Anschluss noch offen", 0), 0u);
}

TEST(ParkResultTexts, EscalationIsAPercentOfOneDecimal) {
    struct Case {
        Json escalation;
        const char* percent;
    };
    // The fraction is multiplied by 100 and rounded to one decimal: 0.0175 is 1.75 % and reads
    // 1,8. Null and text count as 0,0 here, unlike the open amounts in the other rows.
    const Case cases[] = {{0.07, "7,0"}, {0.02, "2,0"}, {0.0175, "1,8"}, {nullptr, "0,0"}, {"x", "0,0"}};
    for (const Case& c : cases) {
        Json project = parkProject("fixed");
        project["groundPark"]["contract"]["escalation"] = c.escalation;
        const std::string price = valueOf(summarizeParkGridAndContract(project), "Vertragspreis");
        // The separators on both sides pin the whole number. Without the leading one, 17,0 would
        // also match 7,0.
        EXPECT_NE(price.find(std::string(" · ") + c.percent + " %/a; "), std::string::npos) << price;
    }
}

TEST(ParkResultTexts, UnpaidAndMarketContracts) {
    const auto unpaid = summarizeParkGridAndContract(parkProject("unpaid"));
    EXPECT_EQ(valueOf(unpaid, "Stromabnahme"), "Unvergütet · Stadtwerke Nord");
    // An unpaid contract drops the price row altogether; it does not show a price of zero.
    EXPECT_EQ(valueOf(unpaid, "Vertragspreis"), "<missing>");

    // parkProject carries no market data, so the market contract ends with an open hourly profile.
    const auto open = summarizeParkGridAndContract(parkProject("market"));
    EXPECT_EQ(valueOf(open, "Vertragspreis").rfind("Stündlich laut Profil · 20 Jahre", 0), 0u);
    EXPECT_EQ(open.back(), (ParkRow{"Stundenprofil", "Offen"}));

    Json project = parkProject("market");
    // The hour count is the length of pricesCt, here 3, and the ISO date is turned into day,
    // month, year. A curtailment limit of 0 is a real limit and keeps its row. The disabled
    // storage adds none, which leaves three rows.
    project["groundPark"]["market"] = parseJson(R"({"pricesCt":[1,2,3],"referenceYear":2023,"source":"EPEX",
        "sourceDate":"2024-01-05","curtailBelowCt":0,"storage":{"enabled":false}})");
    const auto market = summarizeParkMarketAndStorage(project);
    ASSERT_EQ(market.size(), 3u);
    EXPECT_EQ(market[0], (ParkRow{"Stundenvermarktung", "3 Stunden · Referenz 2023 · durchgehend MEZ"}));
    EXPECT_EQ(market[1], (ParkRow{"Marktprofilquelle", "EPEX · 05.01.2024"}));
    EXPECT_EQ(market[2], (ParkRow{"Abregelung", "Unter 0,00 ct/kWh"}));

    // Enabling the storage appends five rows after the three market rows, so its texts start at
    // index 3. Efficiency and ageing are fractions in the project and percentages in the text:
    // 0.88 reads 88,0 %.
    project["groundPark"]["market"]["storage"] = parseJson(R"({"enabled":true,"usableKwh":2000,"powerKw":1000,
        "source":"Datenblatt","roundTripEff":0.88,"annualDegradation":0.02,"standbyKw":1.5,"chargeBelowCt":3,
        "dischargeAboveCt":12,"invest":900000,"opexAnnual":8000,"replacementYear":12,"replacementCost":300000})");
    const auto stored = summarizeParkMarketAndStorage(project);
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored[3].second, "2.000 kWh nutzbar · 1.000,00 kW inkl. Umrichter");
    EXPECT_EQ(stored[5].second, "Zyklus 88,0 % · Alterung 2,0 %/a · Hilfsverbrauch 1,50 kW");
    EXPECT_EQ(stored[6].second, "Laden bis 3,00 ct/kWh; Entladen ab 12,00 ct/kWh");
    EXPECT_EQ(stored[7].second, "900.000,00 € Investition · 8.000,00 €/a Betrieb · Tausch Jahr 12: 300.000,00 €");
    EXPECT_TRUE(summarizeParkMarketAndStorage(parkProject("fixed")).empty());
}

}  // namespace
}  // namespace vantero
