// The results page over stored calculation results: the order of its
// blocks, the forms for open prices, shared supply and balcony plants, the
// layout blocks, the audit export and the report version chooser.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "document/planning_workflow.hpp"
#include "fake_workspace.hpp"
#include "results/ui/monthly_energy_chart_view.hpp"
#include "results/ui/report_version_chooser.hpp"
#include "results/ui/result_blocks.hpp"
#include "results/ui/results_page.hpp"
#include "results/ui/yield_audit_view.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/file_dialogs.hpp"
#include "support/calculated_park.hpp"
#include "support/result_fixtures.hpp"

using namespace vantero;
using namespace vantero::testing;
using testing_support::loadResultFixture;

namespace {

// Holds a workspace, the page over it and the sections the page asked to open. Members are
// destroyed in reverse order, so the page goes first while the model and the vector its callback
// writes to still exist; keep page as the last member. The callback captures this, so a fixture
// has to stay where it was built.
struct ResultsFixture {
    FakeWorkspace model;
    std::vector<int> opened;
    std::unique_ptr<ResultsPage> page;

    // The page is a pointer because it can be built only after ensureTestApplication() has run in
    // the body. The result is stored in the model before that, so the first build already shows
    // it; without an argument the page starts with no result. Showing the page and settling the
    // events lets the layout finish before a test measures or searches.
    explicit ResultsFixture(std::optional<Json> result = std::nullopt) {
        ensureTestApplication();
        model.result_ = std::move(result);
        page = std::make_unique<ResultsPage>(model, [this](int section) { opened.push_back(section); });
        page->resize(1200, 900);
        page->show();
        settleEvents();
    }
    // Titles come in the order in which Qt walks the child tree, not by their position on the
    // screen. The tests on block order compare indices in this list.
    QStringList cardTitles() const {
        QStringList titles;
        for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("sectionCardTitle"))) titles << label->text();
        return titles;
    }
    QStringList hints() const {
        QStringList texts;
        for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("hintText"))) texts << label->text();
        return texts;
    }
    // Compares the whole text of a label, so a longer text that merely contains the words does not
    // count. Hidden labels are searched too, because findChildren() does not look at visibility.
    bool showsText(const QString& text) const {
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->text() == text) return true;
        }
        return false;
    }
    // Tables are told apart by their first two column headings. The first match is returned, or
    // null when no table has this pair, which is why most callers assert on the pointer before
    // using it.
    QTableWidget* tableWithHeader(const QString& first, const QString& second) const {
        for (QTableWidget* table : page->findChildren<QTableWidget*>()) {
            if (table->horizontalHeaderItem(0)->text() == first &&
                table->columnCount() > 1 && table->horizontalHeaderItem(1)->text() == second) {
                return table;
            }
        }
        return nullptr;
    }
};

// The result with the prices of its project no longer confirmed.
Json withOpenPrices(Json result) {
    result["project"]["economics"]["priceReview"] = "";
    return result;
}

// Gives -1 for a title that is absent, which the tests use both to prove absence and to make an
// order check fail. The text is read as UTF-8 because the titles contain umlauts.
int indexOf(const QStringList& list, const char* text) { return static_cast<int>(list.indexOf(QString::fromUtf8(text))); }

}  // namespace

TEST(ResultsPage, WithoutResultOnlyTheHint) {
    ResultsFixture f;
    EXPECT_TRUE(f.cardTitles().isEmpty());
    EXPECT_EQ(f.hints(), QStringList{QStringLiteral("Projekt vervollständigen und „Berechnen“ wählen. Nach "
                                                    "Änderungen wird das Ergebnis neu berechnet.")});
    f.model.project_["planningWorkflow"] = defaultPlanningWorkflow(true);
    f.page->refresh();
    // ASSERT guards the index access below. The planning workflow adds its hint in front of the
    // existing one, so the list grows from one entry to two.
    ASSERT_EQ(f.hints().size(), 2);
    EXPECT_EQ(f.hints()[0], QStringLiteral("Hypothetische Sensitivität · keine Kundenempfehlung"));
}

