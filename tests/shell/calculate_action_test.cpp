// "Berechnen" on a started workspace with the example project, offscreen:
// the real controller, the real calculation on a worker thread.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_workspace.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/said_edit.hpp"
#include "shell/form_host.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/workspace_calculation.hpp"
#include "document/project_document.hpp"
#include "engine/energy/price_status.hpp"
#include "results/ui/results_page.hpp"
#include "shell/jump_target.hpp"
#include "shell/section_anchor.hpp"
#include "shell/workspace_page_frame.hpp"
#include "workspace/workspace_fixture.hpp"

using namespace vantero;

namespace {

// The example project as a hypothetical study: without a surveyed roof a
// customer planning first asks for the building checks.
Json exampleStudy(WorkspaceController& controller) {
    // The project is taken as a copy, so a test can change it without touching the reference data
    // that the controller hands out.
    Json p = controller.referenceData()["exampleProject"];
    p["planningWorkflow"] = defaultPlanningWorkflow(true);
    return p;
}

// Starts a workspace with the example study already open. Tests change the project through
// controller first and then move it into a ControllerModel. From there on only the model, or the
// reference c taken from it, reaches the controller, until start() fills the pointer again.
class CalculateAction : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        // Comes before everything else because Qt widgets can't be created without an application
        // object.
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        // The shipped fields, so that a jump finds the field it leads to.
        useShippedFormFields();
        // Has to come before the next line, which already uses the controller.
        // TheLastResultShowsAgainAfterARestart calls it a second time to play a new program start.
        start();
        controller->replaceCurrentProject(exampleStudy(*controller));
    }

    // The example commissioned on the first day after the last feed-in
    // period of the reference data: no statutory rate applies.
    void openBeyondTheFeedInPeriods() {
        Json late = exampleStudy(*controller);
        // One day earlier would still be a date in January. The value is set in the project
        // itself, so the refusal comes from the real calculation and not from a faked answer.
        late["system"]["commissioningDate"] = "2028-02-01";
        controller->replaceCurrentProject(late);
    }

    // "Berechnen" on section 3 until the result is in or a snack bar says
    // why not.
    static void calculateOn(WorkspaceScreen& screen, WorkspaceController& c, ManualDispatcher& dispatcher) {
        // Section 3 is where the run begins. A test can then tell a success, which moves to
        // section 5, from a refusal, which stays here.
        screen.selectWorkspaceSection(3);
        vantero::testing::settleEvents();
        screen.calculateButton()->click();
        // Ends in two ways: with a result or with a snack bar. A result or bar left over from an
        // earlier run satisfies the condition as well, so a caller that runs twice has to clear it
        // first. A failing ASSERT leaves only this helper, not the test, which is why callers
        // check the outcome again themselves.
        ASSERT_TRUE(dispatcher.runUntil(
            [&] { return !c.calculating && (c.lastResult.has_value() || currentSnackBar(&screen) != nullptr); }));
        vantero::testing::settleEvents();
    }
};

QString snackText(QWidget* screen) {
    QFrame* bar = currentSnackBar(screen);
    // Without a bar the text is empty, so a comparison fails with both texts in its message and
    // not through a null pointer.
    return bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text() : QString();
}

TEST_F(CalculateAction, ExampleProjectEndsCurrentWithTheResultsSelected) {
    ControllerModel model(std::move(controller));
    // The reference stays valid as long as model lives. The fixture's own controller has been
    // moved from and is of no use here.
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.resize(1280, 800);
    screen.show();
    screen.selectWorkspaceSection(3);
    vantero::testing::settleEvents();
    ASSERT_TRUE(screen.calculateButton()->isVisible());

    screen.calculateButton()->click();
    // Waits for the result alone. If the run were refused, no result would come and this assertion
    // would fail, whereas calculateOn would also stop at the snack bar.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !c.calculating && c.lastResult.has_value(); }));
    vantero::testing::settleEvents();

    EXPECT_EQ(c.status(), kStatusCalculated);
    // The test selected section 3 itself, so 5 can only come from the finished run.
    EXPECT_EQ(screen.sectionIndex(), 5);
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("statusText"))->text(), QString::fromUtf8(kStatusCalculated));
    // The button has to be back in its resting state after the run, both enabled and with its
    // plain caption, or a second calculation could not be started.
    EXPECT_TRUE(screen.calculateButton()->isEnabled());
    EXPECT_EQ(screen.calculateButton()->text(), QStringLiteral("Berechnen"));
}

