// The electrician plan page over a started workspace (offscreen): scope
// switch, typing in the plan fields, the metering approval, open points,
// the single-line card, the cable and review dialogs and a tap on a sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "design/backup_power_requirements.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/ui/cable_editor_dialog.hpp"
#include "design/ui/electrician_plan_scope_toggle.hpp"
#include "design/ui/ui_application.hpp"
#include "electrician_plan/plan_workspace_rules.hpp"
#include "electrician_plan/ui/diagram_sheet_view.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/plan_record_dialogs.hpp"
#include "electrician_plan/ui/single_line_card.hpp"
#include "exports/plan_exports.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "single_line/plan_open_points.hpp"
#include "workspace/workspace_controller.hpp"
#include "shell/input_guard.hpp"
#include "shell/said_edit.hpp"
#include "electrician_plan/metering_advisor.hpp"
#include "support/number_field_typing.hpp"
#include "support/wheel_over.hpp"
#include "../../shell/scripted_file_dialogs.hpp"
#include "../../workspace/temp_dir.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Runs the plan page over a real workspace controller. A test usually stores a plan with
// enablePlan(), calls open() to build the page in a window, works its controls and then reads the
// result back through plan() or project(). Saves and exports run in the background and finish only
// when the test drives the fixture's dispatcher; time for the autosave passes only when the test
// advances the scheduler.
class PlanWorkspaceTest : public test::WorkspaceFixture {
protected:
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<QWidget> window;
    ElectricianPlanWorkspace* page = nullptr;
    // Section indices the page asked to go to, in the order of the requests.
    std::vector<int> sections;

    void SetUp() override {
        // The application comes first because widgets need it; the controller has to be started
        // before it is handed to the model.
        test::designUiApplication();
        WorkspaceFixture::SetUp();
        start();
        // Moves the controller into the model. From here on it is reached through ctl(), and the
        // fixture's own pointer is empty.
        model = std::make_unique<ControllerModel>(std::move(controller));
    }
    void TearDown() override {
        // The window goes before the model, since the page in it was built on a reference to that
        // model.
        window.reset();
        if (model) {
            WorkspaceController* c = model->workspaceController();
            // Lets a save that is still running finish before the model and its controller are
            // destroyed.
            if (c && c->saveRunning()) dispatcher->runUntil([c] { return !c->saveRunning(); });
        }
        model.reset();
        WorkspaceFixture::TearDown();
    }
    WorkspaceController& ctl() { return *model->workspaceController(); }
    Json& project() { return ctl().project(); }
    const Json& plan() { return jsonAt(project(), "electricalDesign"); }

