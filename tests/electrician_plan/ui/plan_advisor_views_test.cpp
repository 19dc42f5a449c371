// The three advisor views of the electrician plan offscreen over a host that
// holds one project: the cabinet assessment card, the metering concept
// advisor and the planned strings section with its dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/planned_generation.hpp"
#include "electrician_plan/ui/cabinet_assessment_editor.hpp"
#include "electrician_plan/ui/metering_concept_advisor.hpp"
#include "electrician_plan/ui/planned_generation_dialog.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

// Returns the one QApplication of the test process, which must exist before a widget is built. The
// lambda behind the static pointer runs on the first call only: it takes over an instance that is
// already there and creates one otherwise, because Qt allows a single application object per
// process. argc and argv are static since QApplication needs them to stay valid for its whole
// life.
QApplication& application() {
    static int argc = 1;
    static char name[] = "vantero-plan-ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
        return existing ? existing : vantero::test::newTestApplication(argc, argv);
    }();
    return *app;
}

// A host over one project; every write is one edit revision.
class ProjectHost final : public FormHost {
public:
    Json document = Json::object();
    std::vector<std::string> writes;
    std::vector<std::string> errors;

    // Hands out the live document, so a view that reads it again after a write sees the new value;
    // the writable reference from editableProject() is the same object.
    const Json& project() override { return document; }
    std::string projectId() const override { return "p1"; }
    const Json& referenceData() const override { return empty_; }
    const Json& catalog() const override { return empty_; }
    const std::vector<FormFieldDefinition>& fieldDefinitions() const override { return definitions_; }
    Json currentCompanyProfile() const override { return Json::object(); }
    // Counts the recorded writes: after two calls of setProjectField it is 2. Changes made through
    // editableProject(), replaceCurrentProject() or directly on document are not recorded and
    // leave the revision as it was.
    std::int64_t editRevision() const override { return static_cast<std::int64_t>(writes.size()); }
    // Notes the path, then sets the value at that dotted path, such as "consumption.annualKwh".
    // Tests can therefore check both where a view stored something and what is stored, and an
    // empty writes list proves that no field was set this way.
    void setProjectField(const std::string& path, const Json& value) override {
        writes.push_back(path);
        setValueAtPath(document, path, value);
    }
    Json& editableProject() override { return document; }
    void markProjectChanged(bool) override {}
    void replaceCurrentProject(const Json& project, const std::string&) override { document = project; }
    // Collects the sentence instead of opening a message box, which would wait for a user in an
    // offscreen run.
    void showError(QWidget*, const QString& sentence) override { errors.push_back(sentence.toStdString()); }
    // The callback is dropped and never called. A view over this host hears nothing of a change
    // made by the test, which is why the tests call refresh() themselves after setProjectField.
    std::uint64_t addListener(std::function<void()>) override { return 1; }
    void removeListener(std::uint64_t) override {}

private:
    Json empty_ = Json::object();
    std::vector<FormFieldDefinition> definitions_;
};

// The starting point of the tests here: the default plan switched on, 4000 kWh a year, surplus
// instead of full feed-in, and no battery. The advisor's summary line is expected to name the last
// two, so a change of these values changes expected texts.
Json planProject() {
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    return Json::object({{"electricalDesign", plan},
                         {"consumption", Json::object({{"annualKwh", 4000}})},
                         {"economics", Json::object({{"fullFeedIn", false}})},
                         {"battery", Json::object({{"enabled", false}})}});
}

// Picks an entry as a user would. Qt emits activated only for a user's choice, not for
// setCurrentIndex, so the signal is emitted by hand with the index of the matching entry; this
// relies on entries() and the combo box having the same order. A value that is not among the
// entries emits nothing, and the test then fails at its next expectation.
void choose(LabelledCombo* combo, const QString& value) {
    for (std::size_t i = 0; i < combo->entries().size(); ++i) {
        if (combo->entries()[i].first == value) emit combo->comboBox()->activated(static_cast<int>(i));
    }
}

// The whole text in one user edit.
void typeInto(GermanNumberField* field, const QString& text) {
    // setText emits textChanged but not textEdited, which Qt keeps for typing. Both lines are
    // needed: the first so that the field holds the text, the second so that it counts as a user's
    // edit.
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
}

