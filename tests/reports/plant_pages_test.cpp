// The plant, energy and connection pages of the detailed report.
#include <gtest/gtest.h>

#include "document/planning_predicates.hpp"
#include "report_pages_fixture.hpp"
#include "reports/plant_pages.hpp"

namespace vantero {
namespace {

using namespace testing_support;

TEST(PlantPages, ManualPowerWithoutModulesOrAcLimit) {
    Json result = loadResultFixture("rooftop");
    // Zero counts as "not given" for both fields: the row has to say so in words and not print "0
    // × … Wp / 0,00 kW".
    result["project"]["system"]["moduleCount"] = 0;
    result["project"]["system"]["inverterKw"] = 0;
    ReportContext context = pagesContext(result);
    const auto blocks = plantAndConsumptionBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Module / AC-Wechselrichter"), "Modulanzahl nicht bestimmt / keine AC-Grenze vorgegeben");
    EXPECT_EQ(rowValue(blocks, "Gespeicherter Projektstand"), "<none>") << "never saved";
    EXPECT_EQ(rowValue(blocks, "Betriebsart"), "Überschusseinspeisung");
    EXPECT_EQ(rowValue(blocks, "Einspeisebegrenzung"), "Keine 60-%-Begrenzung im Modell");
}

TEST(PlantPages, RowsOfASavedRooftopPlant) {
    Json result = loadResultFixture("rooftop");
    Json& project = result["project"];
    // The time is stored in UTC and printed in German local time. In December that is one hour
    // ahead, so 10:00 becomes 11:00 on the same day.
    project["revisionInfo"] = Json::object({{"id", 7}, {"created", "2026-12-01T10:00:00Z"}});
    project["battery"]["enabled"] = true;
    // Changes the operating mode's wording from plain "Überschusseinspeisung", as in the test
    // above, to the one without payment.
    project["economics"]["unpaidExport"] = true;
    ReportContext context = pagesContext(result);
    const auto blocks = plantAndConsumptionBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Gespeicherter Projektstand"), "01.12.2026, 11:00 Uhr · Nr. 7");
    // The expected row is built from the fixture's own numbers with the report's formatter, so
    // other fixture values do not break the test. The inverter power is formatted with 2 as its
    // second argument, unlike the counts.
    const Json& system = project["system"];
    EXPECT_EQ(rowValue(blocks, "Module / AC-Wechselrichter"),
              formatReportNumber(system["moduleCount"]) + " × " + formatReportNumber(system["modulePowerWp"]) + " Wp / " +
                  formatReportNumber(system["inverterKw"], 2) + " kW");
    // Checks fragments only, as the capacity in front of them comes from the fixture.
    const std::string battery = rowValue(blocks, "Batteriespeicher");
    EXPECT_TRUE(contains(battery, " kWh nutzbar · ")) << battery;
    EXPECT_TRUE(contains(battery, "AC-gekoppelt")) << battery;
    EXPECT_EQ(rowValue(blocks, "Betriebsart"), "Überschuss ohne Vergütung (gesamte Laufzeit)");
    EXPECT_TRUE(contains(rowValue(blocks, "Standort"), " N / ")) << rowValue(blocks, "Standort");
    EXPECT_TRUE(contains(blockTexts(blocks), "Azimut: Süd = 0°, Ost = −90°, West = 90°."));
}

// The commissioning field takes a month: the report writes the month, not
// the first day that was stored for it; the place at the precision it has.
TEST(PlantPages, CommissioningMonthAndPlaceAsEntered) {
    Json result = loadResultFixture("rooftop");
    Json& project = result["project"];
    // The stored day is dropped in the output: 2027-04-01 has to appear as "04.2027".
    project["system"]["commissioningDate"] = "2027-04-01";
    project["location"]["city"] = "Kassel";
    // The two coordinates have different numbers of decimals on purpose: 51.312 keeps three and
    // 9.48 keeps two, so neither padding nor rounding to a common precision would pass.
    project["location"]["lat"] = 51.312;
    project["location"]["lon"] = 9.48;
    ReportContext context = pagesContext(result);
    const auto blocks = plantAndConsumptionBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Inbetriebnahme"), "04.2027");
    EXPECT_EQ(rowValue(blocks, "Standort"), "Kassel · 51,312 N / 9,48 O");
}

TEST(PlantPages, TrackedSurfaceShowsTrackingInsteadOfAngles) {
    Json result = loadResultFixture("rooftop");
    Json& surfaces = result["project"]["system"]["surfaces"];
    // Only the switch is set and no further tracker values, so the two texts below have to come
    // without them.
    surfaces[0]["tracker"] = Json::object({{"enabled", true}});
    // The name serves as the row label by which rowValue finds this surface; its last argument
    // then picks the cell within that row.
    surfaces[0]["name"] = "Feld A";
    ReportContext context = pagesContext(result);
    const auto blocks = plantAndConsumptionBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Feld A", 2), "Nachgeführt");
    EXPECT_EQ(rowValue(blocks, "Feld A", 3), "N-S-Achse");
}

TEST(PlantPages, GroundParkStorageAndConnectionLabels) {
    Json result = loadResultFixture("ground-park-market");
    // Borrows the comparison from the rooftop fixture so that the connection blocks have one to
    // show for the park.
    result["phaseComparison"] = loadResultFixture("rooftop")["phaseComparison"];
    ReportContext context = pagesContext(result);
    const auto plant = plantAndConsumptionBlocks(context);
    EXPECT_TRUE(contains(rowValue(plant, "Einspeisebegrenzung"), " kW am Netzanschlusspunkt"));
    // Storage in a park is described by its capacity and its power at the grid connection point,
    // in contrast to the usable capacity and coupling shown for the rooftop battery.
    EXPECT_EQ(rowValue(plant, "Batteriespeicher"), "1.000,0 kWh Parkspeicher · 500,0 kW am Netzanschlusspunkt");
    EXPECT_EQ(rowValue(plant, "Kapazitätsabnahme Speicher"), "2,0 % pro Jahr");
    EXPECT_EQ(rowValue(plant, "Anlagenart"), "Freiflächenanlage");
    const auto connection = connectionAndPhaseBlocks(context);
    // Stops here if there are no blocks, since the row checks that follow would only repeat the
    // same failure.
    ASSERT_FALSE(connection.empty());
    EXPECT_NE(rowValue(connection, "Summe der Gruppen-AC-Grenzen"), "<none>");
    EXPECT_EQ(rowValue(connection, "Vergütung"), "Stromabnahmevertrag am Netzanschlusspunkt");
}

TEST(PlantPages, BalconyWithoutComparisonKeepsNotesAndLinks) {
    ReportContext context = pagesContext(loadResultFixture("balcony"));
    const auto blocks = connectionAndPhaseBlocks(context);
    ASSERT_FALSE(blocks.empty());
    const std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Anschluss & Phasenvergleich"));
    // The comparison table is missing, yet the section itself remains. A rooftop plant without a
    // comparison gets no blocks at all, as a later test shows.
    EXPECT_FALSE(contains(text, "Leistung und Kosten · mittleres Szenario"));
    for (const std::string& note : balconyPlantNotes(context.project())) EXPECT_TRUE(contains(text, note)) << note;
    // The loop above passes without checking anything if there are no notes, so this line makes
    // sure that there was at least one.
    EXPECT_FALSE(balconyPlantNotes(context.project()).empty());
    EXPECT_TRUE(contains(text, "Quellen, geprüft am 01.10.2026 (anklickbar):"));

    ReportBuild build(context, {"Bericht", "Vantero", "", ""});
    addConnectionAndPhaseSection(build);
    // Gathers the link targets from all pages in drawing order, so the check does not depend on
    // where the layout breaks the section.
    std::vector<std::string> uris;
    for (const Page& page : build.document().pages())
        for (const PageItem* link : itemsOf(page.items, PageItem::Kind::Link)) uris.push_back(link->uri);
    // Has to stop the test on a mismatch because the next loop indexes both lists up to 2.
    ASSERT_EQ(uris.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(uris[i], balconySourceLinks()[i].uri);
    const std::string pdf = pdfText(build.document());
    // The targets above sit in link areas that cannot be seen; this checks that the labels are
    // there as readable text too.
    for (const ReportWebLink& link : balconySourceLinks()) EXPECT_TRUE(contains(pdf, link.label)) << link.label;
}

TEST(PlantPages, PhaseComparisonWithAndWithoutPrices) {
    // Shared by the three cases below, so the order matters: the first uses it unchanged, the
    // second works on a copy, and the last one edits it.
    Json result = loadResultFixture("rooftop");
    {
        ReportContext context = pagesContext(result);
        const auto blocks = connectionAndPhaseBlocks(context);
        EXPECT_TRUE(contains(blockTexts(blocks), "Leistung und Kosten · mittleres Szenario"));
        EXPECT_NE(rowValue(blocks, "Kapitalwert €"), "<none>");
        // The coupling as the battery form names it, not its key.
        EXPECT_EQ(rowValue(blocks, "Speicheranbindung"), "AC · eigener Speicherwechselrichter");
    }
    {
        // A copy keeps the changed coupling out of the case that follows.
        Json dc = result;
        dc["project"]["battery"]["coupling"] = "dc";
        ReportContext context = pagesContext(dc);
        EXPECT_EQ(rowValue(connectionAndPhaseBlocks(context), "Speicheranbindung"), "DC · gemeinsame AC-Grenze");
    }
    // Turns off the prices of the middle scenario alone. The power row has to stay and the net
    // present value row has to go, so missing economics remove part of the comparison and not all
    // of it.
    result["results"]["mittel"]["econ"]["available"] = false;
    ReportContext context = pagesContext(result);
    const auto blocks = connectionAndPhaseBlocks(context);
    EXPECT_NE(rowValue(blocks, "AC-Leistung kW"), "<none>");
    EXPECT_EQ(rowValue(blocks, "Kapitalwert €"), "<none>");
}

TEST(PlantPages, RooftopWithoutComparisonHasNoConnectionGroup) {
    Json result = loadResultFixture("rooftop");
    result.erase("phaseComparison");
    ReportContext context = pagesContext(result);
    EXPECT_TRUE(connectionAndPhaseBlocks(context).empty());
    ReportBuild build(context, {"Bericht", "Vantero", "", ""});
    addConnectionAndPhaseSection(build);
    // Adding a section without blocks must not leave a blank page behind, nor one with just a
    // heading.
    EXPECT_TRUE(build.document().pages().empty());
}

TEST(PlantPages, AnnualEnergyTableHasTwelveMonths) {
    ReportContext context = pagesContext(loadResultFixture("rooftop"));
    const auto blocks = annualEnergyBlocks(context);
    const auto tables = tablesOf(blocks);
    ASSERT_EQ(tables.size(), 1u);
    // Guards the row indices below, which count months from zero: row 2 is March and row 5 is
    // June.
    ASSERT_EQ(tables[0]->rows.size(), 12u);
    EXPECT_EQ(cellText(tables[0]->rows[2][0]), "Mär\n");
    const Json& monthly = context.result["year1"]["monthly"];
    // Column 1 is the PV yield. The monthly array uses the same zero-based index as the table
    // rows, so a shift by one month would show here.
    EXPECT_EQ(cellText(tables[0]->rows[5][1]), formatReportNumber(monthly["pv"][5]) + "\n");
    EXPECT_TRUE(contains(blockTexts(blocks), "Eigenverbrauch inkl. Speicherverlusten"));
    // The feed-in limit's curtailment is named apart from the AC limit's loss on the phase page.
    EXPECT_TRUE(contains(blockTexts(blocks), "Abregelung an der Einspeisegrenze im ersten Jahr"));
}

}  // namespace
}  // namespace vantero