TEST_F(CalculateAction, AFailedRunShowsItsSentenceAndRestoresTheStatus) {
    Json late = exampleStudy(*controller);
    // Must be written before the controller moves into the model below. The date is far beyond any
    // stored period, so the run is refused and gives no result.
    late["system"]["commissioningDate"] = "2099-06-01";
    controller->replaceCurrentProject(late);
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    screen.selectWorkspaceSection(3);
    vantero::testing::settleEvents();

    screen.calculateButton()->click();
    // No result is coming here, so the wait looks for the message. Whether the run has also ended
    // is checked separately below.
    ASSERT_TRUE(dispatcher->runUntil([&] { return currentSnackBar(&screen) != nullptr; }));
    vantero::testing::settleEvents();
    EXPECT_FALSE(c.calculating);

    QFrame* bar = currentSnackBar(&screen);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text(),
              QStringLiteral("Inbetriebnahme außerhalb der hinterlegten EEG-Zeiträume. Geprüfte manuelle Vergütung "
                             "erforderlich."));
    // The status falls back to the saved state: the failed run neither leaves a calculated status
    // behind nor stays in a running one.
    EXPECT_EQ(c.status(), kStatusSaved);
    EXPECT_FALSE(c.lastResult.has_value());
    // Without a result there is nothing to show in section 5, so the planner stays where the run
    // was started.
    EXPECT_EQ(screen.sectionIndex(), 3);
}

TEST_F(CalculateAction, ARateRefusalLeadsToTheManualFeedInTariff) {
    openBeyondTheFeedInPeriods();
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    calculateOn(screen, c, *dispatcher);

    const QString sentence = QStringLiteral(
        "Inbetriebnahme außerhalb der hinterlegten EEG-Zeiträume. Geprüfte manuelle Vergütung erforderlich.");
    ASSERT_EQ(snackText(&screen), sentence);
    // The button belongs to the bar, and a click on it closes the bar. It is therefore looked up
    // first, and neither pointer is used after the click.
    auto* jump = currentSnackBar(&screen)->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->text(), QStringLiteral("Zur Einspeisevergütung"));
    screen.selectWorkspaceSection(0);  // the planner may have walked on meanwhile
    jump->click();
    vantero::testing::settleEvents();

    EXPECT_EQ(currentSnackBar(&screen), nullptr);
    // The jump has to go from section 0 back to 3. Had the test stayed on section 3, this would
    // pass even if the button did nothing.
    EXPECT_EQ(screen.sectionIndex(), 3);
    JumpTarget* target = screen.pageFrame()->jumpTarget();
    ASSERT_TRUE(target->path().has_value());
    EXPECT_EQ(*target->path(), QStringLiteral("economics.manualTariffEnabled"));
    // The banner repeats the sentence of the snack bar, so the reason can still be read at the
    // field once the bar is gone.
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("jumpBannerText"))->text(), sentence);
    // The switch of the manual rate stands framed and in view: its expert
    // group opened for the jump.
    SectionAnchor* field = nullptr;
    // Anchors are told apart by the path of their field, the same text that the jump target holds.
    for (SectionAnchor* anchor : screen.findChildren<SectionAnchor*>()) {
        if (anchor->name() == QLatin1String("economics.manualTariffEnabled")) field = anchor;
    }
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isTarget());
    // In Qt a widget counts as visible only if its parents are too, so a group left closed would
    // fail here even with the right field marked.
    EXPECT_TRUE(field->isVisible());
    // Nothing was changed for the planner.
    EXPECT_EQ(c.project()["economics"]["manualTariffEnabled"], false);
}