// Base of the tests for all three views. GoogleTest builds a new fixture for each test, so
// document, writes and errors start fresh every time. The tests create their views over host as
// local objects, which end before the fixture does.
class PlanViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        host.document = planProject();
    }
    // Looks the record up on each call, so it shows what the latest edit stored.
    const Json& assessment() { return host.document["electricalDesign"]["cabinetAssessment"]; }
    ProjectHost host;
};

// ---- cabinet assessment ------------------------------------------------

TEST_F(PlanViewsTest, CabinetReplaceShowsReasonsAndReplacementReason) {
    CabinetAssessmentEditor editor(host);
    EXPECT_EQ(editor.title(), "Vorhandener Zählerschrank · Bewertung");
    // The editor is never shown, so isVisible() would be false for every child. isVisibleTo asks
    // whether the box would appear if the editor did, and isHidden asks only about the field's own
    // state.
    EXPECT_FALSE(editor.reasonBox("load")->isVisibleTo(&editor));
    EXPECT_TRUE(editor.textField("replacementReason")->isHidden());
    choose(editor.statusChoice(), "replace");
    EXPECT_EQ(assessment()["status"], "replace");
    EXPECT_TRUE(editor.reasonBox("load")->isVisibleTo(&editor));
    EXPECT_FALSE(editor.textField("replacementReason")->isHidden());
    // The boxes are clicked in the order space, load, and the stored list is expected in that
    // order. The second click on space takes only that reason out and leaves load.
    editor.reasonBox("space")->click();
    editor.reasonBox("load")->click();
    EXPECT_EQ(assessment()["reasons"], Json::array({"space", "load"}));
    editor.reasonBox("space")->click();
    EXPECT_EQ(assessment()["reasons"], Json::array({"load"}));
    typeInto(editor.textField("replacementReason"), "Kein Platz für APZ");
    EXPECT_EQ(assessment()["replacementReason"], "Kein Platz für APZ");
    // Back to adequate: hidden, but the stored values stay.
    choose(editor.statusChoice(), "adequate");
    EXPECT_FALSE(editor.reasonBox("load")->isVisibleTo(&editor));
    EXPECT_TRUE(editor.textField("replacementReason")->isHidden());
    EXPECT_EQ(assessment()["reasons"], Json::array({"load"}));
    EXPECT_EQ(assessment()["replacementReason"], "Kein Platz für APZ");
}

TEST_F(PlanViewsTest, CabinetDocumentButtonListsMissingItemsAndStoresNothing) {
    CabinetAssessmentEditor editor(host);
    // Nothing is filled in, so all five missing items are expected together in one error, one per
    // line, and not one error per click. The status text must stay at the preliminary one.
    editor.documentButton()->click();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0],
              "Bewertung auswählen.\nKonkreten Befund eintragen.\nPrüfprotokoll / TAB-Nachweis angeben.\n"
              "Prüfende Fachkraft angeben.\nPrüfdatum als TT.MM.JJJJ angeben.");
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(editor.statusBox()->text(), "Vorläufige Einschätzung · fachliche Prüfung offen");
}

TEST_F(PlanViewsTest, CabinetDocumentedThenStaleAfterConsumptionChange) {
    CabinetAssessmentEditor editor(host);
    choose(editor.statusChoice(), "adequate");
    typeInto(editor.textField("findings"), "Zählerplatz frei");
    typeInto(editor.textField("source"), "Protokoll 7");
    typeInto(editor.textField("reviewer"), "M. Elektro");
    // The leap day checks the date reading as well as the format: 29.02.2024 exists and is stored
    // in ISO order as 2024-02-29.
    typeInto(editor.textField("date"), "29.02.2024");
    editor.textField("date")->finishEdit();  // a date is read when its edit ends
    EXPECT_EQ(assessment()["date"], "2024-02-29");
    editor.documentButton()->click();
    EXPECT_TRUE(host.errors.empty());
    // The stamp is computed here from a document that already holds it, so the two can only match
    // if the computation does not depend on the stored stamp itself.
    EXPECT_EQ(assessment()["stamp"], computeCabinetAssessmentStamp(host.document));
    EXPECT_EQ(editor.statusBox()->text(), "Bewertung für diesen Planungsstand dokumentiert");
    // Raises the consumption from 4000 to 5200 kWh. The assessment record itself is untouched, and
    // still its stamp no longer fits the project; refresh() is needed because the host notifies
    // nobody.
    host.setProjectField("consumption.annualKwh", 5200);
    editor.refresh();
    EXPECT_EQ(editor.statusBox()->text(), "Planung geändert · Bewertung erneut prüfen");
}