    // Stores an enabled default plan in a single write. edit changes the plan before it is stored,
    // so the page never sees the state in between; without an edit the defaults go in as they are.
    void enablePlan(const std::function<void(Json&)>& edit = {}) {
        Json p = defaultElectricalDesign();
        p["enabled"] = true;
        if (edit) edit(p);
        ctl().setProjectField("electricalDesign", p);
    }
    void open() {
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        auto* layout = new QVBoxLayout(window.get());
        auto* scroll = new QScrollArea(window.get());
        // Lets the page take the width of the viewport. With the fixed window size this keeps line
        // breaks and field widths the same from run to run.
        scroll->setWidgetResizable(true);
        page = new ElectricianPlanWorkspace(*model, [this](int index) { sections.push_back(index); });
        // The scroll area takes ownership of the page, so resetting window also deletes it.
        scroll->setWidget(page);
        layout->addWidget(scroll);
        model->addListener([this] {
            if (page) page->refresh();
        });
        window->show();
    }
    // Saves a picture of the window if VANTERO_SCREENSHOT_DIR is set and does nothing otherwise;
    // no test result depends on it.
    void grab(const QString& name) {
        const QByteArray dir = qgetenv("VANTERO_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(QString::fromUtf8(dir));
        window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // Gives the text of the current snack bar, or an empty string if there is none. Comparing with
    // QString() therefore checks that nothing was said.
    static QString snackText(QWidget* w) {
        QFrame* bar = currentSnackBar(w);
        if (!bar) return {};
        auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }
};

TEST_F(PlanWorkspaceTest, WithoutPlanOnlyTheScopeCardThenTheSwitchTakesItIn) {
    open();
    EXPECT_TRUE(page->notSelectedCard()->isVisibleTo(window.get()));
    EXPECT_FALSE(page->planColumn()->isVisibleTo(window.get()));
    auto* toggle = page->notSelectedCard()->findChild<ElectricianPlanScopeToggle*>();
    ASSERT_NE(toggle, nullptr);
    toggle->switchBox()->click();
    // The project had no plan before the click, so the switch has to create one with its version
    // and not merely set a flag.
    EXPECT_EQ(plan()["enabled"], true);
    EXPECT_EQ(plan()["version"], 2);
    EXPECT_FALSE(page->notSelectedCard()->isVisibleTo(window.get()));
    EXPECT_TRUE(page->planColumn()->isVisibleTo(window.get()));
}

TEST_F(PlanWorkspaceTest, EveryFieldLabelShowsAllItsLines) {
    // The backup card shows for a planned backup supply.
    ctl().setProjectField("inverterRequirements", [] {
        Json requirements = defaultBackupPowerRequirements();
        requirements["mode"] = "backup";
        return requirements;
    }());
    enablePlan();
    open();
    // Lets the pending layout run; label widths and heights read before that would not be the
    // final ones.
    QApplication::processEvents();
    ASSERT_TRUE(page->backupCard()->isVisibleTo(window.get()));
    window->findChild<QScrollArea*>()->ensureWidgetVisible(page->planField("backup.inverter"));
    QApplication::processEvents();
    grab(QStringLiteral("plan-field-labels"));
    // The backup card's inverter number has the longest label of a narrow field.
    ASSERT_NE(page->planField("backup.inverter"), nullptr);
    int wrapped = 0;
    for (GermanNumberField* field : page->findChildren<GermanNumberField*>()) {
        if (!field->isVisibleTo(window.get())) continue;
        for (QLabel* label : field->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // Keeps only the label that shows the field's own caption and may wrap, and passes
            // over other direct labels of the field.
            if (label->text() != field->labelText() || !label->wordWrap()) continue;
            ++wrapped;
            // All its lines at its width, and no empty one below them.
            const int lines = label->fontMetrics()
                                  .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text())
                                  .height();
            EXPECT_GE(label->height(), lines) << field->labelText().toStdString();
            EXPECT_LT(label->height(), lines + label->fontMetrics().lineSpacing()) << field->labelText().toStdString();
        }
    }
    // Fails if no label was measured at all, in which case the loop would have proved nothing.
    EXPECT_GT(wrapped, 0);
}

TEST_F(PlanWorkspaceTest, TypingTheOperatorWithdrawsTheApprovalOnEveryKeyAndKeepsFocus) {
    enablePlan();
    // Approved without an operator: a state the save refuses, as an older
    // editor could leave it.
    ctl().project()["electricalDesign"]["meteringApproved"] = true;
    open();
    GermanNumberField* field = page->planField("gridOperator");
    ASSERT_NE(field, nullptr);
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    QString typed;
    for (const QChar c : QStringLiteral("Netze Sued")) {
        // Set again before each key, because the key before has already withdrawn it. Otherwise
        // only the first letter would be tested.
        ctl().project()["electricalDesign"]["meteringApproved"] = true;  // approved again in between
        typed += c;
        QTest::keyClicks(edit, QString(c));
        EXPECT_EQ(plan()["meteringApproved"], false) << typed.toStdString();
        EXPECT_EQ(QString::fromStdString(plan()["gridOperator"].get<std::string>()), typed);
        EXPECT_EQ(edit->text(), typed);
        // A field rebuilt by the refresh after a key would lose its focus and cursor in the middle
        // of a word.
        EXPECT_EQ(page->planField("gridOperator")->lineEdit(), edit);  // never rebuilt
    }
    EXPECT_FALSE(page->approvalSwitch()->isChecked());
    EXPECT_FALSE(page->approvalSubtitle()->isVisibleTo(window.get()));

    // A value the plan rules refuse stays at its field; the stored one stays.
    const Json before = plan()["connectionKw"];
    // -5 lies below the allowed range from 0 to 1,000,000. The text and its error stay at the
    // field while the plan keeps the old value; "30,5" with its decimal comma is then stored as
    // 30.5 and clears the error.
    test::retypeNumberField(page->planField("connectionKw"), QStringLiteral("-5"));
    EXPECT_EQ(page->planField("connectionKw")->shownError(),
              "Vereinbarte Bezugsleistung: gültige Zahl von 0 bis 1.000.000 erforderlich.");
    EXPECT_EQ(page->planField("connectionKw")->text(), "-5");
    EXPECT_EQ(plan()["connectionKw"], before);
    test::retypeNumberField(page->planField("connectionKw"), QStringLiteral("30,5"));
    EXPECT_EQ(plan()["connectionKw"], 30.5);
    EXPECT_TRUE(page->planField("connectionKw")->shownError().isEmpty());
}

// "Als Konzeptart übernehmen" on the concept already chosen keeps the
// approval and says nothing; another concept ends it, says so, and
// "Rückgängig" brings the approved plan back.
TEST_F(PlanWorkspaceTest, TakingTheSameConceptAgainKeepsTheApproval) {
    enablePlan();
    open();
    new DocumentEditWatch(*model, window.get());
    // Takes the kind of the first suggestion, so that the button pressed below names exactly the
    // concept already chosen.
    const std::string kind = recommendMeteringConcept(project())["suggestions"][0]["kind"].get<std::string>();
    page->planChoice("metering")->onChosen(QString::fromStdString(kind));
    // Operator, concept and reference must all be present before the approval can be switched on;
    // one letter is enough for each text.
    QTest::keyClicks(page->planField("gridOperator")->lineEdit(), QStringLiteral("N"));
    QTest::keyClicks(page->planField("meteringReference")->lineEdit(), QStringLiteral("M"));
    page->approvalSwitch()->click();
    ASSERT_EQ(plan()["meteringApproved"], true);
    // The whole plan as text, stamp included, so that the comparison after the undo covers more
    // than the approval flag.
    const std::string approved = canonicalJson(plan());
    QPushButton* take = nullptr;
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        // Keeps the first button found, which has to be the one of the first suggestion.
        if (button->text() == QStringLiteral("Als Konzeptart übernehmen") && !take) take = button;
    }
    ASSERT_NE(take, nullptr);
    // The same concept is taken twice, by the button and by the drop-down. Neither may end the
    // approval or show a message.
    take->click();
    page->planChoice("metering")->onChosen(QString::fromStdString(kind));
    EXPECT_EQ(plan()["meteringApproved"], true);
    EXPECT_TRUE(page->approvalSwitch()->isChecked());
    EXPECT_EQ(snackText(window.get()), QString());

