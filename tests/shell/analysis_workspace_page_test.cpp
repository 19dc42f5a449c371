// The analysis page offscreen on a started workspace: the diode study from
// typed irradiances to the result and its export, edits during a run, the
// data sheet suggestions, the uncertainty editor and the site visit sheet.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>

#include "exports/handoff_section.hpp"
#include "exports/ui/site_visit_sheet.hpp"
#include "results/analysis_workspace.hpp"
#include "results/ui/analysis_workspace_page.hpp"
#include "results/ui/datasheet_panel.hpp"
#include "results/ui/diode_study_panel.hpp"
#include "results/ui/project_dossier_editor.hpp"
#include "shell/field_list.hpp"
#include "results/ui/yield_uncertainty_editor.hpp"
#include "shell/controller_model.hpp"
#include "shell/form_cards.hpp"
#include "workspace/workspace_controller.hpp"
#include "fake_workspace.hpp"
#include "scripted_file_dialogs.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Drives the page's panels through their widgets and checks what ends up in the project held by
// the model. Every change to the model calls a listener that refreshes the page, so a test may
// write to the model and then look at the widgets, or work the other way round. Calculations
// finish only when the fixture's dispatcher runs, which lets a test act between the start and the
// end of a run. studyRecord() is the default study completed with the texts and module values a
// run requires.
Json studyRecord() {
    Json record = defaultDiodeStudy();
    record["source"] = "Hersteller-Fit, 3 Bypassdioden";
    record["object"] = "Dach Süd / String 1";
    record["module"] = Json::parse(R"({"il": 9.5, "io": 1e-10, "rs": 0.3, "rsh": 300.0, "a": 1.6,
                                       "alpha": 0.004, "bypass": 0.5})");
    return record;
}

// Owns the model and the page for one test. The page holds a reference to the model, so it must be
// created after it and destroyed before it.
class AnalysisPage : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        // Widgets need an application object, so this comes before anything that builds one.
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        start();
        // The controller moves into the model here; from now on tests reach it through the model,
        // not through the fixture's own pointer.
        model = std::make_unique<ControllerModel>(std::move(controller));
        page = std::make_unique<AnalysisWorkspacePage>(*model,
                                                       [this](int section) { opened.push_back(section); });
        listener = model->addListener([this] {
            if (page) page->refresh();
        });
    }
    void TearDown() override {
        // A test may have installed a dialog object that lived on its stack, so the global pointer
        // is cleared before anything else runs.
        setFileDialogs(nullptr);
        // The listener goes first so that no late change reaches the page while it is being
        // destroyed.
        model->removeListener(listener);
        page.reset();
        WorkspaceController& c = model->controller();
        // A save still under way refers to the controller. It is run to its end before
        // model.reset() destroys that controller.
        if (c.saveRunning()) dispatcher->runUntil([&] { return !c.saveRunning(); });
        model.reset();
        WorkspaceFixture::TearDown();
    }
    const Json& diode() { return jsonAt(readAnalysisWorkspace(model->project()), "diode"); }
    // Clicks and then waits until the panel is idle again. The ASSERT leaves only this helper, so
    // a timeout is recorded as a failure but the calling test goes on.
    void runStudy() {
        page->diodePanel()->runButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([this] { return !page->diodePanel()->busy(); }));
    }

    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<AnalysisWorkspacePage> page;
    std::vector<int> opened;
    WorkspaceModel::ListenerId listener = 0;
};

