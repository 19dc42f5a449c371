// The short customer report: open checks, the three page groups, the bar.
#include <gtest/gtest.h>

#include "adopted_layout_fixture.hpp"
#include "design/electrical_inputs.hpp"
#include "engine/energy/price_status.hpp"
#include "report_pages_fixture.hpp"
#include "reports/report_theme.hpp"
#include "reports/short_report.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// The expected colour of the bar's remainder is held here as its own value, so a change of the
// bar's grey shows up in ShareBarParts.
constexpr Color kGrey{0xBD, 0xBD, 0xBD};

// The rooftop result with the adopted three-roof layout and a contact.
Json rooftopWithLayout() {
    Json result = loadResultFixture("rooftop");
    const Json adopted = adoptedThreeRoofProject();
    Json& project = result["project"];
    // Planner, roof and system surfaces have to come from the same adopted project: the roof plan
    // builder throws when the planner's layout and the adopted surfaces disagree.
    project["planner"] = adopted["planner"];
    project["roof"] = adopted["roof"];
    project["system"]["surfaces"] = adopted["system"]["surfaces"];
    project["location"]["lat"] = adopted["location"]["lat"];
    project["location"]["lon"] = adopted["location"]["lon"];
    return result;
}

// Recognises the share bar by its shape, a row whose first child is a box exactly 15 high. Only
// the given blocks are looked at, not nested ones, and none of them may be null. The pointer
// belongs to the blocks passed in and is valid as long as they are; without a bar it is null.
const Block* findBar(const std::vector<BlockPtr>& blocks) {
    for (const BlockPtr& b : blocks) {
        if (b->kind != BlockKind::Row || b->children.empty()) continue;
        const BlockPtr& first = b->children[0];
        if (first->kind == BlockKind::Box && first->height && *first->height == 15) return b.get();
    }
    return nullptr;
}

TEST(ShortReport, OpenChecksKeepTheirFirstPlace) {
    Json result = loadResultFixture("ggv");
    // The first text equals the check that the report raises by itself once the weather source is
    // erased below. It must appear once, at the report's own place, and the other text from the
    // result follows at the end.
    result["ggv"]["openChecks"] =
        Json::array({"Wetterquelle und Standortzuordnung dokumentieren.", "Messkonzept abstimmen."});
    result["project"]["location"].erase("source");
    ReportContext context = pagesContext(result);
    const auto checks = shortReportOpenChecks(context);
    ASSERT_GE(checks.size(), 3u);
    EXPECT_EQ(checks[0], "Belegung am tatsächlichen Dach oder Grundstück erfassen.");
    EXPECT_EQ(checks[1], "Wetterquelle und Standortzuordnung dokumentieren.");
    EXPECT_EQ(std::count(checks.begin(), checks.end(), "Wetterquelle und Standortzuordnung dokumentieren."), 1);
    EXPECT_EQ(checks.back(), "Messkonzept abstimmen.");
}

TEST(ShortReport, SixOpenChecksShowFourAndTheRest) {
    Json result = loadResultFixture("ggv");
    result["ggv"]["openChecks"] = Json::array();
    ReportContext base = pagesContext(result);
    // Counts the checks the report raises by itself, so that the filling below reaches six
    // whatever that count is.
    const std::size_t own = shortReportOpenChecks(base).size();
    // The fourth check shown must be a filled one, because the test looks for "4. Prüfung 4."
    // below.
    ASSERT_LT(own, 4u);
    Json extra = Json::array();
    // The number in each text is its final place in the list. With two own checks, for example,
    // the loop adds Prüfung 3 to Prüfung 6.
    for (std::size_t i = own; i < 6; ++i) extra.push_back("Prüfung " + std::to_string(i + 1) + ".");
    result["ggv"]["openChecks"] = extra;
    ReportContext context = pagesContext(result);
    const auto checks = shortReportOpenChecks(context);
    ASSERT_EQ(checks.size(), 6u);
    const std::string text = blockTexts(shortReportNextStepBlocks(context));
    EXPECT_TRUE(contains(text, "Vor der Entscheidung noch klären"));
    EXPECT_TRUE(contains(text, "1. " + checks[0]));
    EXPECT_TRUE(contains(text, "4. Prüfung 4."));
    // The list stops after four entries; the other 6 - 4 = 2 are only counted in the sentence
    // expected next.
    EXPECT_FALSE(contains(text, "5. "));
    EXPECT_TRUE(contains(text, "Prüfung 4.\n2 weitere Prüfpunkte stehen in der Planungsprüfung und im ausführlichen "
                               "Bericht.\nDanach: verbindliches Angebot, Netzanschluss und Ausführung mit dem "
                               "Fachbetrieb vereinbaren."))
        << text;
}

