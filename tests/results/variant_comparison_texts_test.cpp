// The texts of the variants page: entry subtitles and the key figure lines.
#include "results/variant_comparison_texts.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

// A full row whose figures each show a rounding or a unit. The priced flag alone separates
// confirmed from open prices; npv and payback are filled in both cases, so a missing economics
// line cannot be put down to missing data.
Json row(const std::string& name, bool priced) {
    return Json{{"name", name},       {"pricesComplete", priced}, {"kwp", 9.9},      {"inverterKw", 8.2},
                {"batteryKwh", 0},    {"invest", 15234.4},        {"priceBasis", "net"}, {"pv", 9321.6},
                {"selfConsumption", 0.3456}, {"autarky", 0.5},    {"gridImport", 2100}, {"feed", 6000},
                {"npv", 4321},        {"payback", 11.25},         {"horizon", 20}};
}

std::vector<std::string> labelsOf(const std::vector<ComparisonLine>& lines) {
    std::vector<std::string> labels;
    for (const auto& line : lines) labels.push_back(line.label);
    return labels;
}

// Returns a reference into the given list, which the caller has to keep alive. An unknown label
// throws, so a renamed line fails the test with its name and not through an invalid reference.
const ComparisonLine& lineOf(const std::vector<ComparisonLine>& lines, const std::string& label) {
    for (const auto& line : lines) {
        if (line.label == label) return line;
    }
    throw std::runtime_error("no line " + label);
}

TEST(VariantComparisonTexts, EconomicsLinesOnlyWithAPricedRow) {
    // These eleven labels are expected in this order whether or not prices are confirmed.
    const std::vector<std::string> base = {"PV-Leistung", "AC-Leistungsgrenze", "Speicher nutzbar", "Investition",
                                           "Preisbasis", "PV-Ertrag · Jahr 1", "Eigenverbrauchsquote", "Autarkie",
                                           "Netzbezug · Jahr 1", "Einspeisung · Jahr 1", "Preisstatus"};
    std::vector<std::string> unpriced = base;
    unpriced.push_back("Betrachtung");
    // With no priced row the two economics lines are left out, and "Betrachtung" follows the price
    // status directly.
    EXPECT_EQ(labelsOf(variantComparisonLines(Json::array({row("A", false), row("B", false)}))), unpriced);

    // One priced row is enough to bring the economics lines back.
    const auto lines = variantComparisonLines(Json::array({row("A", true), row("B", false)}));
    std::vector<std::string> priced = base;
    for (const char* label : {"Kapitalwert", "Amortisation", "Betrachtung"}) priced.push_back(label);
    EXPECT_EQ(labelsOf(lines), priced);
    // Row B also has an npv of 4321, but its prices are open, so its cell says so instead of
    // showing the figure.
    EXPECT_EQ(lineOf(lines, "Kapitalwert").cells, (std::vector<std::string>{"4.321 €", "Preise offen"}));
    // 11.25 years is a rounding tie and goes up to 11,3.
    EXPECT_EQ(lineOf(lines, "Amortisation").cells, (std::vector<std::string>{"11,3 Jahre", "Preise offen"}));
    EXPECT_EQ(lineOf(lines, "Preisstatus").cells, (std::vector<std::string>{"Vollständig bestätigt", "Preise offen"}));
}

TEST(VariantComparisonTexts, CellTexts) {
    Json unlimited = row("A", true);
    // A limit of 0 here and a missing limit in the second row must read the same, "Nicht
    // begrenzt"; only the third row has a real limit.
    unlimited["inverterKw"] = 0;
    unlimited.erase("selfConsumption");
    // The prices are confirmed, so a missing payback means that the investment is not recovered
    // within the period, not that prices are open.
    unlimited.erase("payback");
    unlimited["priceBasis"] = "gross";
    // An unknown investment shows a dash before the unit and is not taken for 0 €.
    unlimited["invest"] = nullptr;
    Json missingLimit = row("B", true);
    missingLimit.erase("inverterKw");
    const auto lines = variantComparisonLines(Json::array({unlimited, missingLimit, row("C", true)}));
    EXPECT_EQ(lineOf(lines, "AC-Leistungsgrenze").cells,
              (std::vector<std::string>{"Nicht begrenzt", "Nicht begrenzt", "8,20 kW"}));
    EXPECT_EQ(lineOf(lines, "PV-Leistung").cells[2], "9,90 kWp");
    // A storage size of 0 is printed as a figure, unlike the inverter limit, where 0 has its own
    // wording.
    EXPECT_EQ(lineOf(lines, "Speicher nutzbar").cells[2], "0 kWh");
    EXPECT_EQ(lineOf(lines, "Investition").cells, (std::vector<std::string>{"– €", "15.234 €", "15.234 €"}));
    EXPECT_EQ(lineOf(lines, "Preisbasis").cells[0], "Brutto");
    EXPECT_EQ(lineOf(lines, "Preisbasis").cells[2], "Netto");
    // 9321.6 rounds up to 9.322, while 15234.4 above rounds down to 15.234.
    EXPECT_EQ(lineOf(lines, "PV-Ertrag · Jahr 1").cells[2], "9.322 kWh");
    EXPECT_EQ(lineOf(lines, "Eigenverbrauchsquote").cells[0], "0,0 %");  // a missing share counts as 0 here
    EXPECT_EQ(lineOf(lines, "Eigenverbrauchsquote").cells[2], "34,6 %");
    EXPECT_EQ(lineOf(lines, "Amortisation").cells[0], "Nicht im Zeitraum");
    EXPECT_EQ(lineOf(lines, "Betrachtung").cells[2], "20 Jahre");
}