TEST_F(AnalysisPage, DiodeStudyFromTypedIrradiancesToResultAndExport) {
    DiodeStudyPanel& panel = *page->diodePanel();
    EXPECT_TRUE(diode().is_null());  // nothing written before an edit
    // The panel shows default values although the project has none stored; showing them must not
    // write them.
    EXPECT_EQ(canonicalJson(panel.shownRecord()), canonicalJson(defaultDiodeStudy()));
    EXPECT_FALSE(page->routeTile()->isVisibleTo(page.get()));

    // Writes the complete record straight into the model. The listener then refreshes the panel,
    // which makes the following text edits work on these module values.
    model->setProjectField("analysisWorkspace", analysisWorkspaceWithRecord(model->project(), "diode", studyRecord()));
    // Spaces are trimmed and the blank piece between two semicolons is skipped, so four pieces
    // give three numbers. Setting the text is enough to store them.
    panel.irradianceInput()->setPlainText(QStringLiteral(" 800 ; 1000; ;600 "));
    EXPECT_EQ(writeJson(diode()["irradiances"]), "[800.0,1000.0,600.0]");
    EXPECT_TRUE(panel.runButton()->isEnabled());

    panel.irradianceInput()->setPlainText(QStringLiteral("800; abc"));
    EXPECT_FALSE(panel.runButton()->isEnabled());
    // The button is already disabled, so the test hands the text over directly to reach the
    // message for "abc".
    panel.submitIrradianceText(QStringLiteral("800; abc"));
    EXPECT_EQ(page->message(), QStringLiteral("Einstrahlungszahl ungültig."));
    QStringList many;
    // Each number is valid, but 1201 of them are too many, so the button must react to the count
    // as well as to the syntax.
    for (int i = 0; i < 1201; ++i) many << QStringLiteral("1000");
    panel.irradianceInput()->setPlainText(many.join(QLatin1Char(';')));
    EXPECT_FALSE(panel.runButton()->isEnabled());
    // Five equal cells and one at 200 give the string the uneven irradiance that the mismatch text
    // further down is about.
    panel.irradianceInput()->setPlainText(QStringLiteral("1000;1000;1000;1000;1000;200"));
    EXPECT_TRUE(panel.runButton()->isEnabled());

    panel.runButton()->click();
    // The click only starts the run. Until the dispatcher is driven the panel stays busy, so the
    // disabled button and its running text can be checked without a race.
    EXPECT_TRUE(panel.busy());
    EXPECT_FALSE(panel.runButton()->isEnabled());
    EXPECT_EQ(panel.runButton()->text(), QStringLiteral("Stringkennlinie wird berechnet …"));
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.busy(); }));
    EXPECT_EQ(page->message(), QString());
    ASSERT_TRUE(panel.resultBox()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.resultBox()->text().contains(QStringLiteral("leitende Bypasszweige\nElektrischer Mismatch")));

    // A changed input hides the result; the old value shows it again.
    Json changed = studyRecord();
    // The irradiances are copied from the project because studyRecord() has the default ones.
    // Otherwise two inputs would differ, and restoring the temperature alone would not bring the
    // result back.
    changed["irradiances"] = diode()["irradiances"];
    changed["temperature"] = 40.0;
    model->setProjectField("analysisWorkspace", analysisWorkspaceWithRecord(model->project(), "diode", changed));
    EXPECT_FALSE(panel.resultBox()->isVisibleTo(&panel));
    changed["temperature"] = 25.0;
    model->setProjectField("analysisWorkspace", analysisWorkspaceWithRecord(model->project(), "diode", changed));
    // No new run took place. The result is kept together with its inputs and shown whenever the
    // current inputs equal them again.
    EXPECT_TRUE(panel.resultBox()->isVisibleTo(&panel));

    test::ScriptedFileDialogs dialogs;
    // The scripted dialog returns this path at once and records the suggested file name, so no
    // real dialog opens.
    dialogs.answer = QDir(QString::fromStdString(dir.path().string())).filePath(QStringLiteral("kennlinie.json"));
    setFileDialogs(&dialogs);
    panel.exportButton()->click();
    EXPECT_EQ(dialogs.suggested, QStringLiteral("Vantero-Stringkennlinie.json"));
    QFile file(*dialogs.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json exported = parseJson(file.readAll().toStdString());
    // The export holds the inputs next to the result, so the curve can be traced back to the
    // values it was calculated from.
    EXPECT_EQ(exported["inputs"]["object"], "Dach Süd / String 1");
    EXPECT_EQ(exported["result"]["curve"].size(), 121u);
}