    // Picks a concept that is certain to differ: surplus if the first was cascade, cascade in
    // every other case.
    const char* other = kind == "cascade" ? "surplus" : "cascade";
    page->planChoice("metering")->onChosen(QString::fromUtf8(other));
    EXPECT_EQ(plan()["meteringApproved"], false);
    EXPECT_EQ(snackText(window.get()),
              "„Freigabe des konkreten Messkonzepts liegt vor“ aufgehoben: Die geprüften Angaben wurden geändert. "
              "Bitte erneut prüfen.");
    auto* undo = currentSnackBar(window.get())->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Rückgängig"));
    undo->click();
    EXPECT_EQ(canonicalJson(plan()), approved);
    EXPECT_TRUE(page->approvalSwitch()->isChecked());
}

// The reference typed back to what it was when its edit began keeps the
// approval, though each keystroke was stored on the way; a reference that
// really changed ends it, says so, and "Rückgängig" brings the approval back
// with the reference on screen.
TEST_F(PlanWorkspaceTest, AReferenceEditThatEndsWhereItBeganKeepsTheApproval) {
    enablePlan();
    open();
    new DocumentEditWatch(*model, window.get());
    page->planChoice("metering")->onChosen(QStringLiteral("surplus"));
    QTest::keyClicks(page->planField("gridOperator")->lineEdit(), QStringLiteral("Netze BW"));
    GermanNumberField* reference = page->planField("meteringReference");
    QTest::keyClicks(reference->lineEdit(), QStringLiteral("MK-4711"));
    reference->finishEdit();
    page->approvalSwitch()->click();
    ASSERT_EQ(plan()["meteringApproved"], true);
    // Covers the whole project, so the comparisons below would also notice a change outside the
    // plan.
    const std::string approved = canonicalJson(project());

    // MK-4711 becomes MK-471. The keystroke is stored at once and the approval is off, but the
    // edit has not ended yet.
    QTest::keyClick(reference->lineEdit(), Qt::Key_Backspace);
    ASSERT_EQ(plan()["meteringReference"], "MK-471");
    EXPECT_EQ(plan()["meteringApproved"], false) << "each keystroke is stored";
    // A pause in typing: the autosave stores the keystroke and tells the page.
    scheduler.advance(kAutosaveDelay);
    // The save has to finish before the next check, which shows that a save in the middle of an
    // edit does not yet announce the withdrawal.
    ASSERT_TRUE(dispatcher->runUntil([this] { return !ctl().saveRunning(); }));
    EXPECT_EQ(snackText(window.get()), QString());
    // The 1 restores MK-4711, and finishEdit() ends the edit. Only there can its start and end be
    // compared, and since they are equal the approval is back without a message.
    QTest::keyClicks(reference->lineEdit(), QStringLiteral("1"));
    reference->finishEdit();
    EXPECT_EQ(canonicalJson(project()), approved);
    EXPECT_TRUE(page->approvalSwitch()->isChecked());
    EXPECT_EQ(snackText(window.get()), QString());

    // This time the edit runs from MK-4711 over MK-471 to MK-4712. Start and end differ, so the
    // approval stays off and the message appears once the edit ends.
    QTest::keyClick(reference->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(reference->lineEdit(), QStringLiteral("2"));
    reference->finishEdit();
    EXPECT_EQ(plan()["meteringApproved"], false);
    EXPECT_EQ(snackText(window.get()),
              "„Freigabe des konkreten Messkonzepts liegt vor“ aufgehoben: Die geprüften Angaben wurden geändert. "
              "Bitte erneut prüfen.");
    auto* undo = currentSnackBar(window.get())->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    EXPECT_EQ(canonicalJson(project()), approved);
    EXPECT_TRUE(page->approvalSwitch()->isChecked());
    // The project alone would not be enough: the field the user typed in must show the old
    // reference again too.
    EXPECT_EQ(reference->text(), QStringLiteral("MK-4711"));
}

TEST_F(PlanWorkspaceTest, ApprovalRefusalsStayAtTheSwitchAndStoreNothing) {
    enablePlan();
    open();
    const std::string before = canonicalJson(plan());
    // Nothing is filled in yet. The switch has to go back to off, with the reason beside it and
    // the plan unchanged to the last character.
    page->approvalSwitch()->click();
    EXPECT_EQ(shownRefusal(page->approvalRefusal()),
              "Zuerst Netzbetreiber, Messkonzept und Freigabenachweis ergänzen.");
    EXPECT_TRUE(page->approvalRefusal()->isVisibleTo(window.get()));
    EXPECT_FALSE(page->approvalSwitch()->isChecked());
    EXPECT_EQ(canonicalJson(plan()), before);

    // Complete it: the approval is current and the refusal goes.
    page->planChoice("metering")->onChosen(QStringLiteral("surplus"));
    QTest::keyClicks(page->planField("gridOperator")->lineEdit(), QStringLiteral("N"));
    QTest::keyClicks(page->planField("meteringReference")->lineEdit(), QStringLiteral("M"));
    page->approvalSwitch()->click();
    EXPECT_TRUE(page->approvalSwitch()->isChecked());
    EXPECT_FALSE(page->approvalRefusal()->isVisibleTo(window.get()));
    EXPECT_EQ(plan()["meteringApproved"], true);
    EXPECT_FALSE(plan()["meteringStamp"].get<std::string>().empty());
    // A change the stamp covers: off with the subtitle.
    page->planChoice("voltageLevel")->onChosen(QStringLiteral("lv"));
    EXPECT_FALSE(page->approvalSwitch()->isChecked());
    // The concept, operator and reference are still there, so the approval can be given again at
    // once. The click after it withdraws it, which must clear the stamp together with the flag.
    page->approvalSwitch()->click();  // on again
    EXPECT_TRUE(page->approvalSwitch()->isChecked());
    page->approvalSwitch()->click();  // withdraw
    EXPECT_EQ(plan()["meteringApproved"], false);
    EXPECT_EQ(plan()["meteringStamp"], "");
}

TEST_F(PlanWorkspaceTest, OpenPointsCountDistinctTextsWhileTheSheetListKeepsRepeats) {
    enablePlan();
    open();
    // A copy to compute from. The expected counts come from the listing function itself, so the
    // test does not depend on a fixed number of points. With the texts A, B, A the page shows two
    // lines and the sheet's list three.
    Json view = project();
    view["electricalDesign"] = plan();
    const std::vector<std::string> all = listElectricianPlanOpenPoints(view);
    const std::vector<std::string> distinct = distinctTexts(all);
    EXPECT_EQ(page->openPointsBlock()->isOpen(), false);
    EXPECT_TRUE(page->openPointsBlock()->title().startsWith(QString::number(distinct.size()) +
                                                                       " offene Schaltplanangaben"));
    EXPECT_EQ(page->openPointLines().size(), static_cast<int>(distinct.size()));
    EXPECT_EQ(page->singleLineCard()->openPointLines().size(), static_cast<int>(all.size()));
}

TEST_F(PlanWorkspaceTest, SingleLineCardOffersFieldsByLevelAndMetering) {
    enablePlan([](Json& p) { p["voltageLevel"] = "lv"; });
    open();
    SingleLineCard* card = page->singleLineCard();
    // At opening only the first sheet block is expanded.
    ASSERT_GT(card->sheetBlockCount(), 1) << page->sheetError().toStdString();
    EXPECT_TRUE(card->sheetBlock(0)->isOpen());
    for (int i = 1; i < card->sheetBlockCount(); ++i) EXPECT_FALSE(card->sheetBlock(i)->isOpen()) << i;
    EXPECT_TRUE(card->sheetView(0)->rendersSheet());
    EXPECT_FALSE(card->settingsBlock()->isOpen());
    auto has = [](const std::vector<std::string>& keys, const char* key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    // At low voltage none of the medium-voltage entries may show. ctData is missing here for
    // another reason: it appears once the measurement is set to ct below.
    for (const char* key : {"msProtection", "vtData", "mvRelay", "decouplingRelay", "ctData"})
        EXPECT_FALSE(has(card->shownTextKeys(), key)) << key;
    for (const char* key : {"mvFeeder", "mvProtectionMode", "decouplingMode"})
        EXPECT_FALSE(has(card->shownModeKeys(), key)) << key;
    EXPECT_FALSE(has(card->shownSymbolKeys(), "msProtection"));
    EXPECT_FALSE(page->planField("transformer")->isVisibleTo(window.get()));

    card->choice("lvMeasurement")->onChosen(QStringLiteral("ct"));
    EXPECT_TRUE(has(card->shownTextKeys(), "ctData"));
    // The first single-line edit stores every default key.
    EXPECT_TRUE(plan()["singleLine"].contains("drawingNo"));
    // Cascade adds the entries of the second meter, and medium voltage then brings the transformer
    // field and the protection mode. The card has to follow each choice without being opened
    // again.
    page->planChoice("metering")->onChosen(QStringLiteral("cascade"));
    for (const char* key : {"secondMeterId", "specialLoad", "specialProtection"})
        EXPECT_TRUE(has(card->shownTextKeys(), key)) << key;
    page->planChoice("voltageLevel")->onChosen(QStringLiteral("mv"));
    EXPECT_TRUE(page->planField("transformer")->isVisibleTo(window.get()));
    EXPECT_TRUE(has(card->shownModeKeys(), "mvProtectionMode"));

    // Typing a plan text one key at a time keeps the field and stores each key.
    card->settingsBlock()->setOpen(true);
    QLineEdit* edit = card->textField("drawingNo")->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("EP-01"));
    EXPECT_EQ(plan()["singleLine"]["drawingNo"], "EP-01");
    // The same line edit as before typing, so the refresh after each key did not replace it.
    EXPECT_EQ(card->textField("drawingNo")->lineEdit(), edit);

    grab(QStringLiteral("plan-lv"));
}

TEST_F(PlanWorkspaceTest, NewCablesAppendAndARepeatedIdIsRefusedInTheDialog) {
    enablePlan();
    open();
    int opened = 0;
    QString shownRefusal;
    // The runner is called for each dialog in place of a modal loop. It accepts a fresh cable
    // dialog; one that comes back with an error has its text noted and is rejected, as accepting
    // it again would repeat the refusal without end.
    page->setDialogRunner([&](QDialog& dialog) {
        auto* cable = dynamic_cast<CableEditorDialog*>(&dialog);
        // The cast keeps all returns of the lambda at int, as its deduced return type requires.
        if (!cable) return int(QDialog::Rejected);
        ++opened;
        if (cable->errorBox()->isVisibleTo(cable)) {
            shownRefusal = cable->errorBox()->text();
            return int(QDialog::Rejected);
        }
        cable->acceptButton()->click();
        return dialog.result();
    });
    page->addCableButton()->click();
    ASSERT_EQ(plan()["cables"].size(), 1u);
    EXPECT_EQ(plan()["cables"][0]["name"], "Neue Leitung");
    ASSERT_EQ(page->cableTitles().size(), 1);
    EXPECT_TRUE(page->cableTitles()[0].startsWith("Neue Leitung · "));

    // The fixed clock gives the second new cable the same id.
    const std::string before = canonicalJson(plan());
    page->addCableButton()->click();
    // One dialog for the first cable and two for the second: its first attempt is refused because
    // of the repeated id, and the dialog opens again with the error.
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(shownRefusal, "Leitungskennungen müssen eindeutig sein.");
    EXPECT_EQ(canonicalJson(plan()), before);

    page->removeCableButton(0)->click();
    EXPECT_TRUE(plan()["cables"].empty());
    EXPECT_TRUE(page->cableTitles().isEmpty());
}

TEST_F(PlanWorkspaceTest, ACableResultMeetingAChangedPlanIsDropped) {
    enablePlan();
    open();
    page->setDialogRunner([&](QDialog& dialog) {
        auto* cable = dynamic_cast<CableEditorDialog*>(&dialog);
        // Changes the plan while the dialog is open, as an edit from elsewhere would. The cable
        // was built on the earlier plan, so accepting it must not store anything.
        ctl().setProjectField("electricalDesign.gridOperator", "Andere");
        cable->acceptButton()->click();
        return dialog.result();
    });
    page->addCableButton()->click();
    // A missing list and an empty one both mean that no cable was stored.
    EXPECT_TRUE(!plan().contains("cables") || plan()["cables"].empty());
    EXPECT_EQ(snackText(window.get()), "Elektroplanung wurde zwischenzeitlich verändert. Leitung erneut öffnen.");
}

TEST_F(PlanWorkspaceTest, ReviewNoteChecksItsItemAndBlanksKeepTheDialogOpen) {
    enablePlan();
    open();
    ASSERT_NE(page->reviewButton(0), nullptr);
    bool blanksKeptOpen = false;
    page->setDialogRunner([&](QDialog& dialog) {
        auto* note = dynamic_cast<ReviewNoteDialog*>(&dialog);
        // Three blanks count as no text: the result stays empty and the dialog is not accepted.
        // The second text has blanks around it, which are cut off before it is stored.
        note->edit()->setPlainText(QStringLiteral("   "));
        note->saveButton()->click();
        blanksKeptOpen = note->result().isEmpty() && dialog.result() != QDialog::Accepted;
        note->edit()->setPlainText(QStringLiteral("  Prüfer A, Protokoll 7  "));
        note->saveButton()->click();
        return dialog.result();
    });
    page->reviewButton(0)->click();
    EXPECT_TRUE(blanksKeptOpen);
    const Json& reviews = plan()["reviews"];
    ASSERT_EQ(reviews.size(), 1u);
    // reviews is an object and not a list, so its only entry is reached through the iterator.
    const Json& note = reviews.begin().value();
    EXPECT_EQ(note["source"], "Prüfer A, Protokoll 7");
    // Stored as an ISO date and shown in the checklist in German order, 15.03.2026.
    EXPECT_EQ(note["date"], "2026-03-15");
    EXPECT_EQ(page->checklistSubtitles()[0], "Prüfer A, Protokoll 7 · 15.03.2026");
}

TEST_F(PlanWorkspaceTest, PlanPdfExportsOfferTheirFilesUnderTheirNames) {
    enablePlan();
    open();
    test::TempDir dir;
    test::ScriptedFileDialogs dialogs;
    // The export now gets its target path from answer instead of a native dialog, and the file
    // name it proposed can be read from suggested.
    setFileDialogs(&dialogs);
    const std::pair<const char*, const char*> kinds[] = {
        {kPlanExportSingleLinePdf, "Vantero-Einpoliger-Schaltplan.pdf"},
        {kPlanExportElectricalPdf, "Vantero-Elektroplanung.pdf"}};
    for (const auto& [kind, name] : kinds) {
        const QString target = QDir(QString::fromStdString(dir.path().string())).filePath(QString::fromLatin1(name));
        dialogs.answer = target;
        page->exportButton(kind)->click();
        // The export runs in the background, so the file is read only once the page is no longer
        // busy.
        ASSERT_TRUE(dispatcher->runUntil([this] { return !page->busy(); })) << kind;
        EXPECT_EQ(dialogs.suggested, QString::fromLatin1(name)) << kind;
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kind << " " << snackText(window.get()).toStdString();
        // Every PDF starts with these five bytes, so this tells a PDF from an empty or foreign
        // file without comparing its content.
        EXPECT_TRUE(file.read(5) == "%PDF-") << kind;
        EXPECT_TRUE(page->exportButton(kind)->isEnabled());
    }
    setFileDialogs(nullptr);
}

// The wheel over the page's drop-downs and fields and over those of the
// cable dialog, each without focus and after a click: the pages scroll and
// neither the project nor the dialog's cable changes.
TEST_F(PlanWorkspaceTest, WheelOverThePageAndTheCableDialogScrollsAndChangesNothing) {
    installInputGuard();
    enablePlan();
    open();
    // Lowers the window from 900 to 500 so that the page is taller than its viewport and has room
    // to scroll.
    window->resize(1440, 500);
    window->activateWindow();
    // The click and tab cases need keyboard focus, which only an active window gives.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* area = window->findChild<QScrollArea*>();
    const std::string before = canonicalJson(project());
    std::vector<QWidget*> controls;
    for (QComboBox* combo : page->findChildren<QComboBox*>()) controls.push_back(combo);
    for (GermanNumberField* field : page->findChildren<GermanNumberField*>()) controls.push_back(field->lineEdit());
    int shown = 0;
    for (QWidget* control : controls) {
        // Hidden and disabled controls are passed over; shown counts the rest, and the check after
        // the loop makes sure that more than four were really tried.
        if (!control->isVisibleTo(window.get()) || !control->isEnabled()) continue;
        ++shown;
        for (test::FocusBefore focus : {test::FocusBefore::None, test::FocusBefore::Click, test::FocusBefore::Tab}) {
            EXPECT_TRUE(test::wheelScrollsPageOver(*area, control, focus))
                << control->metaObject()->className() << " " << test::focusName(focus);
        }
    }
    EXPECT_GT(shown, 4);
    EXPECT_EQ(canonicalJson(project()), before);

    std::string shownCable;
    page->setDialogRunner([&](QDialog& dialog) {
        auto* cable = dynamic_cast<CableEditorDialog*>(&dialog);
        if (!cable) return int(QDialog::Rejected);
        // The runner does not start a modal loop, so the dialog has to be shown here before its
        // fields have a place to scroll.
        cable->show();
        // As low as the dialog goes, so that its fields scroll.
        cable->resize(cable->width(), cable->minimumHeight());
        QApplication::processEvents();
        QApplication::setActiveWindow(cable);
        auto* dialogArea = cable->findChild<QScrollArea*>();
        // Taken before the first turn of the wheel. It is compared once with the dialog afterwards
        // and again with the stored cable, so a change on either way would show.
        shownCable = canonicalJson(cable->dialogState().cable);
        for (const char* key : {"circuit", "material"}) {
            for (test::FocusBefore focus : {test::FocusBefore::None, test::FocusBefore::Click, test::FocusBefore::Tab}) {
                EXPECT_TRUE(test::wheelScrollsPageOver(*dialogArea, cable->dropDown(key), focus))
                    << key << " " << test::focusName(focus);
            }
        }
        EXPECT_TRUE(test::wheelScrollsPageOver(*dialogArea, cable->field("length")->lineEdit(), test::FocusBefore::Click));
        // Confirms at the scroll bar itself that the dialog has moved from its top.
        EXPECT_GT(dialogArea->verticalScrollBar()->value(), 0);
        EXPECT_EQ(canonicalJson(cable->dialogState().cable), shownCable);
        cable->acceptButton()->click();
        return dialog.result();
    });
    page->addCableButton()->click();
    ASSERT_EQ(plan()["cables"].size(), 1u);
    EXPECT_EQ(canonicalJson(plan()["cables"][0]), shownCable);
}

// The first anchor of id on the page's sheets.
const DiagramSheet* sheetWith(const std::vector<DiagramSheet>& sheets, const std::string& id) {
    // Returns a pointer into the given vector, which is valid only as long as that vector is
    // unchanged, or null if no sheet has the device.
    for (const DiagramSheet& sheet : sheets)
        if (sheet.anchor(id)) return &sheet;
    return nullptr;
}

TEST_F(PlanWorkspaceTest, TapOnTheMainMeterOpensItsTwoFieldsAndStoresThem) {
    enablePlan();
    open();
    const DiagramSheet* sheet = sheetWith(page->sheets(), "Z0");
    ASSERT_NE(sheet, nullptr) << page->sheetError().toStdString();
    // x and y are positions in the sheet's own size. On a sheet drawn at half size a device at
    // (300, 200) is tapped at (150, 100).
    const DiagramAnchor* z0 = sheet->anchor("Z0");
    QStringList labels;
    page->setDialogRunner([&](QDialog& dialog) {
        auto* fields = dynamic_cast<DeviceFieldsDialog*>(&dialog);
        if (!fields) return int(QDialog::Rejected);
        // Collects every field of the dialog, so the comparison fails for an extra field as well
        // as for a missing one.
        for (GermanNumberField* f : fields->findChildren<GermanNumberField*>()) labels << f->labelText();
        QTest::keyClicks(fields->field("meterType")->lineEdit(), QStringLiteral("eHZ"));
        fields->acceptButton()->click();
        return dialog.result();
    });
    // Shown at half size: the tap is scaled up to the sheet.
    openDiagramDeviceAt(*page, *sheet, QPointF(z0->x / 2, z0->y / 2), QSizeF(sheet->width() / 2, sheet->height() / 2),
                        page);
    EXPECT_EQ(labels, (QStringList{"Hauptmessung · Zählertyp / Zählerkennung", "Wandlerverhältnis / Messbemessung"}));
    EXPECT_EQ(plan()["singleLine"]["meterType"], "eHZ");

    // Beside every device nothing opens.
    labels.clear();
    openDiagramDeviceAt(*page, *sheet, QPointF(-500, -500), QSizeF(sheet->width(), sheet->height()), page);
    EXPECT_TRUE(labels.isEmpty());
}

TEST_F(PlanWorkspaceTest, ZoomDialogFollowsTheCounterAndNamesAMissingSheet) {
    enablePlan();
    open();
    ASSERT_FALSE(page->sheets().empty());
    DiagramZoomDialog zoom(*page, page->sheets().front(), window.get());
    ASSERT_NE(zoom.sheetView(), nullptr);
    EXPECT_FALSE(zoom.missingText()->isVisibleTo(&zoom));
    EXPECT_EQ(zoom.windowTitle(), QString::fromStdString(page->sheets().front().id() + " · " +
                                                         page->sheets().front().title()));
    // A copy of the drawing before the edit. The dialog stays open and must exchange its sheet by
    // itself when the page's counter rises.
    const std::string before = zoom.sheetView()->sheet().svg();
    page->setSingleLineField("mainProtection", "NH 63 A");  // raises the counter
    // Compared outside the expectation, so a failure prints a bool and not two whole drawings.
    const bool redrawn = zoom.sheetView()->sheet().svg() != before;
    EXPECT_TRUE(redrawn);
    EXPECT_NE(zoom.sheetView()->sheet().svg().find("NH 63 A"), std::string::npos);

    // No sheet of the page has the id XX, so the dialog finds nothing to follow and must say so
    // instead of showing the outdated drawing as current.
    const DiagramSheet gone("XX", "Entfallen", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 100, 50, {});
    DiagramZoomDialog missing(*page, gone, window.get());
    EXPECT_TRUE(missing.missingText()->isVisibleTo(&missing));
    EXPECT_EQ(missing.missingText()->text(), "Dieses Blatt entfällt im aktuellen Planstand.");
}

}  // namespace
}  // namespace vantero
