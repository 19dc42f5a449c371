// The ground site dialogs and actions offscreen: the terrain dialog's
// check, tick and reset, its CSV import through scripted file dialogs, the
// table heights dialog, and the boundary export and import actions.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <fstream>
#include <functional>

#include "document/planning_purpose.hpp"
#include "geodata/site_boundary_import.hpp"
#include "geodata/terrain_csv_fixture.hpp"
#include "geodata/terrain_model.hpp"
#include "layout/geo_fixture.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "planner/ui/dialog_screenshots.hpp"
#include "planner/ui/site_boundary_actions.hpp"
#include "planner/ui/table_heights_dialog.hpp"
#include "planner/ui/terrain_model_dialog.hpp"
#include "shell/app_theme.hpp"
#include "shell/german_number_field.hpp"
#include "shell/map/map_fixture.hpp"
#include "shell/modal_dialog_answers.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using test::ModalDialogSeen;
using test::answerNextDialog;
using test::keepScreenshot;

// Works the ground site dialogs through their widgets and reads the outcome from labels, the
// dialog's record, the planner and the error list the view collects. The fixture installs one
// scripted file dialog: a test sets its answer to a path before an import or export, and resets it
// to stand for a cancelled choice. Calls that open a modal dialog do not return until it closes,
// so the reply to it is queued first. Errors are not cleared within a test, so the expected counts
// run on from step to step.
void typeInto(GermanNumberField* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // One event carries the whole text with no key code. QLineEdit inserts an event's text over
    // the selection, so the old content is replaced in one step and textEdited is sent, which
    // setText would not do.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    // Ended by a direct call, so the value does not depend on focus events reaching an offscreen
    // widget.
    field->finishEdit();
}

// Builds 42 points 10 m apart: seven east values from -20 to 40 by six north values from -20 to
// 30, which reaches beyond the 30 × 20 area of openGround on each side. The height rises only
// towards the east, from 101.5 at i = 0 to 101.8 at i = 6.
std::string gridCsv() {
    std::string csv = "east_m,north_m,elevation_m";
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i)
            test::csvLine(csv, -20 + 10 * i, -20 + 10 * j, 101.5 + 0.05 * i);
    return csv;
}