TEST_F(AnalysisPage, StudyFailuresAndEditsDuringARun) {
    DiodeStudyPanel& panel = *page->diodePanel();
    // The default study has no source, module structure or string named, so the run ends with a
    // message instead of a result.
    runStudy();
    EXPECT_EQ(page->message(), QStringLiteral("Parameterquelle, Modulzell-/Bypassaufbau und untersuchten String angeben."));

    Json record = studyRecord();
    record["irradiances"] = Json::array({1000.0, 1000.0, 1000.0});
    model->setProjectField("analysisWorkspace", analysisWorkspaceWithRecord(model->project(), "diode", record));
    panel.runButton()->click();
    EXPECT_EQ(page->message(), QString());  // the start clears the message
    // Only the name of the examined string changes, not a number, and the finished run is still
    // discarded. The comparison covers the descriptive texts too, because the result would
    // otherwise appear under the wrong string.
    record["object"] = "String 2";
    model->setProjectField("analysisWorkspace", analysisWorkspaceWithRecord(model->project(), "diode", record));
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel.busy(); }));
    EXPECT_EQ(page->message(), QStringLiteral("Diodenparameter geändert. Erneut berechnen."));
    EXPECT_FALSE(panel.resultBox()->isVisibleTo(&panel));
}

TEST_F(AnalysisPage, DatasheetSuggestionsAreStoredAndConfirmed) {
    DatasheetPanel& panel = *page->datasheetPanel();
    panel.textInput()->setPlainText(QStringLiteral("Pmax: 405 W\nTemperaturkoeffizient Pmax −0,35 %/K"));
    // The text is filled in but the document reference is not. The refusal must also leave no
    // draft behind in the project.
    panel.suggestButton()->click();
    EXPECT_EQ(page->message(),
              QStringLiteral("Quelltext bis 200.000 Zeichen und Dokumentreferenz erforderlich."));
    EXPECT_TRUE(jsonAt(readAnalysisWorkspace(model->project()), "sourceDraft").is_null());

    panel.referenceInput()->setText(QStringLiteral("Datenblatt X 405, S. 2"));
    panel.suggestButton()->click();
    EXPECT_EQ(page->message(), QString());
    ASSERT_EQ(panel.rowBoxes().size(), 2u);
    EXPECT_EQ(panel.rowBoxes()[0]->text(), QStringLiteral("Modulleistung Wp: 405"));
    // Only the second suggestion, the temperature coefficient, is confirmed; this is the value
    // that is applied below.
    panel.rowBoxes()[1]->click();
    const Json& rows = readAnalysisWorkspace(model->project())["sourceDraft"]["rows"];
    EXPECT_EQ(rows[1]["confirmed"], true);
    panel.applyButton()->click();
    const Json& response = model->project()["system"]["pvResponse"];
    // The sheet states −0,35 %/K, and the project stores the fraction per kelvin: -0.35 / 100 =
    // -0.0035.
    EXPECT_DOUBLE_EQ(response["gammaP"].get<double>(), -0.0035);
    // Confirming a suggestion says that it was read correctly from the sheet. The parameter set it
    // goes into still needs its own confirmation.
    EXPECT_EQ(response["confirmed"], false);
}

TEST_F(AnalysisPage, UncertaintyEditsAreCheckedAndWithdrawTheConfirmation) {
    YieldUncertaintyEditor& editor = *page->uncertaintyEditor();
    EXPECT_TRUE(jsonAt(model->project(), "yieldUncertainty").is_null());
    editor.confirmBox()->click();  // a switched-off default budget may be confirmed
    EXPECT_EQ(model->project()["yieldUncertainty"]["confirmed"], true);
    // One click changes two stored values: enabled becomes true and the confirmation just given is
    // lost.
    editor.enabledSwitch()->click();
    EXPECT_EQ(model->project()["yieldUncertainty"]["enabled"], true);
    EXPECT_EQ(model->project()["yieldUncertainty"]["confirmed"], false);
    EXPECT_FALSE(editor.confirmBox()->isChecked());
    editor.confirmBox()->click();  // switched on with no basis: refused
    EXPECT_EQ(model->project()["yieldUncertainty"]["confirmed"], false);
    // The click ticked the box by itself, so after the refusal the editor has to set it back to
    // the stored state.
    EXPECT_FALSE(editor.confirmBox()->isChecked());
}