TEST_F(CalculateAction, AManualRateMendsTheRefusalAndItsHintGoes) {
    openBeyondTheFeedInPeriods();
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    calculateOn(screen, c, *dispatcher);
    auto* jump = currentSnackBar(&screen)->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(jump, nullptr);
    // The click sets the jump target and with it the banner, whose end this test is about. Both
    // are checked before the rate is entered, since a banner that never appeared would also be
    // hidden at the end.
    jump->click();
    vantero::testing::settleEvents();
    auto* banner = screen.findChild<QFrame*>(QStringLiteral("jumpBanner"));
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->isVisible());

    // The switch and the rate go together: the first allows a manual rate, the second gives its
    // value. The commissioning date stays as it was, so it is the manual rate that lets the run
    // succeed.
    c.setProjectField("economics.manualTariffEnabled", true);
    c.setProjectField("economics.feedInTariffManual", 7.5);
    vantero::testing::settleEvents();
    screen.calculateButton()->click();
    // The refused run left no result, so a result here belongs to the second click. The wait does
    // not look at the snack bar, which could still be from the first one.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !c.calculating && c.lastResult.has_value(); }));
    vantero::testing::settleEvents();

    EXPECT_EQ(screen.sectionIndex(), 5);
    // The 7.5 entered above comes back unchanged as the rate of the result.
    EXPECT_EQ((*c.lastResult)["feedInTariff"], 7.5);
    JumpTarget* target = screen.pageFrame()->jumpTarget();
    // Message and path are cleared together. A path left behind would keep the field marked with
    // no sentence to explain it.
    EXPECT_FALSE(target->message().has_value());
    EXPECT_FALSE(target->path().has_value());
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(CalculateAction, AHintOfAnotherKindStaysThroughACalculation) {
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    const QString hint = QStringLiteral("Verbrauch und Kosten bestätigen.");
    // Set directly on the target, without a refused calculation before it. This is the counterpart
    // to the hint that goes in AManualRateMendsTheRefusalAndItsHintGoes: a successful run must not
    // sweep away a hint it did not cause.
    screen.pageFrame()->jumpTarget()->setJumpTarget(QStringLiteral("economics.electricityPrice"), hint);
    calculateOn(screen, c, *dispatcher);

    ASSERT_TRUE(c.lastResult.has_value());
    EXPECT_EQ(screen.sectionIndex(), 5);
    EXPECT_EQ(screen.pageFrame()->jumpTarget()->message(), std::optional<QString>(hint));
    EXPECT_TRUE(screen.findChild<QFrame*>(QStringLiteral("jumpBanner"))->isVisible());
}

TEST_F(CalculateAction, TheLastResultShowsAgainAfterARestart) {
    {
        // The inner block ends the first session. Its end destroys the screen before the model it
        // was built on, and both are gone before start() opens the data folder again.
        ControllerModel model(std::move(controller));
        WorkspaceScreen screen(model);
        screen.show();
        calculateOn(screen, *model.workspaceController(), *dispatcher);
        ASSERT_TRUE(model.hasResult());
        ASSERT_EQ(screen.sectionIndex(), 5);
    }
    // The program starts again on the same data folder.
    start();
    ControllerModel model(std::move(controller));
    WorkspaceScreen screen(model);
    screen.show();
    vantero::testing::settleEvents();
    // The new screen begins at section 0 and does not jump to the results, although a stored one
    // is there.
    EXPECT_EQ(screen.sectionIndex(), 0);
    // Nothing was calculated in this session, so the result can only come from what the first one
    // stored.
    ASSERT_TRUE(model.hasResult());
    screen.selectWorkspaceSection(5);
    vantero::testing::settleEvents();
    auto* page = screen.findChild<ResultsPage*>();
    ASSERT_NE(page, nullptr);
    // This label gives the reason for a missing result, so its absence means that the page shows
    // one. The card titles below confirm it from the other side.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("resultAbsenceReason")), nullptr);
    QStringList titles;
    for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("sectionCardTitle"))) titles << label->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Empfohlene nächste Schritte")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Energie im Jahresverlauf")));
}

TEST_F(CalculateAction, AResultOfOtherInputsIsNotShownAfterARestart) {
    {
        ControllerModel model(std::move(controller));
        WorkspaceController& c = *model.workspaceController();
        WorkspaceScreen screen(model);
        screen.show();
        calculateOn(screen, c, *dispatcher);
        ASSERT_TRUE(model.hasResult());
        // Changed after the run, so the stored result now belongs to a consumption other than the
        // one in the project.
        c.setProjectField("consumption.annualKwh", 5200);
        bool saved = false;
        // The session may end only once the edit is stored. Otherwise the next start could read
        // the project as it was at the calculation, and the result would rightly still count.
        c.awaitPendingSave([&](std::exception_ptr) { saved = true; });
        ASSERT_TRUE(dispatcher->runUntil([&] { return saved; }));
    }
    start();
    ControllerModel model(std::move(controller));
    WorkspaceScreen screen(model);
    screen.show();
    screen.selectWorkspaceSection(5);
    vantero::testing::settleEvents();
    // Asked after the results section was opened: visiting the page must not bring the outdated
    // result back either.
    EXPECT_FALSE(model.hasResult());
    auto* reason = screen.findChild<QLabel*>(QStringLiteral("resultAbsenceReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), QStringLiteral("Das letzte Ergebnis gilt nicht mehr, weil Eingaben seit der Berechnung "
                                             "geändert wurden."));
    // Together with the reason the page offers a way to calculate again.
    EXPECT_NE(screen.findChild<QPushButton*>(QStringLiteral("resultsCalculate")), nullptr);
}

}  // namespace