TEST_F(PlanViewsTest, CabinetOverLongTextStaysAtTheField) {
    CabinetAssessmentEditor editor(host);
    typeInto(editor.textField("findings"), "Alt");
    // Taken after the first valid text, so that the comparison below shows that the refused text
    // caused no further write.
    const std::size_t writes = host.writes.size();
    // 2001 characters are one more than the 2,000 allowed. The refused text stays in the field
    // with its error so that it can be shortened, while the project keeps "Alt". The next valid
    // text replaces the stored one and clears the error.
    typeInto(editor.textField("findings"), QString(2001, QLatin1Char('x')));
    EXPECT_EQ(host.writes.size(), writes);
    EXPECT_EQ(assessment()["findings"], "Alt");
    EXPECT_EQ(editor.textField("findings")->shownError(),
              "Konkreter Befund am vorhandenen Schrank: Text mit höchstens 2.000 Zeichen erforderlich.");
    EXPECT_EQ(editor.textField("findings")->text().size(), 2001);
    typeInto(editor.textField("findings"), "Neu");
    EXPECT_EQ(assessment()["findings"], "Neu");
    EXPECT_TRUE(editor.textField("findings")->shownError().isEmpty());
}

// ---- metering concept advisor -------------------------------------------

TEST_F(PlanViewsTest, AdvisorForANewProject) {
    std::vector<std::string> applied;
    std::vector<std::pair<std::string, std::string>> answers;
    // The advisor gets no host. It reads the project passed to refresh() and reports through two
    // callbacks, the first for an answered question, the second for a concept to take over. Here
    // they only collect, so the document stays unchanged.
    MeteringConceptAdvisor advisor([&](const std::string& k, const std::string& v) { answers.emplace_back(k, v); },
                                   [&](const std::string& kind) { applied.push_back(kind); });
    advisor.refresh(host.document);
    EXPECT_EQ(advisor.summary()->text(), "Aus Ihrem Projekt: Eigenverbrauch / Überschuss · keine GGV · ohne Speicher");
    EXPECT_FALSE(advisor.question("separateConsumer")->isHidden());
    EXPECT_TRUE(advisor.question("gridCharging")->isHidden());
    EXPECT_TRUE(advisor.question("storageExport")->isHidden());
    ASSERT_EQ(advisor.suggestionCount(), 2);
    EXPECT_TRUE(advisor.applyButton(1)->isEnabled());
    // The second suggestion is clicked, not the first, which shows that each button reports the
    // kind of its own card.
    advisor.applyButton(1)->click();
    EXPECT_EQ(applied, std::vector<std::string>{"cascade"});
    choose(advisor.question("otherGenerators"), "no");
    // The count matters as much as the content: one choice must be reported once.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(std::string("otherGenerators"), std::string("no")));
    // The block is folded, yet its lines are already filled and can be read.
    EXPECT_FALSE(advisor.reasons()->isOpen());
    // Three notes, then the three next steps.
    ASSERT_EQ(advisor.reasonLines().size(), 6);
    EXPECT_TRUE(advisor.reasonLines()[0].startsWith("• Noch klären: Soll ein Verbraucher"));
}

// A park is not asked about a heat pump or wallbox with a meter of its own;
// an answer given for one stays shown, so that it can be taken back.
TEST_F(PlanViewsTest, AdvisorAsksAParkAboutNoConsumerMeter) {
    MeteringConceptAdvisor advisor([](const std::string&, const std::string&) {}, [](const std::string&) {});
    // The park comes with full feed-in. Only the question about a consumer's own meter goes; the
    // one about other generators stays.
    host.document["economics"]["fullFeedIn"] = true;
    host.document["groundPark"] = Json::object({{"enabled", true}});
    advisor.refresh(host.document);
    EXPECT_TRUE(advisor.question("separateConsumer")->isHidden());
    EXPECT_FALSE(advisor.question("otherGenerators")->isHidden());
    host.document["electricalDesign"]["meteringAdvisor"] = Json::object({{"separateConsumer", "with_pv"}});
    advisor.refresh(host.document);
    EXPECT_FALSE(advisor.question("separateConsumer")->isHidden());
}