TEST(ResultsPage, WithoutResultSaysWhyInOneSentence) {
    // Each case sets up one state of the workspace and names the start of the sentence expected
    // for it. The running case expects the same sentence as the never calculated one; the two
    // differ in the button, which is disabled while calculating.
    struct Case {
        const char* name;
        bool completeProject;
        bool outdated;
        bool calculating;
        QString reason;
    } cases[] = {
        {"inputs missing", false, false, false, QStringLiteral("Noch kein Ergebnis, weil Angaben fehlen:")},
        {"never calculated", true, false, false,
         QStringLiteral("Für diesen Projektstand liegt noch keine Berechnung vor.")},
        {"inputs changed", true, true, false,
         QStringLiteral("Das letzte Ergebnis gilt nicht mehr, weil Eingaben seit der Berechnung geändert wurden.")},
        {"running", true, false, true, QStringLiteral("Für diesen Projektstand liegt noch keine Berechnung vor.")},
    };
    for (const Case& c : cases) {
        ResultsFixture f;
        if (c.completeProject) {
            // The example project is passed through the document service and then given a planning
            // workflow. The cases built this way expect a sentence about the calculation instead
            // of the one about missing inputs.
            ProjectDocumentService service(f.model.referenceData(), f.model.currentCompanyProfile());
            f.model.project_ = service.openProjectDocument(f.model.referenceData()["exampleProject"]);
            f.model.project_["planningWorkflow"] = defaultPlanningWorkflow(true);
        }
        f.model.resultOutdated_ = c.outdated;
        f.model.calculating_ = c.calculating;
        f.page->refresh();
        auto* reason = f.page->findChild<QLabel*>(QStringLiteral("resultAbsenceReason"));
        ASSERT_NE(reason, nullptr) << c.name;
        // Only the start is compared, so the label may go on after the expected sentence.
        EXPECT_TRUE(reason->text().startsWith(c.reason)) << c.name << ": " << reason->text().toStdString();
        if (!c.completeProject) {
            const auto missing = missingPlanningInputs(f.model.project());
            ASSERT_FALSE(missing.empty());
            // One row per missing input, each with its "Öffnen".
            const auto rows = f.page->findChildren<QLabel*>(QStringLiteral("missingInputText"));
            ASSERT_EQ(rows.size(), static_cast<qsizetype>(missing.size())) << c.name;
            // The size check above has to come first: it stops the test before front() is called
            // on an empty list.
            EXPECT_EQ(rows.front()->text(), QStringLiteral("• ") + QString::fromStdString(missing.front()));
            EXPECT_EQ(f.page->findChildren<QPushButton*>(QStringLiteral("openMissingInput")).size(), rows.size());
        }
        auto* calculate = f.page->findChild<QPushButton*>(QStringLiteral("resultsCalculate"));
        ASSERT_NE(calculate, nullptr) << c.name;
        EXPECT_EQ(calculate->isEnabled(), !c.calculating) << c.name;
        // The hint before it stays as it was.
        ASSERT_FALSE(f.hints().isEmpty());
        // The hint is taken from the end of the list because the workflow of a completed project
        // can put its own hint before it, as in the test above.
        EXPECT_EQ(f.hints().last(), QStringLiteral("Projekt vervollständigen und „Berechnen“ wählen. Nach "
                                                   "Änderungen wird das Ergebnis neu berechnet."))
            << c.name;
    }
    // With a result neither the sentence nor the button.
    ResultsFixture f(loadResultFixture("rooftop"));
    EXPECT_EQ(f.page->findChild<QLabel*>(QStringLiteral("resultAbsenceReason")), nullptr);
    EXPECT_EQ(f.page->findChild<QPushButton*>(QStringLiteral("resultsCalculate")), nullptr);
}

