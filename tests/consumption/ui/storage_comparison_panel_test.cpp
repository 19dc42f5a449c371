// The storage size comparison panel over a started workspace; the study
// itself is replaced by canned answers, and worker answers arrive only
// when the test runs the manual dispatcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "consumption/ui/storage_comparison_action.hpp"
#include "consumption/ui/storage_comparison_panel.hpp"
#include "design/ui/ui_application.hpp"
#include "shell/controller_model.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/form_cards.hpp"
#include "workspace/workspace_fixture.hpp"
#include "support/number_field_typing.hpp"

namespace vantero {
namespace {

// One result row with fixed figures. The cost difference is passed as Json because null has its
// own meaning, a price still open, which the card must show differently from 0.
Json row(const std::string& id, const std::string& name, double autarky, Json deltaCost, const Json& project) {
    return Json::object({{"id", id},           {"name", name},          {"autarky", autarky},
                         {"gridImport", 3000}, {"deltaImport", 1200.4}, {"deltaEnergyValue", 310.5},
                         {"deltaCost", deltaCost}, {"invest", 21000},   {"npv", 5400.5},
                         {"deltaNpv", 800},    {"payback", nullptr},    {"project", project}});
}

class StorageComparisonPanelTest : public test::WorkspaceFixture {
protected:
    // The study runs on a worker and can outlast the panel. These three are shared pointers so
    // that it can hold its own copies, and the two values are atomic because the test thread reads
    // them while the worker writes.
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> passedGate = std::make_shared<std::atomic<bool>>(false);

    void SetUp() override {
        test::designUiApplication();
        WorkspaceFixture::SetUp();
        start();
    }
    void TearDown() override {
        // Releases a worker that still waits at the gate, for instance when a failed assertion
        // ended the test before it opened the gate itself.
        gate->open();
        WorkspaceFixture::TearDown();
    }

    // Two rows, without storage and with 8 kWh. The flag decides whether the larger one has a
    // payback time and a best-value mark; its best-autarky mark is set either way. Both rows carry
    // the project as it is at the time of the call.
    Json cannedResult(bool hasCosts) const {
        const Json project = controller->project();
        Json rows = Json::array({row("0", "Ohne Speicher", 0.31, 0, project),
                                 row("8", "Speicher 8 kWh", 0.62, nullptr, project)});
        rows[1]["payback"] = hasCosts ? Json(11.25) : Json(nullptr);
        return Json::object({{"rows", rows},
                             {"hasCosts", hasCosts},
                             {"bestValue", hasCosts ? Json("8") : Json(nullptr)},
                             {"bestAutarky", "8"}});
    }

    // A study that reports one size, then waits at the gate when asked to.
    StorageComparisonPanel::Study study(Json answer, bool gated = false) {
        // Local copies for the lambda to capture. Using the members directly would capture the
        // fixture pointer instead and tie the worker to the fixture's lifetime.
        auto gate = this->gate;
        auto calls = this->calls;
        auto passed = this->passedGate;
        return [answer, gated, gate, calls, passed](const Json& input, const PlanningProgress& progress,
                                            const CancelCheck& cancel) {
            ++*calls;
            EXPECT_TRUE(input.contains("data"));
            // The panel starts with four sizes, so a test that uses this study must have four
            // entries when it starts the run.
            EXPECT_EQ(input["options"].size(), 4u);
            progress(Json::object({{"tested", 1}, {"total", 4}}));
            if (gated) {
                gate->wait();
                *passed = true;
                // Called after the flag is set, so the test learns that the worker is past the
                // gate even if the cancel check leaves the study by an exception.
                cancel();
            }
            return answer;
        };
    }

    // Joins each card's title and its values with a line break, so tests can match the start and
    // end of one string. A card without the values label gives an empty second part.
    static QStringList cardTexts(StorageComparisonPanel& panel) {
        QStringList texts;
        for (QWidget* card : panel.resultCards()) {
            auto* values = card->findChild<QLabel*>(QStringLiteral("storageCardValues"));
            texts << static_cast<FormCard*>(card)->title() + "\n" + (values ? values->text() : QString());
        }
        return texts;
    }