namespace {

// One way to bring up the hint. The name appears only in failure messages; the flag decides the
// steps, the expected text and the name of the test.
struct HintCase {
    const char* name;
    // How the hint was set: "Berechnen" with the month missing, or the
    // overview's step.
    bool fromCalculate;
};

class HintGoesWithItsCause : public CalculateAction, public ::testing::WithParamInterface<HintCase> {};

}  // namespace

// A hint asking for an input goes once the input is given, and a calculation
// that then succeeds leaves no hint behind.
TEST_P(HintGoesWithItsCause, OnceTheInputIsGiven) {
    const HintCase& hc = GetParam();
    Json open = exampleStudy(*controller);
    // An empty date stands for a missing month and has to be in the project before the model takes
    // over the controller.
    open["system"]["commissioningDate"] = "";
    controller->replaceCurrentProject(open);
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    if (hc.fromCalculate) {
        // This run can't give a result, so calculateOn returns through the snack bar of the
        // refusal.
        calculateOn(screen, c, *dispatcher);
    } else {
        screen.pageFrame()->openPlanningStep(3, "Inbetriebnahmemonat eintragen");
        vantero::testing::settleEvents();
    }
    auto* banner = screen.findChild<QFrame*>(QStringLiteral("jumpBanner"));
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->isVisible()) << hc.name;
    // Both ways ask for the same input, but "Berechnen" puts its own introduction before it. The
    // difference also proves which of the two ways set the banner.
    const QString expected = hc.fromCalculate ? QStringLiteral("Für die Berechnung noch ergänzen: Inbetriebnahmemonat eintragen")
                                              : QStringLiteral("Inbetriebnahmemonat eintragen");
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("jumpBannerText"))->text(), expected) << hc.name;

    // Another edit keeps it.
    c.setProjectField("meta.customerName", "Familie Berg");
    vantero::testing::settleEvents();
    EXPECT_TRUE(banner->isVisible()) << hc.name;

    // Gives the input that was asked for. The hint has to go with this edit alone, before another
    // calculation is started.
    c.setProjectField("system.commissioningDate", "2026-05-01");
    vantero::testing::settleEvents();
    EXPECT_FALSE(screen.pageFrame()->jumpTarget()->message().has_value()) << hc.name;
    EXPECT_FALSE(banner->isVisible()) << hc.name;

    delete currentSnackBar(&screen);  // the refusal's, which would end the wait at once
    calculateOn(screen, c, *dispatcher);
    ASSERT_TRUE(c.lastResult.has_value()) << hc.name;
    EXPECT_FALSE(banner->isVisible()) << hc.name;
}

// GoogleTest allows only letters, digits and underscores in these names and needs them to differ.
// The flag gives both, for example Hints/HintGoesWithItsCause.OnceTheInputIsGiven/Calculate.
INSTANTIATE_TEST_SUITE_P(Hints, HintGoesWithItsCause,
                         ::testing::Values(HintCase{"Berechnen", true}, HintCase{"Planungsschritt", false}),
                         [](const auto& info) { return std::string(info.param.fromCalculate ? "Calculate" : "Step"); });