TEST(ResultsPage, RooftopBlocksInOrder) {
    ResultsFixture f(loadResultFixture("rooftop"));
    const QStringList titles = f.cardTitles();
    const char* order[] = {"Empfohlene nächste Schritte", "Berechnungsgrundlagen und Bilanzprüfung",
                           "Vom Modul bis zur nutzbaren Energie", "Anschluss & Leistungsbegrenzung",
                           "Energie im Jahresverlauf", "Wirtschaftlichkeit & Szenarien", "Speichervergleich",
                           "Zahlungsübersicht · mittleres Szenario"};
    // The search starts at -1 and each title must lie strictly behind the one before. A missing
    // title gives -1, which is not greater than any earlier position, so absence fails as well as
    // a wrong order. Other cards may stand in between without failing the test.
    int last = -1;
    for (const char* title : order) {
        const int at = indexOf(titles, title);
        EXPECT_GT(at, last) << title << " in " << titles.join(" | ").toStdString();
        last = at;
    }
    const auto* grid = f.page->findChild<KeyFigureGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(f.showsText(QStringLiteral("Kapitalwert · mittleres Szenario")));
    QTableWidget* payments = f.tableWithHeader(QStringLiteral("Jahr"), QStringLiteral("Ersparnis"));
    ASSERT_NE(payments, nullptr);
    EXPECT_EQ(payments->rowCount(), 25);
    QTableWidget* phases = f.tableWithHeader(QStringLiteral("Variante"), QStringLiteral("AC kW"));
    ASSERT_NE(phases, nullptr);
    // Six columns belong to a result with confirmed prices. The test with open prices expects five
    // in the same table.
    EXPECT_EQ(phases->columnCount(), 6);
    EXPECT_EQ(phases->item(0, 0)->text(), QStringLiteral("1-phasig"));
    auto* chart = f.page->findChild<MonthlyEnergyChartView*>();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isValidChart());
    // The height is read after the fixture has shown the page and settled its events, so it is the
    // laid out height and not a size from before the layout.
    EXPECT_EQ(chart->height(), 280);
    EXPECT_EQ(chart->accessibleName(),
              QStringLiteral("Gelb: PV-Erzeugung · Grau: Netzbezug · Grün: Batteriestrom (Entladung)."));
}

TEST(ResultsPage, OpenPricesHideTheEconomics) {
    ResultsFixture f(withOpenPrices(loadResultFixture("rooftop")));
    EXPECT_TRUE(f.showsText(QStringLiteral("Preise offen")));
    EXPECT_TRUE(f.showsText(QStringLiteral("Wirtschaftlichkeit noch nicht berechnet")));
    const QStringList titles = f.cardTitles();
    // -1 means that the card is not there at all. With open prices the economics cards are left
    // out, and the labels checked above take their place.
    EXPECT_EQ(indexOf(titles, "Wirtschaftlichkeit & Szenarien"), -1);
    EXPECT_EQ(indexOf(titles, "Zahlungsübersicht · mittleres Szenario"), -1);
    EXPECT_EQ(f.tableWithHeader(QStringLiteral("Variante"), QStringLiteral("AC kW"))->columnCount(), 5);
    QTableWidget* storage = f.tableWithHeader(QStringLiteral("Kennzahl"), QStringLiteral("Mit Speicher"));
    ASSERT_NE(storage, nullptr);
    // The storage comparison shrinks to the self-sufficiency row when prices are open. The count
    // is asserted first because item(0, 0) would be null in an empty table.
    ASSERT_EQ(storage->rowCount(), 1);
    EXPECT_EQ(storage->item(0, 0)->text(), QStringLiteral("Autarkie"));
    EXPECT_TRUE(f.hints().join("\n").contains(QStringLiteral("Anlagenpreise unvollständig oder noch nicht bestätigt.")));
}

TEST(ResultsPage, SharedSupplyShowsOnlyItsColumn) {
    ResultsFixture f(loadResultFixture("ggv"));
    const QStringList titles = f.cardTitles();
    // value() gives an empty string for an index past the end, so a list that is too short fails
    // the comparison instead of reading out of range. Position 3 is left open on purpose of the
    // check: the cards around it are fixed, its own title is not.
    EXPECT_EQ(titles.value(0), QStringLiteral("Empfohlene nächste Schritte"));
    EXPECT_EQ(titles.value(1), QStringLiteral("GGV · Ergebnis der Vorplanung"));
    EXPECT_EQ(titles.value(2), QStringLiteral("Betreiberwirtschaftlichkeit"));
    EXPECT_EQ(titles.value(4), QStringLiteral("Annahmen & nächste Schritte"));
    EXPECT_EQ(titles.value(5), QStringLiteral("Vom Modul bis zur nutzbaren Energie"));
    EXPECT_EQ(indexOf(titles, "Energie im Jahresverlauf"), -1);
    EXPECT_EQ(f.page->findChild<KeyFigureGrid*>(), nullptr);
}