    // The assertion ends only this helper, not the calling test, but it keeps a missing field from
    // being passed on.
    static void retype(GermanNumberField* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        test::retypeNumberField(field, text);
    }
};

// Starts with four entries and goes to both ends of the range: four clicks reach 8 and lock the
// add button, six removals reach 2 and lock removing. The capacity of entry 0 is locked from the
// start.
TEST_F(StorageComparisonPanelTest, SizeListHoldsTwoToEightEntries) {
    StorageComparisonPanel panel(*controller);
    ASSERT_EQ(panel.sizes().size(), 4u);
    EXPECT_FALSE(panel.replacementPlanned());
    EXPECT_EQ(panel.sizeField(0, "replacementCost"), nullptr);
    EXPECT_FALSE(panel.sizeField(0, "capacity")->lineEdit()->isEnabled());
    EXPECT_TRUE(panel.sizeField(1, "capacity")->lineEdit()->isEnabled());
    for (int i = 0; i < 4; ++i) panel.addButton()->click();
    EXPECT_EQ(panel.sizes().size(), 8u);
    EXPECT_FALSE(panel.addButton()->isEnabled());
    // No replacement planned: a new entry costs nothing to replace.
    EXPECT_EQ(panel.sizes()[7]["replacementCost"], 0);
    EXPECT_TRUE(panel.sizes()[7]["capacity"].is_null());
    // Removes index 1 each time because the later entries move up. Entry 0 stays.
    for (int i = 0; i < 6; ++i) panel.removeButton(1)->click();
    EXPECT_EQ(panel.sizes().size(), 2u);
    EXPECT_FALSE(panel.removeButton(1)->isEnabled());
    EXPECT_TRUE(panel.addButton()->isEnabled());
}

// 10,2 kWh at 5 kW: the suggestions keep the planned ratio, 4 kWh get
// 1.9607843137254903 kW. The field shows it rounded; the comparison gets the
// exact value unless the user types another.
TEST_F(StorageComparisonPanelTest, SuggestedPowersShowFourDecimalsAndStayExact) {
    // The planned battery has to be in the project before the panel is built, because the
    // suggested powers are derived from its ratio of power to capacity.
    controller->setProjectField("battery.usableKwh", 10.2);
    controller->setProjectField("battery.powerKw", 5.0);
    StorageComparisonPanel panel(*controller);
    const struct {
        int index;
        const char* shown;
        double exact;
    } cases[] = {{0, "0", 0.0}, {1, "1,9608", 5.0 / 10.2 * 4.0}, {2, "3,9216", 5.0 / 10.2 * 8.0},
                 {3, "5,8824", 5.0 / 10.2 * 12.0}};
    for (const auto& c : cases) {
        ASSERT_NE(panel.sizeField(c.index, "power"), nullptr) << c.index;
        EXPECT_EQ(panel.sizeField(c.index, "power")->text().toStdString(), c.shown) << c.index;
        // Compares doubles for exact equality. The expected values are written as 5.0 / 10.2 *
        // size in that order, because another order of operations could differ in the last bit.
        EXPECT_EQ(panel.sizes()[c.index]["power"].get<double>(), c.exact) << c.index;
    }
    // A typed value is shown as typed, also after a row was added.
    retype(panel.sizeField(1, "power"), QStringLiteral("2,12345"));
    EXPECT_TRUE(jsonEquals(panel.sizes()[1]["power"], Json(2.12345)));
    panel.addButton()->click();
    EXPECT_EQ(panel.sizeField(1, "power")->text(), QStringLiteral("2,12345"));
    // Adding a row appends it at index 4 with an empty power and leaves the others as they were.
    // Once row 1 is removed, the 8 kWh row moves to index 1 and takes its power along.
    EXPECT_EQ(panel.sizeField(2, "power")->text(), QStringLiteral("3,9216"));
    EXPECT_EQ(panel.sizeField(4, "power")->text(), QString());
    panel.removeButton(1)->click();
    EXPECT_EQ(panel.sizeField(1, "power")->text(), QStringLiteral("3,9216"));

    panel.setStudy([](const Json& input, const PlanningProgress&, const CancelCheck&) {
        // The study must get the unrounded 3.92156..., although the field shows 3,9216. Rebuilding
        // the rows must not read the value back from the displayed text.
        EXPECT_EQ(input["options"][1]["power"].get<double>(), 5.0 / 10.2 * 8.0);
        return Json::object({{"rows", Json::array()}, {"hasCosts", false}, {"bestValue", nullptr},
                             {"bestAutarky", nullptr}});
    });
    panel.runBatterySizeComparison();
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.running(); }));
}