TEST(ShortReport, NoOpenChecksGivesTheThreeSteps) {
    Json result = rooftopWithLayout();
    Json& project = result["project"];
    // The selected AC power is taken from the project's own inverter power, so the two agree and
    // no check arises from a difference.
    project["electrical"] = Json::object({{"selected", Json::object({{"acKw", project["system"]["inverterKw"]}})}});
    // The fingerprint is the serialized state of the electrical inputs, so it is taken after the
    // layout and the selection are in place. A later change to those inputs would leave it out of
    // date.
    project["electrical"]["fingerprint"] = serializeElectricalInputs(project);
    confirmPriceReview(project);  // the new surfaces change the cost state
    ReportContext probe = pagesContext(result);
    // The three steps appear only in place of open checks, so a fixture that raises one stops the
    // test here, before the text is compared.
    ASSERT_EQ(shortReportOpenChecks(probe), std::vector<std::string>{});
    const std::string text = blockTexts(shortReportNextStepBlocks(probe));
    EXPECT_TRUE(contains(text, "Mit dem Fachbetrieb abstimmen"));
    EXPECT_TRUE(contains(text, "1. Belegung und Verbrauch gemeinsam bestätigen.\n2. Verbindliches Angebot und "
                               "Netzanschluss klären.\n3. Montage und Inbetriebnahme vereinbaren."));
}

TEST(ShortReport, GlanceOfARooftopPlant) {
    Json result = loadResultFixture("rooftop");
    result["project"]["installer"] = Json::object({{"name", "Sonnenbau GmbH"}, {"phone", ""}, {"email", "info@sonnenbau.de"}});
    ReportContext context = pagesContext(result);
    const auto glance = shortReportGlanceBlocks(context, nullptr);
    const std::string text = blockTexts(glance);
    const Json& totals = context.firstYearTotals();
    EXPECT_TRUE(contains(text, "Ihre Solaranlage auf einen Blick"));
    // The expected share is worked out from the same totals the report reads, so this line holds
    // when the fixture's energy figures change.
    EXPECT_TRUE(contains(text, formatReportPercent(Json(readNumber(totals["selfUse"]) / readNumber(totals["load"]))) +
                                   "\nStrombedarf aus eigener Sonne"));
    EXPECT_TRUE(contains(text, "Eine geprüfte Dach- oder Flächenbelegung liegt noch nicht vor."));
    EXPECT_TRUE(contains(text, "Nach etwa 11,8 Jahren"));
    EXPECT_NE(rowValue(glance, "Vermiedene Stromkosten im 1. Jahr"), "<none>");
    // The rooftop fixture has no stored layout, so the middle page group is empty. That is also
    // why the build below records two headings, against three in LayoutGroupFromTheRoofPlan.
    EXPECT_TRUE(shortReportLayoutBlocks(context).empty()) << "no roof, no roof plan";
    const std::string next = blockTexts(shortReportNextStepBlocks(context));
    EXPECT_TRUE(contains(next, "Ihr Ansprechpartner\nSonnenbau GmbH · info@sonnenbau.de\n"));
    EXPECT_TRUE(contains(next, "Wetterquelle: CM SAF SARAH (Berlin, 0 km entfernt). Betrachtung: 25 Jahre."));
    EXPECT_TRUE(contains(next, "Berechneter Planstand BSP-001. "));
    EXPECT_TRUE(contains(next, "Annahmen, Nachweise und Zahlungsplan finden Sie im ausführlichen Bericht.")) << next;

    ReportBuild build(context, {"Kurzbericht", "Vantero", "", ""});
    addShortCustomerReport(build, nullptr);
    EXPECT_EQ(build.recordedHeadings().size(), 2u) << "page groups 1 and 3 only";
}