TEST(ResultsPage, BalconyAndParkCards) {
    {
        ResultsFixture f(loadResultFixture("balcony"));
        const QStringList titles = f.cardTitles();
        // The balcony plant shows its connection card ahead of the yearly energy card. The block
        // below expects the reverse for a roof whose phase comparison was removed.
        EXPECT_LT(indexOf(titles, "Anschluss & Leistungsbegrenzung"), indexOf(titles, "Energie im Jahresverlauf"));
        EXPECT_TRUE(f.showsText(QStringLiteral("Leistungs- und Kostenvergleich unter „Anlage & Verbrauch“ aktivieren.")));
    }
    {
        Json roof = loadResultFixture("rooftop");
        // Removing the phase comparison from the stored result changes the position of the
        // connection card: with it the card precedes the yearly energy card, as the rooftop order
        // test shows, without it the card follows.
        roof.erase("phaseComparison");
        ResultsFixture f(roof);
        const QStringList titles = f.cardTitles();
        EXPECT_GT(indexOf(titles, "Anschluss & Leistungsbegrenzung"), indexOf(titles, "Energie im Jahresverlauf"));
        bool selfUse = false;
        for (QLabel* label : f.page->findChildren<QLabel*>()) {
            // The label continues with a value after the colon, so the test searches for a part of
            // the text and showsText() would not find it.
            selfUse = selfUse || label->text().contains(QStringLiteral("Eigenverbrauch inkl. Speicherverlusten: "));
        }
        EXPECT_TRUE(selfUse);
    }
    ResultsFixture f(loadResultFixture("ground-park-market"));
    // A park feeds everything in: its feed-in stands where a home's autarky
    // would, and the year's chart names no self-consumption.
    EXPECT_TRUE(f.showsText(QStringLiteral("Einspeisung im ersten Jahr")));
    EXPECT_FALSE(f.showsText(QStringLiteral("Autarkie")));
    EXPECT_TRUE(f.showsText(QStringLiteral("Gelb: PV-Erzeugung · Grau: Netzbezug · Grün: Batteriestrom (Entladung). "
                                           "Batteriestrom zeigt die nutzbare Entladung des Speichers; er ist keine "
                                           "zusätzliche PV-Erzeugung.")));
    QTableWidget* flows = f.tableWithHeader(QStringLiteral("Energiestrom"), QStringLiteral("kWh"));
    ASSERT_NE(flows, nullptr);
    EXPECT_EQ(flows->rowCount(), 15);  // nine park steps and six market rows
    // Rows count from 0, so after the nine park steps with indices 0 to 8 the first market row has
    // index 9.
    EXPECT_EQ(flows->item(9, 0)->text(), QStringLiteral("Davon preisbedingte Abregelung"));
    QTableWidget* contract = f.tableWithHeader(QStringLiteral("Vertrag / Kosten"), QStringLiteral("Eingabe"));
    ASSERT_NE(contract, nullptr);
    // The last row is addressed through the row count, so further contract rows may be added above
    // it.
    EXPECT_EQ(contract->item(contract->rowCount() - 1, 0)->text(), QStringLiteral("Zusätzliche Speicherkosten"));
}

TEST(ResultsPage, ACalculatedParkShowsParkTilesAndNoHomeOnes) {
    ResultsFixture f(park_fixtures::calculatedFullFeedInPark(FakeWorkspace().referenceData()));
    QStringList texts;
    for (QLabel* label : f.page->findChildren<QLabel*>()) texts << label->text();
    QStringList headers;
    // Column headings are table items and not labels, so findChildren<QLabel*>() misses them and
    // they are gathered separately.
    for (QTableWidget* table : f.page->findChildren<QTableWidget*>()) {
        for (int c = 0; c < table->columnCount(); ++c) headers << table->horizontalHeaderItem(c)->text();
    }
    // Line breaks between the texts keep a search word from matching across two neighbouring
    // labels. The search below looks for parts of texts, so "Eigenverbrauch" also finds a longer
    // label that contains it.
    const QString all = texts.join('\n') + '\n' + headers.join('\n');
    EXPECT_TRUE(f.showsText(QStringLiteral("Einspeisung im ersten Jahr")));
    EXPECT_TRUE(f.cardTitles().contains(QStringLiteral("Parkbilanz am Netzanschlusspunkt · 1. Jahr")));
    for (const char* home : {"Autarkie", "Eigenverbrauch", "Verbrauch kWh", "Phasensaldierender Zähler",
                             "Strompreis /", "Ersparnis", "Verbrauchsprofile", "Batteriestrom"}) {
        EXPECT_FALSE(all.contains(QString::fromUtf8(home))) << home;
    }
    // VANTERO_PARK_RESULTS_SCREENSHOT=<file.png> keeps a picture of the page.
    if (const char* target = std::getenv("VANTERO_PARK_RESULTS_SCREENSHOT")) {
        // The page is made as tall as its size hint so that the picture holds its full length, and
        // the events are settled before grabbing so that the new layout is in it.
        f.page->resize(1100, f.page->sizeHint().height());
        settleEvents();
        EXPECT_TRUE(f.page->grab().save(QString::fromUtf8(target)));
    }
}