TEST_F(StorageComparisonPanelTest, WithAReplacementYearNewEntriesAskForTheReplacementPrice) {
    // The project is changed through the reference, so the change has to be reported by hand
    // before the panel is built.
    controller->project()["economics"]["batteryReplaceYear"] = 12;
    controller->markProjectChanged();
    StorageComparisonPanel panel(*controller);
    EXPECT_TRUE(panel.replacementPlanned());
    EXPECT_NE(panel.sizeField(1, "replacementCost"), nullptr);
    panel.addButton()->click();
    // Null means the price is still to be entered. Without a replacement year the same value is 0,
    // because nothing has to be bought.
    EXPECT_TRUE(panel.sizes()[4]["replacementCost"].is_null());
}

// The click locks the inputs at once, on the calling thread. The progress and the answer arrive
// only while the dispatcher runs, which is why the two states in between can be checked one after
// the other.
TEST_F(StorageComparisonPanelTest, RunShowsProgressThenEnergyCardsWithoutConfirmedPrices) {
    StorageComparisonPanel panel(*controller);
    panel.setStudy(study(cannedResult(false)));
    panel.compareButton()->click();
    EXPECT_TRUE(panel.running());
    EXPECT_FALSE(panel.compareButton()->isEnabled());
    EXPECT_FALSE(panel.addButton()->isEnabled());
    EXPECT_FALSE(panel.sizeField(1, "capacity")->lineEdit()->isEnabled());
    EXPECT_TRUE(panel.cancelButton()->isVisibleTo(&panel));
    ASSERT_TRUE(dispatcher->runUntil([&] { return panel.tested() == 1; }));
    EXPECT_EQ(panel.progressText()->text(), "1 von 4 Größen berechnet");
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.running(); }));
    ASSERT_TRUE(panel.result().has_value());
    const QStringList cards = cardTexts(panel);
    ASSERT_EQ(cards.size(), 2);
    // The figures are rounded for display: 1200.4 becomes 1.200 and 310.5 becomes 311. A cost
    // difference of 0 is shown as an amount, unlike the null in the second row.
    EXPECT_EQ(cards[0],
              "Ohne Speicher\nAutarkie 31,0 %\nNetzbezug 3.000 kWh/a\nWeniger Netzbezug 1.200 kWh/a\nZusätzlicher "
              "Energiewert 311 €/a vor Betriebskosten\nSpeichermehrkosten 0 €");
    EXPECT_TRUE(cards[1].startsWith("Speicher 8 kWh · Höchste Autarkie\n"));
    // An open cost is a word, not an amount: no euro sign after it.
    EXPECT_TRUE(cards[1].endsWith("\nSpeichermehrkosten offen"));
    // Without confirmed prices the rows are an energy comparison only, so they can be neither
    // adopted nor exported.
    for (QPushButton* adopt : panel.adoptButtons()) EXPECT_FALSE(adopt->isEnabled());
    EXPECT_FALSE(panel.exportButton()->isEnabled());
    bool hint = false;
    for (HintBox* box : panel.findChildren<HintBox*>()) hint |= box->text().startsWith("Preise offen: nur Energievergleich.");
    EXPECT_TRUE(hint);
    EXPECT_TRUE(panel.compareButton()->isEnabled());
    EXPECT_FALSE(panel.cancelButton()->isVisibleTo(&panel));
}