TEST(ShortReport, PaybackMissingAndPricesOpen) {
    Json result = loadResultFixture("rooftop");
    result["results"]["mittel"]["econ"].erase("paybackYearProject");
    {
        // The prices are still confirmed in this block, so the missing payback year alone decides
        // the text. The review is erased only afterwards, since open prices replace the economic
        // figures altogether.
        ReportContext context = pagesContext(result);
        EXPECT_EQ(rowValue(shortReportGlanceBlocks(context, nullptr), "Wann hat sich die Anlage bezahlt gemacht?"),
                  "Nicht innerhalb von 25 Jahren");
    }
    result["project"]["economics"].erase("priceReview");
    ReportContext context = pagesContext(result);
    const std::string text = blockTexts(shortReportGlanceBlocks(context, nullptr));
    EXPECT_TRUE(contains(text, "Kosten und Wirtschaftlichkeit sind noch offen."));
    // Open prices must suppress all amounts in euros on this page, not just the payback.
    EXPECT_FALSE(contains(text, " €"));
    const auto checks = shortReportOpenChecks(context);
    EXPECT_NE(std::find(checks.begin(), checks.end(),
                        "Vollständige Anlagenpreise und gegebenenfalls Gebäudestrompreis bestätigen."),
              checks.end());
}

TEST(ShortReport, FullFeedInShowsFeedAndNoShareBar) {
    Json result = loadResultFixture("rooftop");
    // With full feed-in no solar power is used in the building, so the page names the feed-in, and
    // the savings row, the share sentence and the bar all have to be gone.
    result["project"]["economics"]["fullFeedIn"] = true;
    ReportContext context = pagesContext(result);
    const auto glance = shortReportGlanceBlocks(context, nullptr);
    EXPECT_TRUE(contains(blockTexts(glance), "Einspeisung im ersten Jahr"));
    EXPECT_EQ(rowValue(glance, "Vermiedene Stromkosten im 1. Jahr"), "<none>");
    const auto next = shortReportNextStepBlocks(context);
    EXPECT_FALSE(contains(blockTexts(next), "Von rund "));
    EXPECT_EQ(findBar(next), nullptr);
}

TEST(ShortReport, ZeroDemandShowsDashAndNoBar) {
    Json result = loadResultFixture("rooftop");
    result["year1"]["totals"]["load"] = 0;
    ReportContext context = pagesContext(result);
    // The dash must be followed directly by the line break. That is the form formatReportPercent
    // gives for null; a share of 0 / 0 passed on as NaN would read "– %" and fail here.
    EXPECT_TRUE(contains(blockTexts(shortReportGlanceBlocks(context, nullptr)), "–\nStrombedarf aus eigener Sonne"));
    const auto next = shortReportNextStepBlocks(context);
    EXPECT_FALSE(contains(blockTexts(next), "Von rund "));
    EXPECT_EQ(findBar(next), nullptr);
}

TEST(ShortReport, ShareBarParts) {
    struct Case {
        const char* name;
        double share;
        std::vector<std::pair<Color, double>> parts;
    };
    // The widths are parts of 10000, and a part of zero width is left out, so a full or an empty
    // share gives a single box. One third gives 3333 and 6667. A share of 0.00001 would be 0.1
    // parts; it is raised to 1 to stay visible, while the rest is 10000, so the two add up to
    // 10001.
    const Case cases[] = {{"all solar", 1.0, {{kTeal, 10000}}},
                          {"no solar", 0.0, {{kGrey, 10000}}},
                          {"third", 1.0 / 3.0, {{kTeal, 3333}, {kGrey, 6667}}},
                          {"tiny", 0.00001, {{kTeal, 1}, {kGrey, 10000}}}};
    for (const Case& c : cases) {
        const BlockPtr bar = solarShareBar(c.share);
        // Has to stop the test on a mismatch, because the loop below indexes children and widths
        // by the expected parts.
        ASSERT_EQ(bar->children.size(), c.parts.size()) << c.name;
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(*bar->children[i]->fill, c.parts[i].first) << c.name;
            EXPECT_DOUBLE_EQ(bar->childWidths[i].value, c.parts[i].second) << c.name;
        }
    }
}