TEST(VariantComparisonTexts, EntrySubtitleSourcesAndAssumptions) {
    // The surface with the text "x" is passed over and the others still add up: 4.5 + 3.25 = 7,75
    // kWp.
    Json project = parseJson(R"({"system":{"surfaces":[{"kwp":4.5},{"kwp":"x"},{"kwp":3.25}]},
        "battery":{"enabled":true,"usableKwh":9.6}})");
    EXPECT_EQ(describeVariantEntry(project), "7,75 kWp · 9,6 kWh Speicher");
    project["battery"]["usableKwh"] = "viel";
    // An enabled storage with an unreadable size keeps its place in the subtitle with a dash.
    EXPECT_EQ(describeVariantEntry(project), "7,75 kWp · – kWh Speicher");
    project["battery"]["enabled"] = false;
    // Once the storage is switched off, its unreadable size no longer matters.
    EXPECT_EQ(describeVariantEntry(project), "7,75 kWp · Ohne Speicher");
    EXPECT_EQ(describeVariantEntry(Json::object()), "0,00 kWp · Ohne Speicher");

    // Row a names its source and row b does not, so b falls back to the stored location data.
    Json a = row("Süd", true);
    a["source"] = "PVGIS";
    a["project"] = parseJson(R"({"economics":{"loanRate":0.04}})");
    Json b = row("Ost", true);
    // Differs from a in two ways: another loan rate, and a location that a lacks altogether. Both
    // are to be named, location before financing.
    b["project"] = parseJson(R"({"economics":{"loanRate":0.05},"location":{"lat":50}})");
    EXPECT_EQ(variantSourceLines(Json::array({a, b})),
              (std::vector<std::string>{"Süd: PVGIS", "Ost: Hinterlegte Standortdaten"}));
    EXPECT_EQ(describeDifferingAssumptions(Json::array({a, b})),
              "Abweichende Annahmen: Standort · Finanzierung. Diese Unterschiede beeinflussen den Vergleich "
              "zusätzlich zur Anlagentechnik.");
    // Comparing a row with itself gives no sentence at all.
    EXPECT_EQ(describeDifferingAssumptions(Json::array({a, a})), "");
}

// The note names what the rows' share holds: with shared building supply the
// allocated energy, which leaves the storage losses out.
TEST(VariantComparisonTexts, SelfConsumptionNoteSaysWhatTheShareHolds) {
    // Hides the row function above within this test, as the note depends on nothing but
    // project.ggv.enabled.
    const auto row = [](bool ggv) {
        return Json::object({{"project", Json::object({{"ggv", Json::object({{"enabled", ggv}})}})}});
    };
    const std::string withLosses = "Eigenverbrauchsquote einschließlich Speicherverlusten.";
    const struct Case {
        const char* name;
        Json rows;
        // A row without a project counts as own supply, and an empty list gets the same note. Only
        // when both kinds occur does the note have to explain the two meanings of the share side
        // by side.
        std::string note;
    } cases[] = {
        {"own supply", Json::array({row(false), Json::object()}), withLosses},
        {"no rows", Json::array(), withLosses},
        {"shared supply", Json::array({row(true), row(true)}),
         "Eigenverbrauchsquote: im Gebäude verteilter PV-Strom, ohne Speicherverluste."},
        {"both", Json::array({row(false), row(true)}),
         "Eigenverbrauchsquote einschließlich Speicherverlusten; bei gemeinschaftlicher Gebäudeversorgung der im "
         "Gebäude verteilte PV-Strom, ohne Speicherverluste."},
    };
    for (const Case& c : cases) EXPECT_EQ(selfConsumptionNote(c.rows), c.note) << c.name;
}

}  // namespace
}  // namespace vantero