// The next steps a park's planner reads: no string assignment of a home
// (a park assigns its strings in its park structure) and no storage size
// comparison, which weighs a self-consumption storage; a home keeps both.
TEST(ResultsPage, AParkIsOfferedNoStorageSizeComparisonNorAHomesStringStep) {
    const struct Case {
        const char* name;
        bool park;
    } cases[] = {{"home", false}, {"park", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsFixture f(c.park ? park_fixtures::calculatedFullFeedInPark(FakeWorkspace().referenceData())
                                : loadResultFixture("rooftop"));
        if (c.park) {
            // The park's own project replaces the workspace's default one, and its electrical part
            // is removed. The string step is therefore absent because the project is a park, not
            // because its strings are already assigned.
            f.model.project_ = (*f.model.result_)["project"];
            f.model.project_.erase("electrical");
            f.page->refresh();
            settleEvents();
        }
        QStringList steps;
        for (QLabel* title : f.page->findChildren<QLabel*>(QStringLiteral("nextStepTitle"))) steps << title->text();
        EXPECT_EQ(steps.contains(QStringLiteral("Gerätewahl und Strings offen")), !c.park) << steps.join('|').toStdString();
        QPushButton* storage = nullptr;
        for (QPushButton* button : f.page->findChildren<QPushButton*>()) {
            // The button is identified by its text, since the search covers the buttons of the
            // whole page.
            if (button->text() == QStringLiteral("Speichergrößen vergleichen")) storage = button;
        }
        ASSERT_NE(storage, nullptr);
        // The button exists in both cases and is merely hidden for a park, so the pointer is
        // asserted first and visibility decides. isVisibleTo() asks whether it would show if the
        // page did, independent of the window's own state.
        EXPECT_EQ(storage->isVisibleTo(f.page.get()), !c.park);
        if (c.park) {
            EXPECT_TRUE(f.hints().contains(QStringLiteral(
                "Modellprognose auf Basis der angegebenen Preise. Reale Wetter- und Preisverläufe können abweichen. "
                "Der PDF-Bericht enthält die vollständigen Annahmen und Zahlungsreihen.")))
                << f.hints().join('|').toStdString();
        }
    }
}

TEST(ResultsPage, TerrainShadingHeadline) {
    Json result = loadResultFixture("rooftop");
    // A negative loss is a gain: -0.012 has to read as 1,2 % more yield. Both monthly series are
    // equal, so their sums differ by 0 and the percentage can only come from lossFraction. The two
    // ignored obstacles supply the number in the hint checked at the end.
    result["shading"] = parseJson(R"({"hasTerrain":true,"lossFraction":-0.012,"monthlyUnshaded":[1,2,3,4,5,6,7,8,9,
        10,11,12],"monthlyShaded":[1,2,3,4,5,6,7,8,9,10,11,12],"model":"Geländemodell","ignoredObstacles":2,
        "limits":"Grenzen"})");
    ResultsFixture f(result);
    EXPECT_TRUE(f.cardTitles().contains(QStringLiteral("Gelände und Verschattung im Ertrag")));
    auto* headline = f.page->findChild<QLabel*>(QStringLiteral("shadingHeadline"));
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(headline->text(), QStringLiteral("1,2 % Mehrertrag gegenüber ebener, unverschatteter Referenz"));
    EXPECT_NE(f.tableWithHeader(QStringLiteral("Monat"), QStringLiteral("Ebene Referenz kWh")), nullptr);
    EXPECT_TRUE(f.hints().contains(QStringLiteral("2 Hindernisse ohne Höhe: nur als Sperrfläche berücksichtigt.")));
}

