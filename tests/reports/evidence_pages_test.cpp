// The mounting exchange, loss waterfall and weather-year sections.
#include <gtest/gtest.h>

#include "report_pages_fixture.hpp"
#include "reports/evidence_pages.hpp"
#include "reports/report_theme.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Spelled out as channel values here, so the loss checks fail if the renderer's red changes.
constexpr Color kLossRed{0xB6, 0x5B, 0x43};
// Points for the full track. At a scale of 200 kWh, one kWh takes 500 / 200 = 2.5 points, which
// gives the starts and lengths in the case table.
constexpr double kWidth = 500;

// Bar geometry in points, read back from the built blocks. The zero start also covers a row with
// no spacer in front of its bar.
struct Bar {
    double start = 0;
    double length = 0;
    Color colour{};
};

// The coloured bar on the track of a waterfall row.
Bar barOf(const BlockPtr& row) {
    const BlockPtr& track = row->children.back();
    const BlockPtr& parts = track->children[0];
    Bar bar;
    for (std::size_t i = 0; i < parts->children.size(); ++i) {
        const BlockPtr& part = parts->children[i];
        // Only the bar has a fill, so an unfilled part counts as the spacer and its width is the
        // bar's start. An unfilled part after the bar would overwrite that start, so this works
        // only while the spacer comes first.
        if (part->fill) {
            bar.length = *part->width;
            bar.colour = *part->fill;
        } else {
            bar.start = *part->width;
        }
    }
    return bar;
}

// The row's first child is the caption line, with the label at index 0 and the formatted value at
// index 1.
std::string valueOf(const BlockPtr& row) { return row->children[0]->children[1]->text; }

// Steps run from the smaller of before and after, and their colour follows the direction; totals
// start at zero. The loss 100 to 80 starts at 80 × 2.5 = 200 and is 20 × 2.5 = 50 long. In the
// last case 110 kWh would need 275 points from 375, but only 500 - 375 = 125 remain, while the
// text still shows the full +110,0.
TEST(Waterfall, RowValuesBarsAndColours) {
    struct Case {
        const char* name;
        double before, after, scale;
        bool total;
        const char* value;
        double start, length;
        Color colour;
    };
    const Case cases[] = {
        {"total", 0, 100, 200, true, "100,0 kWh", 0, 250, kDarkBlueGrey},
        {"gain starts at before", 100, 120, 200, false, "+20,0 kWh", 250, 50, kTeal},
        {"loss starts at after", 100, 80, 200, false, "−20,0 kWh", 200, 50, kLossRed},
        {"zero total is half a point", 0, 0, 1, true, "0,0 kWh", 0, 0.5, kDarkBlueGrey},
        {"cut at the track end", 150, 260, 200, false, "+110,0 kWh", 375, 125, kTeal},
    };
    for (const Case& c : cases) {
        const BlockPtr row = buildWaterfallRow("Stufe", c.before, c.after, c.scale, c.total, kWidth);
        // The expected loss text uses the typographic minus sign, not the ASCII hyphen, so the
        // comparison also pins that character.
        EXPECT_EQ(valueOf(row), c.value) << c.name;
        const Bar bar = barOf(row);
        EXPECT_DOUBLE_EQ(bar.start, c.start) << c.name;
        EXPECT_DOUBLE_EQ(bar.length, c.length) << c.name;
        EXPECT_EQ(bar.colour, c.colour) << c.name;
        EXPECT_EQ(*row->children.back()->fill, kLightPanel) << c.name;
        EXPECT_EQ(*row->children.back()->height, 7) << c.name;
    }
}