class GroundSiteDialogs : public test::PlannerScreenFixture {
protected:
    void SetUp() override {
        // Widgets cannot be constructed before a QApplication exists, so this comes ahead of the
        // base fixture and of the dialogs in the tests.
        test::prepareDialogTestApplication();
        PlannerScreenFixture::SetUp();
        // Registers the address of a member, so it must be taken back before the fixture object is
        // destroyed.
        setFileDialogs(&dialogs);
        folder = testing::freshFolder("ground-site-dialogs");
        std::filesystem::create_directories(folder);
    }
    // GoogleTest runs this after a failed assertion too, so the registered pointer is withdrawn in
    // that case as well.
    void TearDown() override {
        setFileDialogs(nullptr);
        PlannerScreenFixture::TearDown();
    }
    // Puts one area into a project of type ground. The type matters to the actions: the last step
    // of the boundary test switches it to rooftop and the export is refused.
    void openGround() {
        controller->project()["system"]["installationType"] = "ground";
        Json planner = test::basePlanner();
        planner["roofs"].push_back(newGroundAreaFromPolygon(test::rectangle(0, 0, 30, 20), "Feld Nord"));
        openWith(planner);
    }
    QString writeFile(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder / name;
        // Binary mode keeps the byte count and the line ends exactly as given; the size tests
        // depend on a single byte. The temporary stream closes at the end of this statement, so
        // the file is complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }
    // Fills the source and accuracy fields only, with decimals written the German way. The heights
    // themselves come from the CSV text or the plane fields.
    void fillSources(TerrainModelDialog& dialog) {
        typeInto(dialog.field(TerrainModelDialog::kSource), QStringLiteral("DGM1 NRW, Bearbeitung Büro Kurz"));
        typeInto(dialog.field(TerrainModelDialog::kSourceDate), QStringLiteral("2025-06-01"));
        typeInto(dialog.field(TerrainModelDialog::kDatum), QStringLiteral("DHHN2016"));
        typeInto(dialog.field(TerrainModelDialog::kAccuracy), QStringLiteral("0,2"));
        typeInto(dialog.field(TerrainModelDialog::kHorizontalAccuracy), QStringLiteral("0,5"));
    }

    test::ScriptedFileDialogs dialogs;
    std::filesystem::path folder;
};

// Takes one dialog from a height grid to a plane, so the second half runs on the state the first
// half left behind.
TEST_F(GroundSiteDialogs, TerrainDialogChecksTicksAndResets) {
    openGround();
    TerrainModelDialog dialog(screen->planner);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gelände und Tischhöhen"));
    EXPECT_TRUE(dialog.gridChoice()->isChecked());
    EXPECT_FALSE(dialog.reviewBox()->isEnabled());
    // The origin starts on the first vertex of the first area.
    EXPECT_EQ(dialog.field(TerrainModelDialog::kOriginLat)->text(), QStringLiteral("51"));
    fillSources(dialog);
    dialog.csvEdit()->setPlainText(QString::fromStdString(gridCsv()));
    dialog.checkTerrain();
    ASSERT_FALSE(dialog.errorLabel()->isVisibleTo(&dialog)) << dialog.errorLabel()->text().toStdString();
    EXPECT_TRUE(dialog.summaryLabel()->text().startsWith(
        QStringLiteral("Geländemodell: Trianguliertes Höhenraster · 7 × 6 Punkte\n")));
    EXPECT_TRUE(dialog.reviewBox()->isEnabled());
    dialog.reviewBox()->click();
    EXPECT_TRUE(dialog.summaryLabel()->text().endsWith(
        QStringLiteral("Prüfstatus Gelände: Quelle, Höhenbezug, Genauigkeit und Abdeckung bestätigt")));
    dialog.resize(800, 1240);
    // Lets the pending layout work of the resize run before the picture is taken.
    QApplication::processEvents();
    keepScreenshot(dialog, "terrain-dialog-checked.png");

    // Any edit takes the tick and the summary away.
    typeInto(dialog.field(TerrainModelDialog::kAccuracy), QStringLiteral("0,25"));
    EXPECT_FALSE(dialog.reviewBox()->isChecked());
    EXPECT_FALSE(dialog.reviewBox()->isEnabled());
    EXPECT_FALSE(dialog.summaryLabel()->isVisibleTo(&dialog));

    dialog.planeChoice()->click();
    EXPECT_EQ(dialog.dialogState().mode, "plane");
    EXPECT_FALSE(dialog.csvEdit()->isVisibleTo(&dialog));
    // Height, slope and aspect are still empty here, so applying is refused and the dialog stays
    // open with the message.
    dialog.applyTerrain();
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Bezugshöhe, Neigung und Hangrichtung eingeben."));
    EXPECT_TRUE(dialog.isVisible());
    typeInto(dialog.field(TerrainModelDialog::kElevation), QStringLiteral("100"));
    typeInto(dialog.field(TerrainModelDialog::kSlope), QStringLiteral("5"));
    typeInto(dialog.field(TerrainModelDialog::kAspect), QStringLiteral("180"));
    // Typing alone has already cleared the message, before the next attempt to apply.
    EXPECT_FALSE(dialog.errorLabel()->isVisibleTo(&dialog));
    dialog.applyTerrain();
    ASSERT_TRUE(dialog.record().has_value()) << dialog.errorLabel()->text().toStdString();
    EXPECT_EQ((*dialog.record())["mode"], Json("plane"));
    // The tick was lost with the accuracy edit and not set again, so the record carries an empty
    // review. The accuracy below, typed as 0,25 in grid mode, shows that the source fields survive
    // the change of mode.
    EXPECT_EQ((*dialog.record())["review"], Json(""));
    EXPECT_EQ((*dialog.record())["accuracyM"], Json(0.25));
}

TEST_F(GroundSiteDialogs, CsvImportReplacesTheTextOrShowsTheRefusal) {
    openGround();
    TerrainModelDialog dialog(screen->planner);
    dialog.csvEdit()->setPlainText(QStringLiteral("alt"));
    // One byte over the limit, the smallest size that must be refused. The old text has to remain
    // after the refusal.
    dialogs.answer = writeFile("gross.csv", std::string(kTerrainCsvLimit + 1, 'x'));
    dialog.importCsv();
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Datei ist zu groß."));
    EXPECT_EQ(dialog.csvEdit()->toPlainText(), QStringLiteral("alt"));
    dialogs.answer = writeFile("raster.csv", gridCsv());
    dialog.importCsv();
    EXPECT_EQ(dialog.csvEdit()->toPlainText().toStdString(), gridCsv());
    // This dialog is never shown, so isVisible would be false for each of its children whatever
    // their state. isVisibleTo asks whether the label would appear together with the dialog.
    EXPECT_FALSE(dialog.errorLabel()->isVisibleTo(&dialog));
    // Without an answer the file dialog counts as cancelled; the text imported before stays.
    dialogs.answer.reset();
    dialog.importCsv();
    EXPECT_EQ(dialog.csvEdit()->toPlainText().toStdString(), gridCsv());
}

TEST_F(GroundSiteDialogs, OpenTerrainDialogAdoptsTheAnswer) {
    openGround();
    // A std::function, so that the lambda can post itself again until the modal dialog is up. It
    // refers to itself by reference, which holds because openTerrainDialog keeps this test body on
    // the stack meanwhile.
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<TerrainModelDialog*>(QApplication::activeModalWidget());
        if (!dialog) return QTimer::singleShot(0, answer);
        fillSources(*dialog);
        dialog->csvEdit()->setPlainText(QString::fromStdString(gridCsv()));
        dialog->applyButton()->click();
    };
    // Queued before the call below, which returns only once the dialog is closed.
    QTimer::singleShot(0, answer);
    openTerrainDialog(*screen, nullptr);
    // The streamed text is evaluated only when the assertion fails, so errors[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    EXPECT_EQ(screen->planner["terrain"]["datum"], Json("DHHN2016"));
    EXPECT_EQ(screen->planner["shadingModel"], Json("scene3d"));
}

