// The inverter sizing figures, their page group and the backup page group.
#include <gtest/gtest.h>

#include "report_pages_fixture.hpp"
#include "reports/inverter_sizing_pages.hpp"
#include "reports/meter_cabinet_pages.hpp"
#include "reports/report_theme.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Builds the smallest calculation result these tests need: the module power, a project with empty
// system and meta objects, and the first year's totals. Pass a null Json as inverterKw to get a
// project without any AC power; the key is then left out instead of being stored as null, which is
// the state NoAcPowerLeavesTheFiguresOpen relies on.
Json sizingResult(double kwp, Json inverterKw, Json totals) {
    Json result = Json::object();
    result["kwp"] = kwp;
    result["project"] = Json::object({{"system", Json::object()}, {"meta", Json::object()}});
    if (!inverterKw.is_null()) result["project"]["system"]["inverterKw"] = inverterKw;
    result["year1"] = Json::object({{"totals", std::move(totals)}});
    return result;
}

// Both cases share 10 kWp on 8 kW, so the ratio is 10 / 8 = 1.25 each time and only the clipping
// moves the wording.
TEST(InverterSizingFigures, WorkedExamples) {
    struct Case {
        const char* name;
        double clipping;
        const char* assessmentStart;
    };
    // The two values sit on either side of the threshold: 0.01 kWh still reads as no loss, 0.02
    // kWh already reads as one.
    for (const Case& c : {Case{"0.01 kWh is no loss", 0.01, "Im stündlichen Modell entsteht kein"},
                          Case{"0.02 kWh is a loss", 0.02, "Die Leistungsgrenze führt im Modell"}}) {
        const Json figures = computeInverterSizingFigures(
            sizingResult(10, 8.0, Json::object({{"pv", 9000.0}, {"acClipping", c.clipping}})));
        // rfind with position 0 can only match at the very start, so this is a prefix check and
        // the rest of the sentence may change freely.
        EXPECT_EQ(figures["assessment"].get<std::string>().rfind(c.assessmentStart, 0), 0u) << c.name;
        // The potential is the PV energy plus what was clipped, 9000.01 and 9000.02 kWh here. The
        // tiny loss is added even where the wording treats it as none.
        EXPECT_DOUBLE_EQ(figures["potentialKwh"].get<double>(), 9000.0 + c.clipping) << c.name;
        EXPECT_DOUBLE_EQ(figures["ratio"].get<double>(), 1.25) << c.name;
    }
}

TEST(InverterSizingFigures, GroundParkUsesGroupSumAndParkInput) {
    // The pv total of 1.0 is deliberately out of line with the park figures: the rooftop sum would
    // give 1 + 500 = 501 kWh, while the park potential is parkInput less parkDcLoss, 1000000 -
    // 20000 = 980000 kWh. Mixing up the two formulas therefore cannot pass unnoticed.
    Json result = sizingResult(
        900, 750.0, Json::object({{"pv", 1.0}, {"acClipping", 500.0}, {"parkInput", 1000000.0}, {"parkDcLoss", 20000.0}}));
    result["project"]["groundPark"] = Json::object({{"enabled", true}});
    const Json figures = computeInverterSizingFigures(result);
    EXPECT_DOUBLE_EQ(figures["potentialKwh"].get<double>(), 980000.0);
    EXPECT_EQ(figures["explanation"].get<std::string>().rfind("kWp beschreibt die Nennleistung aller Module. Die AC", 0),
              0u);

    // The same result now goes through the blocks, where a ground park names its AC power as a sum
    // of groups and the ratio is 900 / 750 = 1.20, printed with a decimal comma.
    ReportContext context = pagesContext(result);
    const std::vector<BlockPtr> blocks = inverterSizingBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Summe der AC-Gruppenleistungen"), "750,00 kW");
    EXPECT_EQ(rowValue(blocks, "Verhältnis Modulleistung / AC-Leistung"), "1,20 : 1");
    EXPECT_TRUE(contains(blockTexts(blocks), "Die manuelle String- und Gerätezuordnung ist dokumentiert."));
}

TEST(InverterSizingPages, NoAcPowerLeavesTheFiguresOpen) {
    // The totals do hold a clipping of 3.0, yet without an AC power there is no limit it could
    // belong to, so the loss row must not show it.
    ReportContext context = pagesContext(sizingResult(9.6, Json(), Json::object({{"pv", 9000.0}, {"acClipping", 3.0}})));
    const std::vector<BlockPtr> blocks = inverterSizingBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Gemeinsame AC-Leistung der Wechselrichter"), "offen");
    EXPECT_EQ(rowValue(blocks, "Verhältnis Modulleistung / AC-Leistung"), "offen");
    EXPECT_EQ(rowValue(blocks, "Durch AC-Grenze nicht genutzt"), "nicht ausgewiesen");
    EXPECT_EQ(rowValue(blocks, "Anteil an PV-Energie vor AC-Begrenzung"), "–");
    const std::string texts = blockTexts(blocks);
    EXPECT_TRUE(contains(texts, "Es ist keine AC-Leistungsgrenze vorgegeben."));
    // This phrase belongs to the caption of the energy bar; its absence shows that no split into
    // used and clipped energy is claimed.
    EXPECT_FALSE(contains(texts, "PV-Energie nach AC-Begrenzung"));
}