// The three deltas sit around the 0.005 kWh display limit: 0.004 is hidden, exactly -0.005 stays,
// and -99.995 is an ordinary loss down to 900. Self-use and feed-in add up to the same 900, and
// their fractions make whole-number rounding visible as 400 and 500.
Json auditRecord() {
    return Json::object({{"basis", "Erstes Betriebsjahr."},
                         {"startKwh", 1000},
                         {"rows", Json::array({Json::object({{"label", "Klein"}, {"beforeKwh", 1000}, {"deltaKwh", 0.004}, {"afterKwh", 1000.004}}),
                                               Json::object({{"label", "Grenzfall"}, {"beforeKwh", 1000}, {"deltaKwh", -0.005}, {"afterKwh", 999.995}}),
                                               Json::object({{"label", "Verschattung"}, {"beforeKwh", 999.995}, {"deltaKwh", -99.995}, {"afterKwh", 900}})})},
                         {"endLabel", "Eigenverbrauch + Netzeinspeisung"},
                         {"usefulKwh", 900},
                         {"residualKwh", 0},
                         {"selfUseKwh", 400.4},
                         {"feedKwh", 499.6}});
}

// The same record goes through two fixtures, so a difference in wording can come only from the
// supply model. The shared supply says the energy was used in the building and adds the note on
// physical flows; the single house must show neither.
TEST(Waterfall, ASharedSupplyNamesItsFlowsAsPhysicalBesideTheAllocation) {
    Json result = loadResultFixture("ggv");
    result["yieldAudit"] = auditRecord();
    result.erase("weatherAnalysis");
    ReportContext context = pagesContext(result);
    const std::string text = blockTexts(yieldAuditPageGroups(context)[0]);
    EXPECT_TRUE(contains(text, "Im Gebäude genutzt 400 kWh; Netzeinspeisung 500 kWh. Physikalische Flüsse im Gebäude; "
                               "was davon den Teilnehmern zugeordnet wird, steht unter „Verbrauch und Zuteilung“."))
        << text;

    Json house = loadResultFixture("rooftop");
    house["yieldAudit"] = auditRecord();
    house.erase("weatherAnalysis");
    ReportContext own = pagesContext(house);
    const std::string houseText = blockTexts(yieldAuditPageGroups(own)[0]);
    EXPECT_TRUE(contains(houseText, "Eigenverbrauch 400 kWh; Netzeinspeisung 500 kWh.")) << houseText;
    EXPECT_FALSE(contains(houseText, "Physikalische Flüsse"));
}

TEST(Waterfall, AuditRowsFilterAndResidual) {
    Json result = loadResultFixture("rooftop");
    result["yieldAudit"] = auditRecord();
    result.erase("weatherAnalysis");
    ReportContext context = pagesContext(result);
    const auto groups = yieldAuditPageGroups(context);
    ASSERT_EQ(groups.size(), 1u) << "no weather groups without weatherAnalysis, no parameter group";
    const std::string text = blockTexts(groups[0]);
    EXPECT_TRUE(contains(text, "STC-Bezugsenergie · Vorderseite"));
    EXPECT_FALSE(contains(text, "Klein"));
    EXPECT_TRUE(contains(text, "Grenzfall\n0,0 kWh")) << "the number format writes a rounded zero without sign";
    EXPECT_TRUE(contains(text, "Bilanzrest: 0,00 kWh. Stufen unter 0,005 kWh sind ausgeblendet. Eigenverbrauch 400 kWh; "
                               "Netzeinspeisung 500 kWh."));
    // heading, basis, start, two steps, end, residual
    ASSERT_EQ(groups[0].size(), 7u);
    // Index 3 is the first visible step, Grenzfall, because Klein was dropped. Its value prints as
    // an unsigned 0,0, yet the bar is red: the colour follows the raw delta, not the rounded text.
    EXPECT_EQ(barOf(groups[0][3]).colour, kLossRed);
}

// Without rows or energy figures the largest value is zero, and dividing by it would give no
// usable bar width. A scale of one avoids that, and the minimum length keeps both totals visible.
TEST(Waterfall, AllZeroGivesScaleOneAndHalfPointBars) {
    Json result = loadResultFixture("rooftop");
    result["yieldAudit"] = Json::object({{"basis", "leer"}, {"endLabel", "Ende"}});
    ReportContext context = pagesContext(result);
    const auto groups = yieldAuditPageGroups(context);
    ASSERT_FALSE(groups.empty());
    // With no steps in between, the start total is at index 2 and the end total directly after it
    // at index 3.
    EXPECT_DOUBLE_EQ(barOf(groups[0][2]).length, 0.5);
    EXPECT_DOUBLE_EQ(barOf(groups[0][3]).length, 0.5);
    EXPECT_TRUE(contains(blockTexts(groups[0]), "Bilanzrest: 0,00 kWh."));
}

