// The operation comparison panel: import through the file dialog, the
// stored record, the comparison with the current result and its export.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "consumption/ui/operation_comparison_panel.hpp"
#include "design/ui/ui_application.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/german_number_field.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// The rows are out of time order, use decimal commas and leave optional columns blank. Only the
// first row has both irradiance values, so just one interval can enter the weather comparison.
// Measured PV is 2 + 1.5 + 0.5 = 4.0 kWh.
const std::string kCsv =
    "Zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2\n"
    "2025-01-02T12:00;2;;;400;800\n"
    "2025-01-02T13:00;1,5;;;;\n"
    "2025-01-01T00:00;0,5;;;;\n";

// Every hour of day d (from 0) plans d + hour / 100 kWh.
Json planResult() {
    Json pv = Json::array();
    // The integer division gives the day. Hour 36 is day 1 at 12:00 and plans 1 + 0.12 = 1.12 kWh,
    // so a value shows which hour it was read from.
    for (int h = 0; h < 8760; ++h) pv.push_back(h / 24 + (h % 24) / 100.0);
    return Json::object({{"year1", {{"sim", {{"pv", pv}}}}}, {"project", {{"battery", {{"enabled", false}}}}}});
}

// Open dialogs that run a step (an edit elsewhere) before they answer.
class SteppingDialogs final : public FileDialogs {
public:
    // Runs inside openFile, between the click on import and the answer, which is when a project
    // can change behind an open dialog. It may stay empty.
    std::function<void()> step;
    std::optional<QString> answer;
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override { return answer; }
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        if (step) step();
        return answer;
    }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return answer; }
};

// Keeps every record the panel hands out, so a test can tell a refused import (nothing stored)
// from a successful one.
class OperationComparisonPanelTest : public test::WorkspaceFixture {
protected:
    std::vector<Json> stored;
    std::unique_ptr<OperationComparisonPanel> panel;
    test::ScriptedFileDialogs dialogs;

    void SetUp() override {
        test::designUiApplication();
        WorkspaceFixture::SetUp();
        start();
        writeTextFile(dir.path() / "betrieb.csv", kCsv);
        // The callback plays the panel's owner: it stores the record and gives it back through
        // setRecord, so the panel shows what was stored. It reads the panel member only when it
        // runs, after the assignment is done.
        panel = std::make_unique<OperationComparisonPanel>(*controller, Json(nullptr), [this](const Json& record) {
            stored.push_back(record);
            panel->setRecord(record);
        });
        setFileDialogs(&dialogs);
    }
    void TearDown() override {
        // The dialogs object is a member of this fixture, so the global pointer to it is cleared
        // before it goes. The panel was built on the controller and is destroyed before the base
        // tears the workspace down.
        setFileDialogs(nullptr);
        panel.reset();
        WorkspaceFixture::TearDown();
    }
    QString path(const char* name) const { return QDir(QString::fromStdString(dir.path().string())).filePath(name); }
    // Types key by key like a user, then ends the edit explicitly, so the source is taken over
    // without depending on a focus change.
    void typeSource(const QString& text) {
        QLineEdit* edit = panel->sourceField()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        panel->sourceField()->finishEdit();
    }
};

// No result has been calculated yet, so the import succeeds but there is no plan to compare with:
// the panel asks for a calculation and holds no comparison. The 60 minutes come from the untouched
// interval box.
TEST_F(OperationComparisonPanelTest, ImportStoresTheRecordAndAsksForACalculation) {
    EXPECT_EQ(panel->storedText(), "");
    EXPECT_FALSE(panel->asksForCalculation());
    typeSource(QStringLiteral("WR-Zaehler, AC-Punkt"));
    dialogs.answer = path("betrieb.csv");
    panel->importButton()->click();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["source"], "WR-Zaehler, AC-Punkt");
    EXPECT_EQ(stored[0]["minutes"], 60);
    EXPECT_EQ(panel->storedText(), "3 gespeicherte Messintervalle · WR-Zaehler, AC-Punkt");
    EXPECT_TRUE(panel->asksForCalculation());
    EXPECT_FALSE(panel->comparison().has_value());
    EXPECT_EQ(panel->errorText(), "");
}

TEST_F(OperationComparisonPanelTest, ComparisonFollowsTheCurrentResult) {
    typeSource(QStringLiteral("Zaehler"));
    dialogs.answer = path("betrieb.csv");
    panel->importButton()->click();
    controller->lastResult = planResult();
    // The result is put into the controller after the import, so the same record is set once more
    // before the comparison is read.
    panel->setRecord(stored.back());
    ASSERT_TRUE(panel->comparison().has_value());
    EXPECT_FALSE(panel->asksForCalculation());
    // Planned: 1.12 + 1.13 + 0 = 2.25; measured 4.0; weather 1.12 × 400/800 = 0.56 against 2.
    EXPECT_EQ(panel->summaryText(),
              "0,0 % Jahresabdeckung · Ist 4,0 kWh · Plan für dieselben Intervalle 2,3 kWh · Abweichung 77,8 %\n"
              "POA-bezogener Vergleich: 1 Intervalle · Abweichung 257,1 % · 1 auffällige Intervalle");
    EXPECT_EQ(panel->monthTexts(), (std::vector<QString>{"Monat 1 · 3 Intervalle\nIst 4,0 / Plan 2,3 kWh"}));

    test::ScriptedFileDialogs save;
    save.answer = path("vergleich.json");
    setFileDialogs(&save);
    panel->exportButton()->click();
    EXPECT_EQ(save.suggested, "Vantero-Betriebsvergleich.json");
    const Json written = parseJson(readTextFile(dir.path() / "vergleich.json"));
    EXPECT_EQ(written["source"], "Zaehler");
    EXPECT_EQ(written["project"], controller->project()["meta"]);
    EXPECT_EQ(written["comparison"]["intervals"], 3);
    // The save dialogs live on this test's stack, so the fixture's own are put back before they go
    // out of scope.
    setFileDialogs(&dialogs);
}

TEST_F(OperationComparisonPanelTest, AQuarterHourImportAndAFailedReadKeepTheStoredData) {
    typeSource(QStringLiteral("Zaehler"));
    panel->intervalBox()->setCurrentIndex(1);
    EXPECT_EQ(panel->intervalMinutes(), 15);
    // The header has only two of the six columns. The read fails as a whole, the error names the
    // expected header, and nothing reaches the callback. The good import afterwards clears the
    // error.
    writeTextFile(dir.path() / "kaputt.csv", "Zeitstempel;PV_kWh\n2025-01-01T00:00;1\n");
    dialogs.answer = path("kaputt.csv");
    panel->importButton()->click();
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(panel->errorText(),
              "CSV-Kopf: Zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2");
    dialogs.answer = path("betrieb.csv");
    panel->importButton()->click();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["minutes"], 15);
    EXPECT_EQ(panel->errorText(), "");
}

// The project is edited while the file dialog is open. The file itself is valid, so the refusal
// can only come from the change: the panel has to notice that the project is no longer the one the
// import started from.
TEST_F(OperationComparisonPanelTest, AnEditDuringTheFileDialogRefusesTheImport) {
    typeSource(QStringLiteral("Zaehler"));
    SteppingDialogs stepping;
    stepping.answer = path("betrieb.csv");
    stepping.step = [this] { editCustomer("Anderer Kunde"); };
    setFileDialogs(&stepping);
    panel->importButton()->click();
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(panel->errorText(), "Projekt wurde während des Imports geändert. Import erneut starten.");
    setFileDialogs(&dialogs);
}

}  // namespace
}  // namespace vantero