TEST(ResultsPage, RefusedChartShowsItsMessage) {
    Json result = loadResultFixture("rooftop");
    // Index 4 is the fifth month. One value that is no number is enough to drop the whole chart,
    // and the message names the affected series, here the grid import.
    result["year1"]["monthly"]["imp"][4] = "x";
    ResultsFixture f(result);
    EXPECT_EQ(f.page->findChild<MonthlyEnergyChartView*>(), nullptr);
    EXPECT_TRUE(f.hints().contains(QStringLiteral("Für das Energiediagramm fehlen gültige Monatswerte: Netzbezug.")));
}

TEST(ResultsPage, OpenSwitchesTheSectionAndRefreshRebuildsOnlyOnChange) {
    ResultsFixture f(loadResultFixture("rooftop"));
    auto opens = f.page->findChildren<QPushButton*>(QStringLiteral("nextStepOpen"));
    ASSERT_FALSE(opens.isEmpty());
    opens.front()->click();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], 1);  // a fresh project has no adopted roof

    // The count is taken once and the later checks are measured from it. A refresh without a
    // change leaves it as it is, the project change gives builds + 1 and the changed result builds
    // + 2.
    const int builds = f.page->buildCount();
    f.page->refresh();
    EXPECT_EQ(f.page->buildCount(), builds);
    f.model.project_["roof"] = Json::object();  // a project value the page reads
    f.page->refresh();
    EXPECT_EQ(f.page->buildCount(), builds + 1);
    (*f.model.result_)["kwp"] = 9.9;
    f.page->refresh();
    EXPECT_EQ(f.page->buildCount(), builds + 2);
    f.model.markProjectChanged(true);
    f.page->refresh();
    // After the project is marked as changed the refreshed page has no cards left, the same state
    // as a page without a result.
    EXPECT_EQ(f.cardTitles(), QStringList());
}

TEST(ResultsPage, RebuildKeepsTheScrollPositionAndOddResultsNeverThrow) {
    ensureTestApplication();
    FakeWorkspace model;
    model.result_ = loadResultFixture("rooftop");
    QScrollArea area;
    area.setWidgetResizable(true);
    // setWidget() hands the page to the scroll area, which deletes it, hence the plain new. The
    // model is declared before the area and so outlives the page.
    auto* page = new ResultsPage(model, [](int) {});
    area.setWidget(page);
    area.resize(1100, 600);
    area.show();
    settleEvents();
    // A scroll bar limits its value to its range, so the events must be settled first and the page
    // must be tall enough for 1500. The changed result then forces a rebuild, after which the same
    // value is expected.
    area.verticalScrollBar()->setValue(1500);
    (*model.result_)["kwp"] = 10.2;
    page->refresh();
    settleEvents();
    EXPECT_EQ(area.verticalScrollBar()->value(), 1500);

    // Each entry has a type the page cannot use as usual: text, a list, a number and null. The
    // page must still build, and the loop below looks for the chart's message about missing
    // monthly values as proof that it did.
    model.result_ = parseJson(R"({"year1":"kaputt","results":[1,2],"project":5,"connection":null})");
    EXPECT_NO_THROW(page->refresh());
    bool refused = false;
    for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("hintText"))) {
        refused = refused || label->text().startsWith(QStringLiteral("Für das Energiediagramm fehlen"));
    }
    EXPECT_TRUE(refused);
}

TEST(KeyFigureGrid, ColumnsFollowTheWidth) {
    ensureTestApplication();
    std::vector<KeyFigure> figures(4, KeyFigure{QStringLiteral("1"), QStringLiteral("a")});
    std::unique_ptr<KeyFigureGrid> grid(buildKeyFigureGrid(figures));
    // The grid is shown before it is resized because Qt delivers a resize event at once only to a
    // visible widget; a hidden one gets it when shown. The column count can therefore be read
    // straight after resize().
    grid->show();
    struct Case {
        int width;
        int columns;
    };
    // The widths lie on both sides of the two limits: 499 gives one column, 500 and 999 give two,
    // 1000 gives four. The sequence also makes the grid both widen and narrow.
    for (const Case c : {Case{999, 2}, Case{1000, 4}, Case{499, 1}, Case{500, 2}}) {
        grid->resize(c.width, 400);
        EXPECT_EQ(grid->columnCount(), c.columns) << c.width;
    }
}