TEST(ShortReport, BarAndLabelsOfTheNextStep) {
    ReportContext context = pagesContext(loadResultFixture("rooftop"));
    const auto next = shortReportNextStepBlocks(context);
    const Json& totals = context.firstYearTotals();
    const double demand = readNumber(totals["load"]), solar = readNumber(totals["selfUse"]);
    const std::string text = blockTexts(next);
    EXPECT_TRUE(contains(text, "Von rund " + formatReportNumber(totals["load"]) + " kWh Strombedarf im ersten Jahr stammen "
                               "voraussichtlich " + formatReportPercent(Json(solar / demand)) + " aus der Solaranlage."));
    EXPECT_TRUE(contains(text, "Eigene Sonne\n" + formatReportNumber(Json(solar)) + " kWh"));
    // The grid figure is demand minus own solar use and leaves out energy drawn from the grid to
    // charge the storage. That gets a row of its own, checked below, only above 0.01 kWh.
    EXPECT_TRUE(contains(text, "Strom aus dem Netz\n" + formatReportNumber(Json(demand - solar)) + " kWh"));
    EXPECT_NE(findBar(next), nullptr);
    // The fixture decides which branch runs, so the test stays valid if its storage is charged
    // from the grid or not.
    if (readNumber(totals["gridCharge"]) > 0.01) {
        EXPECT_NE(rowValue(next, "Netzbezug einschließlich Speicherladung"), "<none>");
    } else {
        EXPECT_EQ(rowValue(next, "Netzbezug einschließlich Speicherladung"), "<none>");
    }
}

TEST(ShortReport, SharedSupplyWording) {
    ReportContext context = pagesContext(loadResultFixture("ggv"));
    const std::string glance = blockTexts(shortReportGlanceBlocks(context, nullptr));
    EXPECT_TRUE(contains(glance, "Solarstrom für Ihr Gebäude"));
    EXPECT_TRUE(contains(glance, "3 von 4 Einheiten nehmen teil"));
    EXPECT_TRUE(contains(glance, "Der Gebäudestrom wird nach dem gleichzeitigen Verbrauch zugeteilt."));
    EXPECT_TRUE(contains(glance, "Bedarf der Teilnehmer aus Sonne"));
    EXPECT_TRUE(contains(glance, "Kosten und Nutzen für den Betreiber"));
    const std::string next = blockTexts(shortReportNextStepBlocks(context));
    // The demand here is that of the participants; 41,8 % of 9.800 kWh is about 4.100 kWh of solar
    // power.
    EXPECT_TRUE(contains(next, "Von rund 9.800 kWh Strombedarf im ersten Jahr stammen voraussichtlich 41,8 % aus der "
                               "Solaranlage."));
    EXPECT_TRUE(contains(next, "Gebäudestrompreis: 27,50 ct/kWh."));
    // The detailed report of a shared supply has no payment plan: none is promised.
    EXPECT_TRUE(contains(next, "Annahmen und Nachweise finden Sie im ausführlichen Bericht.")) << next;
    EXPECT_FALSE(contains(next, "Zahlungsplan")) << next;
}

// "1.234 kWh" as a number.
double kwhFigure(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
        if (c == ' ') break;
    }
    return digits.empty() ? -1 : std::stod(digits);
}

TEST(ShortReport, TheEnergyRowsAddUpToTheGeneration) {
    struct Case {
        const char* name;
        const char* fixture;
    };
    for (const Case& c : {Case{"house with storage", "rooftop"}, Case{"shared supply", "ggv"}}) {
        Json result = loadResultFixture(c.fixture);
        Json& totals = result["year1"]["totals"];
        // 120 kWh of the feed-in curtailed instead.
        totals["curtail"] = 120;
        // What is added to the curtailment is taken from the feed-in, so the sum of the parts
        // stays the same.
        totals["feed"] = readNumber(totals["feed"]) - 120;
        if (result.contains("ggv")) {
            // What the shares leave counts as fed in or, past the feed-in limit, curtailed.
            totals["pv"] = 10813;
            // Replaces the feed-in set above. The plant totals now balance: 6886 fed in + 170 lost
            // + 3637 used + 120 curtailed = 10813.
            totals["feed"] = 6886;
            totals["batteryLoss"] = 170;
            totals["selfUse"] = 3637;
            // Of the 3637 kWh used at the same time, 3000 are allocated and 637 are left, split
            // into 600 more fed in and 37 more curtailed. The rows are then 3000 + 7486 + 170 +
            // 157 = 10813. A report that took own use from the plant totals but feed-in from the
            // shares would count the 637 twice.
            result["ggv"]["allocated"] = 3000;
            result["ggv"]["feed"] = 6886 + 600;
            result["ggv"]["extraCurtail"] = 37;
        }
        ReportContext context = pagesContext(result);
        const auto blocks = shortReportNextStepBlocks(context);
        const double pv = kwhFigure(rowValue(blocks, "Solarstromerzeugung"));
        double parts = 0;
        for (const char* label : {"Eigene Sonne", "Einspeisung ins öffentliche Netz", "Speicherverluste",
                                  "Abregelung an der Einspeisegrenze"}) {
            const std::string value = rowValue(blocks, label);
            // Stops on a missing row, which kwhFigure would otherwise turn into -1 and hide in the
            // sum.
            ASSERT_NE(value, "<none>") << c.name << ": " << label;
            parts += kwhFigure(value);
        }
        // Each row is rounded to whole kWh on its own.
        EXPECT_NEAR(parts, pv, 2.0 + std::abs(readNumber(totals["storageDeltaKwh"]))) << c.name;
    }
}