// An absent acClipping is not read as zero. Zero would print "0 kWh im ersten Jahr", as the next
// test shows, whereas a missing value asks for a new calculation.
TEST(InverterSizingPages, MissingClippingAsksForANewCalculation) {
    ReportContext context = pagesContext(sizingResult(9.6, 8.0, Json::object({{"pv", 9000.0}})));
    const std::vector<BlockPtr> blocks = inverterSizingBlocks(context);
    EXPECT_EQ(rowValue(blocks, "Durch AC-Grenze nicht genutzt"), "nicht ausgewiesen");
    EXPECT_TRUE(contains(blockTexts(blocks), "Vor einer Begründung neu berechnen."));
}

TEST(InverterSizingPages, NoClippingGivesOneTealBar) {
    Json result = sizingResult(9.6, 8.0, Json::object({{"pv", 9000.0}, {"acClipping", 0.0}}));
    // The DC-coupled battery has no part in the bar; it is here to bring out the storage sentence
    // checked below.
    result["project"]["battery"] = Json::object({{"enabled", true}, {"coupling", "dc"}});
    ReportContext context = pagesContext(result);
    const std::vector<BlockPtr> blocks = inverterSizingBlocks(context);
    const std::string texts = blockTexts(blocks);
    EXPECT_TRUE(contains(texts, "PV-Energie nach AC-Begrenzung (100,0 %). Begrenzungsverlust (0,0 %)."));
    EXPECT_TRUE(contains(texts, "Der DC-gekoppelte Speicher kann im Modell"));
    EXPECT_EQ(rowValue(blocks, "Durch AC-Grenze nicht genutzt"), "0 kWh im ersten Jahr");
    // Counts the coloured parts of the bar. With nothing clipped, an amber part of zero width
    // would still be a block, so the test asks for none at all.
    int teal = 0, amber = 0;
    for (const BlockPtr& b : blocks) {
        // Looks only at the direct children of top-level rows, so a bar nested deeper in another
        // block would not be counted.
        if (b->kind != BlockKind::Row) continue;
        for (const BlockPtr& part : b->children) {
            if (part->fill == kTeal) ++teal;
            if (part->fill == kAmber) ++amber;
        }
    }
    EXPECT_EQ(teal, 1);
    EXPECT_EQ(amber, 0);
}

TEST(InverterSizingPages, BarScaleShowsItsEndsAndFiguresStandRight) {
    ReportContext context = pagesContext(sizingResult(9.6, 8.0, Json::object({{"pv", 9000.0}, {"acClipping", 130.0}})));
    const std::vector<BlockPtr> blocks = inverterSizingBlocks(context);
    // Finds the bar as the first row whose first part is teal. The scale is expected to be the
    // very next block, hence the bar + 1 in the assertion that guards the access after it.
    std::size_t bar = 0;
    while (bar < blocks.size() && !(blocks[bar]->kind == BlockKind::Row && blocks[bar]->children[0]->fill == kTeal)) ++bar;
    ASSERT_LT(bar + 1, blocks.size());
    // Left end 0, right end the PV energy before the AC limit.
    const Block& scale = *blocks[bar + 1];
    ASSERT_EQ(scale.kind, BlockKind::Row);
    EXPECT_EQ(scale.children.front()->text, "0 kWh");
    // 9000 kWh of PV energy plus 130 kWh clipped make 9130 kWh, printed with a dot for the
    // thousands.
    EXPECT_EQ(scale.children.back()->text, "9.130 kWh");
    const Block* table = tablesOf(blocks).front();
    // Column 1 holds the figures, next to the labels in column 0.
    EXPECT_EQ(table->alignments.at(1).h, HAlign::Right);
}

// The backup page group depends on the mode in the project's inverterRequirements: "none" leaves
// the sizing group alone, "emergency" adds a second group after it.
TEST(InverterSizingPages, BackupGroupFollowsTheStatements) {
    struct Case {
        const char* name;
        const char* mode;
        int groups;
    };
    for (const Case& c : {Case{"no backup wish", "none", 1}, Case{"emergency supply", "emergency", 2}}) {
        Json result = sizingResult(9.6, 8.0, Json::object({{"pv", 9000.0}, {"acClipping", 1.0}}));
        result["project"]["inverterRequirements"] =
            Json::object({{"mode", c.mode}, {"loadKw", 3.5}, {"phases", 3}, {"manufacturer", ""}});
        ReportContext context = pagesContext(result);
        ReportBuild build(context, {"Test", "Vantero", "", ""});
        // The cabinet section is handed in as a function. This project has no electricalDesign,
        // and the expected heading counts leave no room for a cabinet heading.
        addInverterSizingSection(build, addMeterCabinetSection);
        std::vector<std::string> headings;
        for (const BlockPtr& h : build.recordedHeadings()) headings.push_back(h->outlineTitle);
        // A fatal assertion, because headings[0] and headings[1] are read by index below.
        ASSERT_EQ(static_cast<int>(headings.size()), c.groups) << c.name;
        EXPECT_EQ(headings[0], "Warum diese Wechselrichterleistung?") << c.name;
        if (c.groups == 2) {
            EXPECT_EQ(headings[1], "Versorgung bei Netzausfall") << c.name;
            // Reads the sentence back from the finished PDF, which also covers the way from the
            // blocks to the page. The load of 3.5 and the phases of 3 come out as "3,5 kW" and
            // "3-phasig".
            const std::string pdf = pdfText(build.document());
            EXPECT_TRUE(contains(pdf, "Wechselrichter-Marke: alle. Notstrom für ausgewählte Verbraucher: 3,5 kW "
                                      "gleichzeitige Dauerlast, 3-phasig."))
                << pdf;
        }
    }
}

}  // namespace
}  // namespace vantero