// Three years that differ where the tests look: the yield rises by 1 kWh a year, so 2017 has
// 10001; only the leap year 2016 has radiation removed; and only 2017 fails its balance check.
Json weatherAnalysis() {
    Json stats = Json::object({{"mean", 10000}, {"median", 10010}, {"q10", 9500}, {"q90", 10400}, {"min", 9300},
                               {"max", 10600}, {"sampleStdDev", 350.4}});
    Json rows = Json::array();
    for (int y = 2016; y < 2019; ++y) {
        rows.push_back(Json::object({{"year", y}, {"pvKwh", 10000 + y - 2016}, {"ghiKwhM2", 1100.25}, {"removedLeapDayGhiKwhM2", y == 2016 ? 1.255 : 0.0},
                                     {"interpolatedHours", 3}, {"balancePassed", y != 2017}}));
    }
    return Json::object({{"firstYear", 2016}, {"lastYear", 2018}, {"count", 3}, {"radiationDatabase", "PVGIS-SARAH3"},
                         {"pv", stats}, {"useful", stats}, {"quantileMethod", "Empirische Quantile."},
                         {"sampleNotice", "Kleine Stichprobe."}, {"limits", "Keine Prognose."},
                         {"normalization", "365 Tage je Jahr."}, {"datasetFingerprint", "f00d"}, {"rows", rows}});
}

TEST(WeatherYears, RangeAndProvenanceGroups) {
    Json result = loadResultFixture("rooftop");
    result["weatherAnalysis"] = weatherAnalysis();
    // Only 2016 gets a source record, although the analysis covers three years.
    result["project"]["location"]["weatherYears"] = Json::object(
        {{"years", Json::array({Json::object({{"year", 2016}, {"provider", "PVGIS"}, {"meteoDatabase", "ERA5"},
                                               {"acquisition", "download"}, {"fetchedAt", "2026-11-02T09:00:00Z"},
                                               {"sourceUrl", "https://re.jrc.ec.europa.eu/y"}, {"rawSha256", "aa"},
                                               {"fingerprint", "bb"}})})}});
    ReportContext context = pagesContext(result);
    const auto groups = yieldAuditPageGroups(context);
    // Order matters for the indices below: waterfall first, then the range of years, then
    // provenance.
    ASSERT_EQ(groups.size(), 3u);
    const std::string range = blockTexts(groups[1]);
    EXPECT_TRUE(contains(range, "2016–2018 · 3 historische Jahre · PVGIS-SARAH3"));
    EXPECT_EQ(rowValue(groups[1], "Standardabweichung"), "350 kWh/a");
    EXPECT_TRUE(contains(range, "2017 · PV-Erzeugung\n10.001,0 kWh"));
    EXPECT_TRUE(contains(range, "Kleine Stichprobe. Keine Prognose."));
    const std::string provenance = blockTexts(groups[2]);
    // The double nearest to 1.255 lies slightly below it, so plain binary rounding to two places
    // would print 1,25. Expecting 1,26 pins rounding by the decimal value.
    EXPECT_EQ(rowValue(groups[2], "2016", 2), "1,26");
    EXPECT_EQ(rowValue(groups[2], "2017", 4), "offen");
    EXPECT_EQ(rowValue(groups[2], "2018", 4), "geprüft");
    // The stored time is UTC and the page shows German local time, so 09:00Z in November becomes
    // 10:00 Uhr.
    EXPECT_TRUE(contains(provenance, "2016 · PVGIS / ERA5 · Abruf am 02.11.2026, 10:00 Uhr\nhttps://re.jrc.ec.europa.eu/y\n"
                                     "Quelldatei SHA-256: aa\nWetterjahr SHA-256: bb"));
    EXPECT_TRUE(contains(provenance, "Datensatz-Prüfsumme: f00d"));

    // Without source records the provenance group must still exist, since index 2 is read again,
    // but its per-year checksums disappear.
    result["project"]["location"].erase("weatherYears");
    ReportContext noYears = pagesContext(result);
    EXPECT_FALSE(contains(blockTexts(yieldAuditPageGroups(noYears)[2]), "Wetterjahr SHA-256"));
}