TEST_F(PlanViewsTest, AdvisorDisablesTakeOverForAContradiction) {
    MeteringConceptAdvisor advisor([](const std::string&, const std::string&) {}, [](const std::string&) {});
    // Full feed-in, a battery, other generators and a consumer measured with the PV are set
    // together. One suggestion remains, and its button is disabled. The question about grid
    // charging, hidden for the project without a battery, appears as well.
    host.document["economics"]["fullFeedIn"] = true;
    host.document["battery"]["enabled"] = true;
    host.document["electricalDesign"]["meteringAdvisor"] =
        Json::object({{"otherGenerators", "yes"}, {"separateConsumer", "with_pv"}});
    advisor.refresh(host.document);
    ASSERT_EQ(advisor.suggestionCount(), 1);
    EXPECT_FALSE(advisor.applyButton(0)->isEnabled());
    EXPECT_FALSE(advisor.question("gridCharging")->isHidden());
    EXPECT_EQ(advisor.question("separateConsumer")->currentValue(), "with_pv");
    // The card is reached through its button and all its labels are searched, so the test does not
    // depend on where in the card the title stands.
    auto* card = advisor.applyButton(0)->parentWidget();
    bool titled = false;
    for (QLabel* label : card->findChildren<QLabel*>()) titled |= label->text() == "Individuelles Konzept für mehrere Erzeugungen";
    EXPECT_TRUE(titled);
}

TEST_F(PlanViewsTest, AdvisorShowsARefusedTakeOverInTheSnackBar) {
    // The take-over callback throws, as a refused write would. The click has to turn the exception
    // into a message, because Qt does not support exceptions that leave a slot.
    MeteringConceptAdvisor advisor([](const std::string&, const std::string&) {},
                                   [](const std::string&) { throw FormatError("Messkonzept ungültig."); });
    advisor.refresh(host.document);
    advisor.applyButton(0)->click();
    QFrame* snack = currentSnackBar(&advisor);
    ASSERT_NE(snack, nullptr);
    bool said = false;
    for (QLabel* label : snack->findChildren<QLabel*>()) said |= label->text() == "Messkonzept ungültig.";
    EXPECT_TRUE(said);
}

// ---- planned generation -------------------------------------------------

Json surfaceWith(const std::string& name, int modules) {
    Json list = Json::array();
    // Lays the modules out in one row as [k, 0]; three modules give [0,0], [1,0], [2,0].
    for (int k = 0; k < modules; ++k) list.push_back(Json::array({k, 0}));
    return Json::object({{"name", name}, {"modules", std::move(list)}});
}

// Adds what the planned strings need: a module type, a module count and one roof surface with 30
// modules. The expected number of modules left over is counted from these 30.
class PlannedViewsTest : public PlanViewsTest {
protected:
    void SetUp() override {
        // Must come first, since the base replaces the whole document and would drop the keys set
        // below.
        PlanViewsTest::SetUp();
        host.document["planner"] = Json::object({{"moduleId", "mod-a"}});
        host.document["system"] = Json::object({{"moduleCount", 30}});
        host.document["roof"] = Json::object({{"surfaces", Json::array({surfaceWith("Süd", 30)})}});
    }
    // Answers every entry dialog of the string list with the values after edit.
    void answerEntries(PlannedGenerationDialog& dialog, std::function<void(Json&)> edit) {
        // Takes the place of the modal entry dialog: it starts from the proposed values, applies
        // edit and runs the check that accepting would run. A refusal is kept in entryRefusal and
        // answered like a cancelled dialog, with nullopt, so no row is added. edit is captured by
        // value because the runner is called after this function has returned.
        dialog.stringList()->setDialogRunner([this, edit](const std::vector<FieldSpec>&, const Json& initial,
                                                          const QString&, const FieldsCheck& check) -> std::optional<Json> {
            Json values = initial;
            edit(values);
            try {
                if (check) check(values);
            } catch (const std::exception& error) {
                entryRefusal = error.what();
                return std::nullopt;
            }
            return values;
        });
    }
    // Holds the latest refusal. A later accepted entry does not clear it.
    std::string entryRefusal;
};