TEST_F(StorageComparisonPanelTest, ConfirmedPricesShowTheEconomics) {
    StorageComparisonPanel panel(*controller);
    panel.setStudy(study(cannedResult(true)));
    panel.runBatterySizeComparison();
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.running(); }));
    const QStringList cards = cardTexts(panel);
    ASSERT_EQ(cards.size(), 2);
    // The 8 kWh row is best in both respects and gets both marks in its title, net present value
    // first. Its figures round to 5.401 € and 11,3 years from 5400.5 and 11.25.
    EXPECT_TRUE(cards[1].startsWith("Speicher 8 kWh · Höchster Kapitalwert · Höchste Autarkie\n"));
    EXPECT_TRUE(cards[1].endsWith("Gesamtinvestition 21.000 €\nKapitalwert 5.401 €\nΔ Kapitalwert 800 €\n"
                                  "Amortisation 11,3 Jahre"));
    EXPECT_TRUE(cards[0].endsWith("Amortisation nicht im Zeitraum Jahre"));
    for (QPushButton* adopt : panel.adoptButtons()) EXPECT_TRUE(adopt->isEnabled());
    EXPECT_TRUE(panel.exportButton()->isEnabled());
    // Editing a size drops the result; clearing a field stores null.
    ASSERT_EQ(panel.sizes()[2]["capacity"], 8.0);
    // Any edit makes the shown result outdated, because it was calculated for other sizes. So the
    // result and its cards go at once, without a new run.
    retype(panel.sizeField(2, "capacity"), QString());
    EXPECT_TRUE(panel.sizes()[2]["capacity"].is_null());
    EXPECT_FALSE(panel.result().has_value());
    EXPECT_TRUE(panel.resultCards().empty());
    // A space is accepted between the thousands, so this reads as 4500. The same amount with a
    // dot, typed next, is not.
    retype(panel.sizeField(2, "cost"), QStringLiteral("4 500"));
    EXPECT_EQ(panel.sizes()[2]["cost"], 4500.0);
    // An unreadable text stores null as well.
    retype(panel.sizeField(2, "cost"), QStringLiteral("4.500"));
    EXPECT_TRUE(panel.sizes()[2]["cost"].is_null());
}

// Waiting for the first progress makes sure the worker has really started before the cancel. The
// click ends the run for the panel immediately, while the worker still waits at the gate.
TEST_F(StorageComparisonPanelTest, CancelShowsTheMessageAndEnablesEverything) {
    StorageComparisonPanel panel(*controller);
    panel.setStudy(study(cannedResult(true), true));
    panel.runBatterySizeComparison();
    ASSERT_TRUE(dispatcher->runUntil([&] { return panel.tested() == 1; }));
    panel.cancelButton()->click();
    EXPECT_FALSE(panel.running());
    EXPECT_EQ(panel.message(), "Vergleich abgebrochen.");
    EXPECT_TRUE(panel.compareButton()->isEnabled());
    EXPECT_TRUE(panel.addButton()->isEnabled());
    EXPECT_TRUE(panel.removeButton(1)->isEnabled());
    EXPECT_TRUE(panel.sizeField(1, "capacity")->lineEdit()->isEnabled());
    gate->open();
    // The worker's late answer is dropped.
    ASSERT_TRUE(dispatcher->runUntil([&] { return passedGate->load(); }));
    // Delivers whatever the worker has queued by now. The panel must keep its cancel message and
    // must not take up the result.
    dispatcher->runPending();
    EXPECT_FALSE(panel.result().has_value());
    EXPECT_EQ(panel.message(), "Vergleich abgebrochen.");
}

TEST_F(StorageComparisonPanelTest, ClosingTheDialogCancelsTheRunningJob) {
    auto dialog = std::make_unique<StorageComparisonDialog>(*controller);
    dialog->panel()->setStudy(study(cannedResult(true), true));
    dialog->panel()->runBatterySizeComparison();
    ASSERT_TRUE(dispatcher->runUntil([&] { return dialog->panel()->tested() == 1; }));
    // Destroys the dialog and its panel while the study is still at the gate. From here on the
    // test may use only the fixture's own state.
    dialog.reset();
    gate->open();
    // The worker sees the cancel and its answer reaches nobody.
    ASSERT_TRUE(dispatcher->runUntil([&] { return passedGate->load(); }));
    dispatcher->runPending();
    // There is no panel left to ask, so the check is that a late answer runs through the
    // dispatcher without touching the destroyed one.
    SUCCEED();
}