// The price tick after an edit of the storage price: the same price typed
// again keeps it; another price ends it, says so, and "Rückgängig" brings the
// confirmed prices back.
TEST_F(CalculateAction, ThePriceTickGoesOnlyWithAChangedPriceAndSaysSo) {
    Json priced = exampleStudy(*controller);
    priced["battery"]["enabled"] = true;
    priced["economics"]["investBattery"] = 6000.0;
    controller->replaceCurrentProject(priced);
    // A precondition: the storage is enabled and priced above, so no price is missing when the
    // review is confirmed.
    ASSERT_TRUE(listMissingPrices(controller->project()).empty());
    confirmPriceReview(controller->project());
    // The confirmation was written straight into the project, past setProjectField, so the
    // controller has to be told of the change.
    controller->markProjectChanged();
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    ASSERT_TRUE(arePricesConfirmed(c.project()));
    // Kept as text of the whole economics block, so the undo is measured by every value in it and
    // not only by the storage price.
    const std::string confirmed = canonicalJson(c.project()["economics"]);

    // The integer 6000 replaces the stored 6000.0. The JSON number types differ but the price is
    // the same, so the tick must stay and no message may appear.
    c.setProjectField("economics.investBattery", 6000);
    vantero::testing::settleEvents();
    EXPECT_TRUE(arePricesConfirmed(c.project()));
    EXPECT_EQ(currentSnackBar(&screen), nullptr);

    c.setProjectField("economics.investBattery", 6500.0);
    vantero::testing::settleEvents();
    EXPECT_FALSE(arePricesConfirmed(c.project()));
    EXPECT_EQ(snackText(&screen).toStdString(),
              "„Anlagenpreise vollständig erfasst und geprüft“ aufgehoben: Die geprüften Angaben wurden geändert. "
              "Bitte erneut prüfen.");
    auto* undo = currentSnackBar(&screen)->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    // A field left with its value (the focus moving to the snack bar) is no change since.
    c.setProjectField("economics.investOther", c.project()["economics"]["investOther"]);
    undo->click();
    vantero::testing::settleEvents();
    EXPECT_TRUE(arePricesConfirmed(c.project()));
    EXPECT_EQ(canonicalJson(c.project()["economics"]), confirmed);

    // After a further change "Rückgängig" restores nothing and says why.
    c.setProjectField("economics.investBattery", 7000.0);
    vantero::testing::settleEvents();
    undo = currentSnackBar(&screen)->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    // A second change after the one the button belongs to. Going back to the older state now would
    // silently lose the 19000.
    c.setProjectField("economics.invest", 19000.0);
    undo->click();
    vantero::testing::settleEvents();
    // The 7000 stays, neither 6000 nor 6500 returns, and the bar now carries the reason.
    EXPECT_EQ(c.project()["economics"]["investBattery"], 7000.0);
    EXPECT_EQ(snackText(&screen).toStdString(), kDocumentUndoStale);
}

// The page that made an edit may be rebuilt before "Rückgängig" is clicked
// (the GGV card after a meter import): the project still goes back.
TEST_F(CalculateAction, RueckgaengigOutlivesThePageOfTheEdit) {
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    const Json before = c.project()["meta"];
    ModelFormHost host(model);
    // A bare widget plays the page of the edit. As a child of the screen it could be deleted by
    // Qt, but the test does so itself while the snack bar is still open.
    auto* page = new QWidget(&screen);
    runSaidEdit(
        host, page, [&] { host.setProjectField("meta.customerName", Json("Familie Berg")); },
        [](const Json&, const Json&) { return std::string("Kunde ersetzt."); });
    ASSERT_EQ(snackText(&screen), QStringLiteral("Kunde ersetzt."));
    auto* undo = currentSnackBar(&screen)->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    // From here on the undo may not rely on the page any more. If it still held the pointer, the
    // click below would reach a destroyed widget.
    delete page;
    undo->click();
    vantero::testing::settleEvents();
    EXPECT_EQ(canonicalJson(c.project()["meta"]), canonicalJson(before));
}

// "Öffnen" on a finding of the planning check: its hint stays while the
// check still finds it and goes with the finding.
TEST_F(CalculateAction, AFindingsHintGoesWithTheFinding) {
    Json open = exampleStudy(*controller);
    open["system"]["commissioningDate"] = "";
    controller->replaceCurrentProject(open);
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    screen.selectWorkspaceSection(7);
    vantero::testing::settleEvents();
    QPushButton* openIssue = nullptr;
    // The cards share one object name, so the right one is found by the text of its label and the
    // button is then taken from that same card.
    for (QFrame* card : screen.findChildren<QFrame*>(QStringLiteral("issueCard"))) {
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Inbetriebnahmemonat eintragen")) {
                openIssue = card->findChild<QPushButton*>(QStringLiteral("openIssue"));
            }
        }
    }
    ASSERT_NE(openIssue, nullptr);
    openIssue->click();
    vantero::testing::settleEvents();
    auto* banner = screen.findChild<QFrame*>(QStringLiteral("jumpBanner"));
    ASSERT_TRUE(banner->isVisible());
    // Only the beginning is compared: the finding's title, a colon, and then an explanation whose
    // wording this test leaves open.
    EXPECT_TRUE(screen.findChild<QLabel*>(QStringLiteral("jumpBannerText"))->text().startsWith(
        QStringLiteral("Inbetriebnahmemonat eintragen: ")));
    // The finding still stands after this edit, so its hint does too. Only the date given below
    // removes both.
    c.setProjectField("meta.customerName", "Familie Berg");
    vantero::testing::settleEvents();
    EXPECT_TRUE(banner->isVisible());
    c.setProjectField("system.commissioningDate", "2026-05-01");
    vantero::testing::settleEvents();
    EXPECT_FALSE(banner->isVisible());
}