// While both surfaces inherit, the waterfall is the only group. As soon as one has its own
// parameters, a group appears that lists both surfaces with a table each, so the inheriting one
// can be compared.
TEST(Parameters, OnlyWhenOneSurfaceHasItsOwnSet) {
    Json result = loadResultFixture("rooftop");
    Json surfaces = Json::array({Json::object({{"name", "Süd"}, {"kwp", 6.4}, {"inherited", true}, {"parameters", nullptr}}),
                                 Json::object({{"name", "Nord"}, {"kwp", 3.2}, {"inherited", true}, {"parameters", nullptr}})});
    result["calculationModel"]["surfaces"] = surfaces;
    {
        ReportContext context = pagesContext(result);
        EXPECT_EQ(yieldAuditPageGroups(context).size(), 1u);
    }
    // The parameters and the inherited flag change together, so the record stays consistent with a
    // surface that has its own set.
    result["calculationModel"]["surfaces"][1]["parameters"] =
        Json::object({{"enabled", true}, {"source", "Datenblatt"}, {"confirmed", true}, {"u0", 25}, {"u1", 6.84}, {"gammaP", -0.0035}});
    result["calculationModel"]["surfaces"][1]["inherited"] = false;
    ReportContext context = pagesContext(result);
    const auto groups = yieldAuditPageGroups(context);
    ASSERT_EQ(groups.size(), 2u);
    const std::string text = blockTexts(groups[1]);
    EXPECT_TRUE(contains(text, "Süd · 6,40 kWp"));
    EXPECT_TRUE(contains(text, "Nord · 3,20 kWp"));
    EXPECT_EQ(tablesOf(groups[1]).size(), 2u);
}

// Goes through three states: no exchange record gives no blocks at all, a record with an empty
// document list gives text and checksum but no table, and a record with a document adds the table.
TEST(MountingExchange, WithoutDocumentsStillShowsTheChecksum) {
    Json result = loadResultFixture("rooftop");
    {
        ReportContext none = pagesContext(result);
        EXPECT_TRUE(mountingExchangeBlocks(none).empty());
    }
    result["project"]["mountingExchange"] = Json::object({{"provider", "Montagebau"},
                                                          {"source", "Rückgabedatei"},
                                                          {"receivedAt", "2026-11-30T08:00:00Z"},
                                                          {"documents", Json::array()},
                                                          {"responseSha256", "cafe"}});
    ReportContext context = pagesContext(result);
    auto blocks = mountingExchangeBlocks(context);
    std::string text = blockTexts(blocks);
    EXPECT_TRUE(contains(text, "Montagebau · Rückgabedatei"));
    EXPECT_TRUE(contains(text, "Neutrale Montagerückgabe vom 30.11.2026, 09:00 Uhr. "));
    EXPECT_TRUE(contains(text, "Rückgabe-Prüfsumme: cafe"));
    EXPECT_TRUE(tablesOf(blocks).empty());

    result["project"]["mountingExchange"]["documents"] =
        Json::array({Json::object({{"kind", "statics"}, {"name", "Statik.pdf"}, {"sha256", "0123"}})});
    ReportContext withDocs = pagesContext(result);
    blocks = mountingExchangeBlocks(withDocs);
    // The document row is found by its kind, and column 2 holds the file's checksum, separate from
    // the checksum of the whole response.
    EXPECT_EQ(rowValue(blocks, "statics", 2), "0123");
}

}  // namespace
}  // namespace vantero