TEST_F(AnalysisPage, SiteVisitSheetSavesTrimmedTextsAndKeepsTheAttachments) {
    SiteVisitSheet sheet(defaultHandoffSection()["site"]);
    sheet.lineInput("contact")->setText(QStringLiteral("  Frau Berg  "));
    // One character more than the allowed 1500, which makes the save fail while the other fields
    // are valid.
    sheet.textInput("openNotes")->setPlainText(QString(1501, QLatin1Char('x')));
    sheet.checkBox("photosComplete")->click();
    sheet.saveButton()->click();
    EXPECT_FALSE(sheet.result().has_value());
    EXPECT_EQ(sheet.errorBox()->text(),
              QStringLiteral("Baustellenangabe Weitere offene Punkte: Text mit höchstens 1.500 Zeichen erforderlich."));
    // After a refused save the typed text stays as it was, spaces included. Trimming happens only
    // in the returned result.
    EXPECT_EQ(sheet.lineInput("contact")->text(), QStringLiteral("  Frau Berg  "));
    sheet.textInput("openNotes")->setPlainText(QStringLiteral("Gerüst ab Mai"));
    sheet.saveButton()->click();
    ASSERT_TRUE(sheet.result().has_value()) << sheet.errorBox()->text().toStdString();
    EXPECT_EQ((*sheet.result())["contact"], "Frau Berg");
    EXPECT_EQ((*sheet.result())["photosComplete"], true);

    ProjectDossierEditor& dossier = *page->dossierEditor();
    const Json saved = *sheet.result();
    // The runner stands in for opening the sheet and returns the record saved above, so the
    // dossier's own part, storing it in the project, is tested without a modal window.
    dossier.setSiteSheetRunner([&](QWidget*, const Json&) { return std::optional<Json>(saved); });
    dossier.siteButton()->click();
    EXPECT_EQ(model->project()["handoff"]["site"]["contact"], "Frau Berg");
    // The sheet returns only the site part. The dossier must merge it into the handoff section
    // instead of replacing the whole section.
    EXPECT_TRUE(model->project()["handoff"]["attachments"].is_array());
}

// The comment's status is a German choice; the stored values stay "open"
// and "resolved".
TEST_F(AnalysisPage, CommentStatusIsAGermanChoiceOverTheStoredValues) {
    RepeatableEntryList* comments = page->dossierEditor()->list("comments");
    ASSERT_NE(comments, nullptr);
    std::optional<FieldSpec> status;
    Json preset;
    // Takes the place of the entry dialog: it notes the status field and the preset entry it was
    // given, then returns a completed copy as if the user had accepted it. The captured locals are
    // filled during the click on the add button below.
    comments->setDialogRunner([&](const std::vector<FieldSpec>& fields, const Json& entry, const QString&,
                                  const FieldsCheck&) {
        for (const FieldSpec& f : fields)
            if (f.key == "status") status = f;
        preset = entry;
        Json done = entry;
        done["object"] = "Modul 4";
        done["text"] = "Kabel nachziehen";
        done["status"] = "resolved";
        return std::optional<Json>(done);
    });
    comments->addButton()->click();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->label, "Status");
    ASSERT_TRUE(status->options.has_value());
    // Each option pairs the stored value with the label shown, in that order.
    EXPECT_EQ(*status->options, (FieldOptions{{"open", "Offen"}, {"resolved", "Erledigt"}}));
    EXPECT_EQ(preset["status"], "open");
    ASSERT_EQ(comments->rowCount(), 1);
    EXPECT_EQ(comments->entries()[0]["status"], "resolved");
    // Title and subtitle are joined so that one check finds the raw stored word in either of them.
    const QString shown = comments->rowTitle(0) + QStringLiteral(" | ") + comments->rowSubtitle(0);
    EXPECT_FALSE(shown.contains(QStringLiteral("resolved"))) << shown.toStdString();
}

}  // namespace
}  // namespace vantero