TEST_F(StorageComparisonPanelTest, AProjectChangeRefusesTheRunAndItsAnswer) {
    StorageComparisonPanel panel(*controller);
    panel.setStudy(study(cannedResult(true)));
    panel.runBatterySizeComparison();
    // The edit comes after the start, so the answer belongs to a project that no longer exists in
    // that form. The panel refuses it when it arrives.
    editCustomer("Neu");
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.running(); }));
    EXPECT_FALSE(panel.result().has_value());
    EXPECT_EQ(panel.message(), "Projekt wurde verändert. Vergleich erneut öffnen.");
    // The second run must be refused before any work starts. The unchanged call count shows that
    // the study was not entered again.
    const int before = *calls;
    panel.runBatterySizeComparison();
    EXPECT_FALSE(panel.running());
    EXPECT_EQ(*calls, before);
    EXPECT_EQ(panel.message(), "Projekt wurde verändert. Vergleich erneut öffnen.");
}

TEST_F(StorageComparisonPanelTest, FailureOfTheStudyShowsItsSentence) {
    StorageComparisonPanel panel(*controller);
    // The return type is written out because the body only throws; it would otherwise be deduced
    // as void and not fit the study's type.
    panel.setStudy([](const Json&, const PlanningProgress&, const CancelCheck&) -> Json {
        throw FormatError("Zwei bis acht Speichergrößen vergleichen.");
    });
    panel.runBatterySizeComparison();
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.running(); }));
    EXPECT_EQ(panel.message(), "Zwei bis acht Speichergrößen vergleichen.");
}

// The row is called Speicher 8 kWh. That name is taken in other letter case and number 2 is taken
// as well, so the new variant gets (3). Comparing names exactly would miss the first one.
TEST_F(StorageComparisonPanelTest, SavedRowGetsTheNextFreeNumberInAnyLetterCase) {
    controller->createVariant("speicher 8 KWH");
    tick();
    controller->createVariant("Speicher 8 kWh (2)");
    tick();
    StorageComparisonPanel panel(*controller);
    bool closed = false;
    QObject::connect(&panel, &StorageComparisonPanel::closeRequested, [&] { closed = true; });
    panel.setStudy(study(cannedResult(true)));
    panel.runBatterySizeComparison();
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.running(); }));
    ASSERT_EQ(panel.adoptButtons().size(), 2u);
    // Row 1 is the 8 kWh storage. Adopting it creates the variant, asks the owner to close through
    // the signal and leaves no message.
    panel.adoptButtons()[1]->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(panel.message(), "");
    bool found = false;
    for (const GroupVariant& v : controller->listGroupVariants()) found |= v.name == "Speicher 8 kWh (3)";
    EXPECT_TRUE(found);
    // The panel's project is gone now: every action refuses.
    panel.adoptComparisonRowAsVariant(panel.result()->at("rows")[0]);
    // Adopting has changed the project the panel was opened for, so a second adoption from the
    // same result is refused with the same sentence as after an edit.
    EXPECT_EQ(panel.message(), "Projekt wurde verändert. Vergleich erneut öffnen.");
}

TEST_F(StorageComparisonPanelTest, EntryOpensTheDialogAfterTheSave) {
    // The model takes over the controller, so the fixture's pointer is empty from here on and must
    // not be used.
    ControllerModel model(std::move(controller));
    ModelFormHost host(model);
    QWidget screen;
    QString title;
    int opened = 0;
    // The callback stands in for running the dialog modally, which would block the test. It copies
    // the title because the dialog is only lent to it.
    adoptCatalogCostsAndCompareStorage(&screen, host, [&](QDialog& dialog) {
        ++opened;
        title = dialog.windowTitle();
        EXPECT_NE(static_cast<StorageComparisonDialog&>(dialog).panel(), nullptr);
        return 0;
    });
    // The dialog opens only after the save has finished, and that needs the dispatcher to run.
    ASSERT_TRUE(dispatcher->runUntil([&] { return opened == 1; }));
    EXPECT_EQ(title, "Speichergrößen automatisch vergleichen");
}

}  // namespace
}  // namespace vantero