TEST(ShortReport, APaymentPlanIsPromisedOnlyWhereTheDetailedReportHoldsOne) {
    {
        ReportContext context = pagesContext(loadResultFixture("rooftop"));
        EXPECT_TRUE(contains(blockTexts(shortReportGlanceBlocks(context, nullptr)),
                             "Finanzierung und spätere Ersatzkäufe stehen im Zahlungsplan der ausführlichen Fassung."));
    }
    Json result = loadResultFixture("ggv");
    // A copy of the rooftop-style economics stands in as the operator's result, so the shared
    // supply has a payback to describe. The glance must then explain the duration without pointing
    // to a payment plan.
    Json financial = result["results"]["mittel"]["econ"];
    financial["available"] = true;
    result["ggv"]["financial"] = financial;
    ReportContext context = pagesContext(result);
    const std::string glance = blockTexts(shortReportGlanceBlocks(context, nullptr));
    EXPECT_TRUE(contains(glance, "Diese Dauer wird ohne Kredit berechnet.")) << glance;
    EXPECT_FALSE(contains(glance, "Zahlungsplan")) << glance;
}

TEST(ShortReport, LayoutGroupFromTheRoofPlan) {
    Json result = rooftopWithLayout();
    ReportContext context = pagesContext(result);
    const auto layout = shortReportLayoutBlocks(context);
    ASSERT_FALSE(layout.empty());
    const std::string text = blockTexts(layout);
    EXPECT_TRUE(contains(text, "So wird Ihr Dach belegt"));
    EXPECT_TRUE(contains(text, "Die eingezeichneten Module zeigen den gespeicherten Planstand."));
    const auto tables = tablesOf(layout);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows.size(), result["project"]["roof"]["surfaces"].size());
    // Building the layout blocks also fills roofView in the context, which is why the context is
    // passed as a changeable object. The full build below uses the same context.
    ASSERT_TRUE(context.roofView.has_value()) << "the build's one roof view";

    ReportBuild build(context, {"Kurzbericht", "Vantero", "", ""});
    addShortCustomerReport(build, nullptr);
    EXPECT_EQ(build.recordedHeadings().size(), 3u);
}

TEST(ShortReport, SchematicSurfacesWithoutPlanner) {
    Json result = rooftopWithLayout();
    // The adopted surfaces stay while the planner is gone, so no roof plan can be made. The report
    // must fall back to one schematic image for each stored surface instead of leaving the group
    // empty.
    result["project"]["planner"] = nullptr;
    ReportContext context = pagesContext(result);
    const auto layout = shortReportLayoutBlocks(context);
    const std::string text = blockTexts(layout);
    EXPECT_TRUE(contains(text, "Schematische Darstellung der gespeicherten Flächen; kein Luftbild."));
    std::size_t images = 0;
    // Counts the images among the top-level blocks only, so one nested in a row or a box would be
    // missed.
    for (const BlockPtr& b : layout) images += b->kind == BlockKind::Image ? 1 : 0;
    EXPECT_EQ(images, result["project"]["roof"]["surfaces"].size());
}

}  // namespace
}  // namespace vantero