TEST_F(PlannedViewsTest, SectionWithoutPlanAndCancelStoresNothing) {
    PlannedStringsEditor editor(host);
    EXPECT_EQ(editor.title()->text(), "Geplante Geräte- und Stringzuordnung · optional");
    EXPECT_TRUE(editor.sentences().isEmpty());
    bool shown = false;
    editor.setDialogRunner([&](PlannedGenerationDialog& dialog) {
        // Proves that the dialog was opened; without it the empty writes list would also pass if
        // the button did nothing.
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), "Geplante Verschaltung im Schaltplan");
        EXPECT_FALSE(dialog.enabledSwitch()->isChecked());
        // Changes the working copy first, so that cancelling has something to throw away.
        dialog.enabledSwitch()->click();
        dialog.cancelButton()->click();
    });
    editor.editButton()->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(PlannedViewsTest, ConfirmedPlanIsStampedAndStaleAfterANewModuleType) {
    // Another key of the single-line record, there to show that storing the planned strings keeps
    // its neighbours.
    host.document["electricalDesign"]["singleLine"] = Json::object({{"drawingNo", "E-7"}});
    PlannedStringsEditor editor(host);
    editor.setDialogRunner([&](PlannedGenerationDialog& dialog) {
        dialog.enabledSwitch()->click();
        // The field list reports the whole working copy.
        auto* name = dialog.fieldList()->control("inverterName")->findChild<QLineEdit*>();
        // In a lambda an ASSERT leaves only the lambda. After a failure here the test itself goes
        // on behind the click.
        ASSERT_NE(name, nullptr);
        name->setText("WR 10 kW");
        emit name->textEdited("WR 10 kW");
        answerEntries(dialog, [](Json& v) {
            // The entry dialog hands over the roof as the text "0", while the working copy checked
            // below holds the number 0. S1 takes modules 1-12 and the next string 13-24, so 24 of
            // the 30 are assigned and the sentence must name the 6 that remain.
            v["roofIndex"] = "0";
            v["modules"] = v["id"] == "S1" ? "1-12" : "13-24";
        });
        dialog.stringList()->addButton()->click();
        dialog.stringList()->addButton()->click();
        ASSERT_EQ(dialog.stringList()->rowCount(), 2);
        EXPECT_EQ(dialog.working()["strings"][1]["roofIndex"], 0);
        EXPECT_EQ(dialog.working()["inverterName"], "WR 10 kW");
        EXPECT_TRUE(dialog.working()["enabled"].get<bool>());
        dialog.acceptButton()->click();
        EXPECT_TRUE(dialog.result().has_value());
    });
    editor.editButton()->click();
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    // One write for the whole confirmation, made at singleLine and not at the plannedGeneration
    // below it.
    EXPECT_EQ(host.writes, std::vector<std::string>{"electricalDesign.singleLine"});
    const Json& stored = host.document["electricalDesign"]["singleLine"];
    EXPECT_EQ(stored["drawingNo"], "E-7");
    EXPECT_EQ(stored["plannedGeneration"]["roofStamp"], computeRoofLayoutStamp(host.document));
    EXPECT_EQ(editor.title()->text(), "WR 10 kW · 2 geplante Strings");
    EXPECT_EQ(editor.sentences(),
              QStringList({"Gerät und Strings sind als geplante Verschaltung übernommen. Elektrische Auslegung, "
                           "Heißspannung, Stromgrenzen und Herstellerfreigaben bleiben separat zu prüfen.",
                           "6 Module sind noch keinem geplanten String zugeordnet."}));
    // The roof keeps its 30 modules and only their type changes. That alone makes the stamp stale,
    // and the warning then replaces both earlier sentences.
    host.setProjectField("planner.moduleId", "mod-b");
    editor.refresh();
    EXPECT_EQ(editor.sentences(), QStringList({"Geplante Verschaltung im Schaltplan passt nicht mehr zur Belegung. Zuordnung "
                                               "prüfen und erneut übernehmen."}));
}