TEST(YieldAuditView, ExportHoldsTheHiddenSteps) {
    ensureTestApplication();
    Json result = loadResultFixture("rooftop");
    // A reference into the result, so the rows added here are part of what the view receives. They
    // lie around the display limit: a change of 0.004 kWh stays hidden, 0.005 kWh is shown.
    Json& rows = result["yieldAudit"]["rows"];
    rows.push_back(Json::object({{"label", "Winzig"}, {"beforeKwh", 1}, {"deltaKwh", 0.004}, {"afterKwh", 1.004}}));
    rows.push_back(Json::object({{"label", "Knapp"}, {"beforeKwh", 1}, {"deltaKwh", 0.005}, {"afterKwh", 1.005}}));
    YieldAuditView view(result);
    view.show();
    QStringList labels;
    for (QLabel* label : view.findChildren<QLabel*>()) labels << label->text();
    EXPECT_FALSE(labels.contains(QStringLiteral("Winzig")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Knapp")));
    // Even the bar of a tiny step keeps a length of at least 1.0, so it remains visible.
    for (WaterfallBarView* bar : view.findChildren<WaterfallBarView*>()) EXPECT_GE(bar->bar().length, 1.0);

    const QString path = QDir::temp().filePath(QStringLiteral("vantero-yield-audit-test.json"));
    // A file left by an earlier run is removed first, so what is read below must come from this
    // click.
    QFile::remove(path);
    test::ScriptedFileDialogs dialogs;
    dialogs.answer = path;
    // The scripted dialog answers with the path in place of a real one. It is a local object, so
    // the pointer is reset right after the click and never outlives it.
    setFileDialogs(&dialogs);
    view.findChild<QPushButton*>(QStringLiteral("exportYieldAudit"))->click();
    setFileDialogs(nullptr);
    EXPECT_EQ(dialogs.suggested, QStringLiteral("Vantero-Ertragsnachweis.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json saved = parseJson(file.readAll().toStdString());
    // The view hides "Winzig", but the saved file must have as many rows as the result, including
    // that one.
    EXPECT_EQ(saved["yieldAudit"]["rows"].size(), rows.size());
    EXPECT_TRUE(saved["surfaces"].is_array());
    QFile::remove(path);
}

TEST(ReportVersionChooser, ChipsDescriptionAndInertState) {
    ensureTestApplication();
    std::vector<bool> calls;
    // The chooser starts with the short version chosen and with input switched off. A click on the
    // other chip must then neither call back nor move the check mark.
    ReportVersionChooser chooser(true, false, [&](bool chosen) { calls.push_back(chosen); });
    EXPECT_TRUE(chooser.shortChip()->isChecked());
    EXPECT_TRUE(chooser.description().startsWith(QStringLiteral("Anlage und Kosten auf einen Blick")));
    chooser.detailedChip()->click();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(chooser.shortChip()->isChecked());
    chooser.setState(true, true);
    chooser.detailedChip()->click();
    // The callback receives whether the short version is chosen, so choosing the detailed one
    // reports false. The comparison also shows that the click made while inert was not delivered
    // later.
    EXPECT_EQ(calls, std::vector<bool>{false});
    chooser.setState(false, true);
    EXPECT_TRUE(chooser.detailedChip()->isChecked());
    EXPECT_TRUE(chooser.description().startsWith(QStringLiteral("Verlinkter Wegweiser")));
    // The detailed description promises payment plans only where the report has them.
    const struct Case {
        DetailedReportContents contents;
        bool payments;
        bool sharedSupply;
    } cases[] = {
        {DetailedReportContents::PaymentPlan, true, false},
        {DetailedReportContents::NoPaymentPlan, false, false},
        {DetailedReportContents::SharedSupply, false, true},
    };
    for (const Case& c : cases) {
        // The detailed version is still chosen here, so a change of contents has to show in the
        // description at once.
        chooser.setDetailedContents(c.contents);
        EXPECT_EQ(chooser.description().contains(QStringLiteral("Zahlungsplänen")), c.payments);
        EXPECT_EQ(chooser.description().contains(QStringLiteral("Gebäudeversorgung")), c.sharedSupply);
    }
    // The contents were last set to shared supply, yet the short version must return to its own
    // text.
    chooser.setState(true, true);
    EXPECT_TRUE(chooser.description().startsWith(QStringLiteral("Anlage und Kosten auf einen Blick")));
}

// VANTERO_RESULTS_SCREENSHOT=<file.png> keeps a picture of the rooftop page.
TEST(ResultsPage, Screenshot) {
    const char* target = std::getenv("VANTERO_RESULTS_SCREENSHOT");
    // GTEST_SKIP() leaves the test, so target is not null in the lines below.
    if (!target) GTEST_SKIP() << "no screenshot requested";
    ResultsFixture f(loadResultFixture("rooftop"));
    f.page->resize(1100, f.page->sizeHint().height());
    settleEvents();
    EXPECT_TRUE(f.page->grab().save(QString::fromUtf8(target)));
}

// Each wrapped text of the GGV assumptions card holds all its lines: after the
// first build and after a recalculation rebuilt the card at another width.
TEST(ResultsPage, SharedSupplyAssumptionsHoldEveryLine) {
    ensureTestApplication();
    FakeWorkspace model;
    Json result = loadResultFixture("ggv");
    QString sentence;
    // Twelve repeats of four words make 48 words, enough to need several lines at both widths used
    // below.
    for (int i = 0; i < 12; ++i) sentence += QStringLiteral("Annahme mit mehreren Wörtern ");
    // The first note is short and does not begin with the searched words. Two long notes here and
    // one long open check give the three wrapped labels counted later.
    result["ggv"]["notes"] = Json::array({"Zeitauflösung", sentence.toStdString(), sentence.toStdString()});
    result["ggv"]["openChecks"] = Json::array({sentence.toStdString()});
    model.result_ = result;
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new ResultsPage(model, [](int) {});
    area.setWidget(page);
    // Checks the card in its current state and is run once per build. An ASSERT inside leaves just
    // this lambda, not the test. The card is looked up on each call because a rebuild replaces it.
    const auto expectWhole = [&](const char* when) {
        settleEvents();
        QFrame* card = nullptr;
        for (QLabel* title : page->findChildren<QLabel*>(QStringLiteral("sectionCardTitle"))) {
            if (title->text() == QStringLiteral("Annahmen & nächste Schritte")) card = qobject_cast<QFrame*>(title->parentWidget());
        }
        ASSERT_NE(card, nullptr) << when;
        int wrapped = 0;
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().startsWith(QStringLiteral("Annahme mit"))) continue;
            ++wrapped;
            ASSERT_TRUE(label->wordWrap()) << when;
            // heightForWidth() tells how much height the text needs at the label's present width;
            // a smaller label would cut off lines. The next check asks for more than two line
            // heights, which proves that the text really wrapped.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << when;
            EXPECT_GT(label->height(), 2 * label->fontMetrics().height()) << when;
        }
        EXPECT_EQ(wrapped, 3) << when;
        // No paragraph reaches into the next one.
        const QList<QLabel*> notes = card->findChildren<QLabel*>();
        for (QLabel* a : notes) {
            for (QLabel* b : notes) {
                // Positions are relative to the parent, so only labels with the same parent can be
                // compared. Hidden labels take up no room in the layout and are left out.
                if (a == b || a->parentWidget() != b->parentWidget() || !a->isVisible() || !b->isVisible()) continue;
                EXPECT_FALSE(a->geometry().intersects(b->geometry())) << when << " " << a->text().left(20).toStdString() << " / " << b->text().left(20).toStdString() << " " << a->geometry().y() << "+" << a->height() << " " << b->geometry().y();
            }
        }
    };
    area.resize(900, 700);
    area.show();
    expectWhole("erster Aufbau");
    (*model.result_)["kwp"] = 9.9;
    // The width changes before the refresh, and the changed result makes the page rebuild. The new
    // card is thus laid out at 640 instead of 900, where the same texts need more lines.
    area.resize(640, 700);
    page->refresh();
    expectWhole("nach der Neuberechnung");
}