TEST_F(GroundSiteDialogs, TableHeightsDialogListsEveryArea) {
    // The clearances match the heights: for the first table 103.05 - 102.25 = 0.80 and 103.05 -
    // 101.50 = 1.55. The second area has no result, as before its first layout.
    Json planner = parseJson(R"({"terrain":{"datum":"DHHN2016"},"roofs":[
        {"name":"Feld Nord","result":{"tableHeights":[
            {"groundMinM":101.5,"groundMaxM":102.25,"lowerEdgeElevationM":103.05,"clearanceMinM":0.8,"clearanceMaxM":1.55},
            {"groundMinM":101.62,"groundMaxM":102.4,"lowerEdgeElevationM":103.2,"clearanceMinM":0.8,"clearanceMaxM":1.58}]}},
        {"name":"Feld Süd"}]})");
    std::unique_ptr<QDialog> dialog(buildTableHeightsDialog(planner, nullptr));
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tischhöhen im Gelände"));
    const QList<QTableWidget*> tables = dialog->findChildren<QTableWidget*>();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0]->rowCount(), 2);
    EXPECT_EQ(tables[0]->horizontalHeaderItem(1)->text(), QStringLiteral("Gelände min.–max."));
    EXPECT_EQ(tables[0]->item(0, 1)->text(), QStringLiteral("101,50–102,25"));
    EXPECT_EQ(tables[0]->item(1, 0)->text(), QStringLiteral("T2"));
    // An area without a result still gets its table, with no rows.
    EXPECT_EQ(tables[1]->rowCount(), 0);
    keepScreenshot(*dialog, "table-heights.png");
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Schließen")) b->click();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(GroundSiteDialogs, BoundariesGoOutAndComeBackWhole) {
    openGround();
    // The space tests the suggested file name, in which "P 12" turns into "P-12".
    controller->project()["meta"]["projectNo"] = "P 12";
    dialogs.answer = QString::fromStdString((folder / "grenzen.geojson").string());
    exportSiteBoundaries(*screen, nullptr, false);
    ASSERT_TRUE(view.errors.empty()) << view.errors[0];
    EXPECT_TRUE(dialogs.suggested.startsWith(QStringLiteral("Grundstuecksgrenzen-P-12")))
        << dialogs.suggested.toStdString();
    ASSERT_TRUE(std::filesystem::exists(folder / "grenzen.geojson"));

    // Read back into the same planner the area overlaps the first: refused whole.
    ModalDialogSeen seen;
    // The reply has to wait before the import starts, since the import blocks on its question.
    answerNextDialog(QStringLiteral("Fortfahren"), &seen);
    importSiteBoundaries(*screen, nullptr, nullptr);
    ASSERT_EQ(view.errors.size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this checks the prefix.
    EXPECT_EQ(view.errors[0].rfind("„Feld Nord“ und „Feld Nord“ überlappen.", 0), 0u) << view.errors[0];
    EXPECT_EQ(screen->planner["roofs"].size(), 1u);

    // Into a project without areas or location it is asked for and added,
    // and the site places the project: the overview's next step is the area.
    screen->planner["roofs"] = Json::array();
    // Without coordinates the next planning step is the location, which the import then has to
    // fill in.
    controller->project()["location"]["lat"] = nullptr;
    controller->project()["location"]["lon"] = nullptr;
    commitPlannerEdit(*screen);
    EXPECT_EQ(nextPlanningStep(planningProgressSteps(controller->project(), 0, false))["title"], Json("Standort"));
    answerNextDialog(QStringLiteral("Fortfahren"), &seen);
    importSiteBoundaries(*screen, nullptr, nullptr);
    // Still the one error of the refused import: this one added none.
    ASSERT_EQ(view.errors.size(), 1u) << view.errors.back();
    EXPECT_TRUE(seen.message.startsWith(QStringLiteral("1 Grundstücksfläche und 0 Ausschlussflächen/Wege hinzufügen?")));
    ASSERT_EQ(screen->planner["roofs"].size(), 1u);
    EXPECT_EQ(screen->planner["roofs"][0]["name"], Json("Feld Nord"));
    EXPECT_EQ(screen->planner["roofs"][0]["dataSource"], Json("grenzen.geojson"));
    EXPECT_TRUE(controller->project()["location"]["lat"].is_number());
    EXPECT_TRUE(controller->project()["location"]["lon"].is_number());
    EXPECT_EQ(nextPlanningStep(planningProgressSteps(controller->project(), 0, false))["title"],
              Json("Flächenprüfung"));

    // Declined, cancelled or too large: nothing more.
    screen->planner["roofs"] = Json::array();
    commitPlannerEdit(*screen);
    answerNextDialog(QStringLiteral("Abbrechen"));
    importSiteBoundaries(*screen, nullptr, nullptr);
    EXPECT_TRUE(screen->planner["roofs"].empty());
    // No reply is queued for this import or the oversized one, so both have to end before the
    // question appears.
    dialogs.answer.reset();
    importSiteBoundaries(*screen, nullptr, nullptr);
    dialogs.answer = writeFile("gross.kml", std::string(kGeodataFileLimit + 1, ' '));
    importSiteBoundaries(*screen, nullptr, nullptr);
    // Three attempts, one new error: declining and cancelling stay silent, only the oversized file
    // reports.
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_EQ(view.errors[1], "Geodatei darf höchstens 2 MiB groß sein.");
    EXPECT_TRUE(screen->planner["roofs"].empty());

    // A rooftop project has no site boundaries to export.
    controller->project()["system"]["installationType"] = "rooftop";
    exportSiteBoundaries(*screen, nullptr, true);
    ASSERT_EQ(view.errors.size(), 3u);
    EXPECT_EQ(view.errors[2], "Freiflächenprojekt erforderlich.");
}

}  // namespace
}  // namespace vantero