// Confirming with the switch off: no roof check, stored into the plan; a
// plan whose other settings its rules refuse is not written at all.
TEST_F(PlannedViewsTest, StoredOnlyIntoAPlanTheRulesAccept) {
    const auto confirmSwitchedOff = [](PlannedGenerationDialog& dialog) {
        auto* name = dialog.fieldList()->control("inverterName")->findChild<QLineEdit*>();
        name->setText("WR 8");
        emit name->textEdited("WR 8");
        dialog.acceptButton()->click();
    };
    // Without a plan there is no single-line record to write into, so the first confirmation must
    // store a whole electricalDesign. The empty roofStamp shows that a switched-off plan is not
    // tied to a roof layout.
    host.document.erase("electricalDesign");
    PlannedStringsEditor editor(host);
    editor.setDialogRunner(confirmSwitchedOff);
    editor.editButton()->click();
    ASSERT_EQ(host.writes, std::vector<std::string>{"electricalDesign"});
    EXPECT_EQ(host.document["electricalDesign"]["singleLine"]["plannedGeneration"]["inverterName"], "WR 8");
    EXPECT_EQ(host.document["electricalDesign"]["singleLine"]["plannedGeneration"]["roofStamp"], "");
    EXPECT_TRUE(editor.sentences().isEmpty());

    // Set directly in the document, so it does not count as a write. The count therefore has to
    // stay at 1 from the first confirmation while the second one ends in an error.
    host.document["electricalDesign"]["singleLine"]["meterLocation"] = "dach";
    editor.editButton()->click();
    EXPECT_EQ(host.writes.size(), 1u);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Messort ungültig.");
}

TEST_F(PlannedViewsTest, RefusedPlanKeepsTheDialogOpen) {
    Json record = defaultPlannedGeneration();
    record["enabled"] = true;
    record["inverterName"] = "WR";
    // S1 covers modules 3, 4 and 5 and S2 covers 5, so module 5 is claimed twice. The message
    // calls it 1.5: roofIndex 0 is shown as surface 1, followed by the module number.
    record["strings"] = Json::array(
        {Json::object({{"id", "S1"}, {"device", 1}, {"mppt", 1}, {"roofIndex", 0}, {"modules", "3-5"}}),
         Json::object({{"id", "S2"}, {"device", 1}, {"mppt", 1}, {"roofIndex", 0}, {"modules", "5"}})});
    PlannedGenerationDialog dialog(host.document, host.document["roof"]["surfaces"], record);
    EXPECT_TRUE(dialog.errorBox()->isHidden());
    dialog.acceptButton()->click();
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_FALSE(dialog.errorBox()->isHidden());
    EXPECT_EQ(dialog.errorBox()->text(), "Modul 1.5 ist mehreren Strings zugeordnet.");
    EXPECT_EQ(dialog.working(), record);
}

TEST_F(PlannedViewsTest, EntryCheckRefusesEmptyModulesAndAnInverterBeyondUnits) {
    PlannedGenerationDialog dialog(host.document, host.document["roof"]["surfaces"], defaultPlannedGeneration());
    // Accepts the proposed values unchanged, which the check refuses for their modules entry. The
    // second runner replaces this one, gives valid modules and names inverter 2 while the default
    // plan has one unit, hence "von 1 bis 1".
    answerEntries(dialog, [](Json&) {});
    dialog.stringList()->addButton()->click();
    EXPECT_EQ(entryRefusal, "Modulnummern als 1-10 oder 1,2,5-8 eingeben.");
    answerEntries(dialog, [](Json& v) {
        v["modules"] = "1-4";
        v["device"] = 2;
    });
    dialog.stringList()->addButton()->click();
    EXPECT_EQ(entryRefusal, "Wechselrichter am String: gültige Zahl von 1 bis 1 erforderlich.");
    EXPECT_EQ(dialog.stringList()->rowCount(), 0);
}

TEST_F(PlannedViewsTest, ThirtyThirdStringCannotBeAdded) {
    Json record = defaultPlannedGeneration();
    // Fills the list to its limit. All rows claim module 1, which does not matter here because the
    // plan is never accepted.
    for (int n = 1; n <= 32; ++n) {
        record["strings"].push_back(Json::object(
            {{"id", "S" + std::to_string(n)}, {"device", 1}, {"mppt", 1}, {"roofIndex", 0}, {"modules", "1"}}));
    }
    PlannedGenerationDialog dialog(host.document, host.document["roof"]["surfaces"], record);
    EXPECT_EQ(dialog.stringList()->rowCount(), 32);
    EXPECT_FALSE(dialog.stringList()->addButton()->isEnabled());
    // A copy without its first string leaves 31 rows, so one more may be added.
    Json fewer = dialog.working();
    fewer["strings"].erase(fewer["strings"].begin());
    PlannedGenerationDialog other(host.document, host.document["roof"]["surfaces"], fewer);
    EXPECT_TRUE(other.stringList()->addButton()->isEnabled());
}

// The three views with stale stamps; with VANTERO_SCREENSHOT_DIR set the
// pictures are kept there for a look by eye.
TEST_F(PlannedViewsTest, StaleViewsDraw) {
    Json& stored = host.document["electricalDesign"]["cabinetAssessment"];
    stored = Json::object({{"status", "retrofit"}, {"reasons", Json::array({"space"})}, {"findings", "Kein APZ"},
                           {"measures", "APZ nachrüsten"}, {"source", "Protokoll 7"}, {"reviewer", "M. Elektro"},
                           {"date", "2026-03-01"}});
    // The order from here on makes the views stale: both records are stamped while the project has
    // no battery and module type mod-a, and only then are the battery and the type changed.
    // Changing them first would give current stamps and no warnings.
    stored["stamp"] = computeCabinetAssessmentStamp(host.document);
    Json record = defaultPlannedGeneration();
    record["enabled"] = true;
    record["inverterName"] = "WR 10 kW";
    record["units"] = 2;
    record["strings"] = Json::array(
        {Json::object({{"id", "S1"}, {"device", 1}, {"mppt", 1}, {"roofIndex", 0}, {"modules", "1-15"}})});
    host.document["electricalDesign"]["singleLine"]["plannedGeneration"] = applyPlannedGenerationEdit(host.document, record);
    host.document["battery"] = Json::object({{"enabled", true}, {"coupling", "dc"}});
    host.document["planner"]["moduleId"] = "mod-b";

    CabinetAssessmentEditor cabinet(host);
    MeteringConceptAdvisor advisor([](const std::string&, const std::string&) {}, [](const std::string&) {});
    advisor.refresh(host.document);
    // Opened so that the picture includes the reasons.
    advisor.reasons()->setOpen(true);
    PlannedStringsEditor planned(host);
    EXPECT_EQ(cabinet.statusBox()->text(), "Planung geändert · Bewertung erneut prüfen");
    EXPECT_EQ(planned.sentences().size(), 1);
    EXPECT_EQ(planned.title()->text(), "WR 10 kW · 1 geplanter String");
    PlannedGenerationDialog dialog(host.document, host.document["roof"]["surfaces"],
                                   readPlannedGeneration(host.document));
    const QString dir = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
    const std::vector<std::pair<QWidget*, const char*>> shots = {{&cabinet, "cabinet-assessment.png"},
                                                                 {&advisor, "metering-advisor.png"},
                                                                 {&planned, "planned-strings.png"},
                                                                 {&dialog, "planned-generation-dialog.png"}};
    for (const auto& [widget, name] : shots) {
        // The dialog gets a fixed size; the three others share one width and take the height they
        // ask for.
        widget->resize(widget == &dialog ? QSize(780, 640) : QSize(760, widget->sizeHint().height()));
        // grab() renders a widget that was never shown, so the drawing code runs in every test
        // run, whether or not a picture is kept.
        const QPixmap picture = widget->grab();
        EXPECT_FALSE(picture.isNull()) << name;
        if (!dir.isEmpty()) picture.save(QDir(dir).filePath(QString::fromLatin1(name)));
    }
}

}  // namespace
}  // namespace vantero
