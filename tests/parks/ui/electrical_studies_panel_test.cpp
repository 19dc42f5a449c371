// The panel "Schutz und Netzberechnung" offscreen: defaults without writing,
// a short-circuit run with its message and result, results hidden after an
// edit, the park take-over with its question, curve import with the chart,
// a deleted series cable and the export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include "design/electrician_plan_defaults.hpp"
#include "parks/electrical_studies.hpp"
#include "parks/load_flow.hpp"
#include "parks/short_circuit.hpp"
#include "parks/ui/electrical_studies_panel.hpp"
#include "parks/ui/selectivity_chart_painter.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/modal_dialog_answers.hpp"
#include "support/number_field_typing.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

// One application for all cases, never destroyed: Qt's own globals are
// gone by the time static objects would be torn down.
QApplication& app() {
    // QApplication keeps references to argc and argv for its whole life, so they must be static
    // and not locals of this function.
    static int argc = 1;
    static char name[] = "vantero-parks-ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        // Qt allows one application object per process, so one that another test has already
        // created is reused.
        auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
        return existing ? existing : vantero::test::newTestApplication(argc, argv);
    }();
    return *instance;
}

Json cable(const std::string& id, double voltage, double cosPhi = 1.0) {
    Json c = newCableRecord(id);
    c["name"] = "Leitung " + id;
    c["length"] = 100.0;
    c["current"] = 50.0;
    c["voltage"] = voltage;
    c["cosPhi"] = cosPhi;
    c["source"] = "Datenblatt";
    return c;
}

// Has neither a park nor a studies record, so whatever the panel shows for it comes from the
// defaults.
Json plainProject() {
    return parseJson(R"({"meta": {"title": "Halle 3"}, "electricalDesign": {"cables": []}})");
}

// The path runs from the collector col over mv1 and the transformer of S1 to ac1 at block G1.
// Three cables and one transformer make the four network branches that the take-over cases expect.
Json parkProject() {
    Json project = parseJson(R"({"meta": {"title": "Solarpark Ost"},
      "groundPark": {"enabled": true, "collectorCableId": "col",
        "stations": [{"id": "S1", "ratedKva": 1000, "noLoadKw": 1.2, "loadLossKw": 10.5, "mvCableId": "mv1"}],
        "blocks": [{"id": "G1", "units": 2, "unitAcKw": 250.0, "stationId": "S1", "acCableId": "ac1"}]},
      "electricalDesign": {"cables": []}})");
    project["electricalDesign"]["cables"] =
        Json::array({cable("col", 20000.0), cable("mv1", 20000.0), cable("ac1", 800.0, 0.95)});
    return project;
}

// The plan workspace around the panel: stores each studies record and
// hands the panel the new project, as the page rebuild does.
struct Page {
    Json project;
    std::unique_ptr<ElectricalStudiesPanel> panel;
    // Counts the calls of the store callback, so a case can prove that an action wrote nothing to
    // the project.
    int stores = 0;
    // What the next pick of a curve file returns. An empty optional stands for a cancelled pick.
    std::optional<std::string> curveText;
    std::optional<Json> saved;
    QString savedName;

    explicit Page(Json p) : project(std::move(p)) {
        // The application has to exist before the first widget is built.
        app();
        // The callbacks capture this, so a Page must stay at its address as long as the panel
        // lives; copying or moving it would leave them pointing at the old object.
        panel = std::make_unique<ElectricalStudiesPanel>(
            project,
            [this](const QString& name, const Json& value) {
                savedName = name;
                saved = value;
                return true;
            },
            [this] { return curveText; },
            [this](const Json& studies) {
                ++stores;
                // The new project goes back to the panel while the panel is still inside its own
                // store call. The panel must therefore cope with setProject in the middle of
                // handling an edit.
                project["electricalDesign"]["studies"] = studies;
                panel->setProject(project);
            });
        panel->resize(900, 1400);
        panel->show();
        for (int g = 0; g < 3; ++g) panel->group(g)->setOpen(true);
    }
    // The cast gives a null pointer if the control under this key is no number field. Callers use
    // the result unchecked, so the key has to name such a field.
    GermanNumberField* field(FieldList* list, const std::string& key) const {
        return qobject_cast<GermanNumberField*>(list->control(key));
    }
    void type(FieldList* list, const std::string& key, const QString& text) {
        test::retypeNumberField(field(list, key), text);
    }
    // Reads from the stored project and not from the panel, so a check on it proves that an edit
    // was written and not merely displayed.
    Json studies() const { return readElectricalStudies(project); }
};

TEST(ElectricalStudiesPanel, DefaultsWithoutWriting) {
    Page page(plainProject());
    ElectricalStudiesPanel& p = *page.panel;
    EXPECT_EQ(p.group(0)->header()->text().contains(QStringLiteral("Dreipoliger Kurzschluss")), true);
    EXPECT_EQ(page.field(p.faultFields(), "voltage")->text(), QStringLiteral("400"));
    EXPECT_EQ(page.field(p.faultFields(), "voltageFactor")->text(), QStringLiteral("1"));
    EXPECT_EQ(page.field(p.protectionFields(), "requiredRatio")->text(), QStringLiteral("1,2"));
    EXPECT_EQ(page.field(p.networkFields(), "sourcePu")->text(), QStringLiteral("1"));
    EXPECT_EQ(p.branchList()->rowCount(), 0);
    EXPECT_EQ(p.curveButton("downstream")->text(), QStringLiteral("Nachgeordnet: 0 Punkte"));
    EXPECT_EQ(p.curveButton("upstream")->text(), QStringLiteral("Vorgeordnet: 0 Punkte"));
    EXPECT_TRUE(p.adoptButton()->isHidden());  // no enabled park
    EXPECT_TRUE(p.exportButton()->isHidden());
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents.
    // isVisible would also depend on the sections and the window around it.
    EXPECT_TRUE(p.errorBox()->isHidden());
    EXPECT_TRUE(p.chart()->isHidden());
    EXPECT_EQ(p.cableChoice()->comboBox()->currentText(), QStringLiteral("Ohne zusätzliche Leitung"));
    // The values shown above are defaults for display. Opening the panel must not write them, or
    // merely looking at a project would change it.
    EXPECT_EQ(page.stores, 0);
    EXPECT_FALSE(page.project["electricalDesign"].contains("studies"));
}

TEST(ElectricalStudiesPanel, ShortCircuitRunAndAnEditHidingIt) {
    Page page(plainProject());
    ElectricalStudiesPanel& p = *page.panel;
    page.type(p.studiesFields(), "source", QStringLiteral("Netzauskunft 2026"));
    EXPECT_EQ(page.studies()["source"], "Netzauskunft 2026");
    // The source is entered but the grid data are not, so the run gets as far as the impedance
    // data and is refused there, with no result shown.
    p.runButton("fault")->click();
    EXPECT_FALSE(p.errorBox()->isHidden());
    EXPECT_EQ(p.errorBox()->text(), QStringLiteral("Netz- und Impedanzdaten vollständig angeben."));
    EXPECT_TRUE(p.resultBox("fault")->isHidden());

    // 400 V and 10 kA give Z = 400 / (√3 · 10000) = 0.0231 Ω. With R/X = 0.1, X is Z / √1.01 =
    // 0.0230 Ω and R is 0.0023 Ω.
    page.type(p.faultFields(), "gridKa", QStringLiteral("10"));
    page.type(p.faultFields(), "gridRx", QStringLiteral("0,1"));
    p.runButton("fault")->click();
    EXPECT_TRUE(p.errorBox()->isHidden());
    EXPECT_FALSE(p.resultBox("fault")->isHidden());
    EXPECT_EQ(p.resultBox("fault")->text(),
              QStringLiteral("10,000 kA · R 0,0023 Ω · X 0,0230 Ω\n") + QString::fromUtf8(kShortCircuitScope));
    EXPECT_FALSE(p.exportButton()->isHidden());

    // Any edit of the inputs hides the result and the export, as they would no longer belong to
    // the data shown. The factor raises the driving voltage but not the grid impedance, so the
    // next run gives 1.1 · 10 = 11 kA.
    page.type(p.faultFields(), "voltageFactor", QStringLiteral("1,1"));
    EXPECT_TRUE(p.resultBox("fault")->isHidden());
    EXPECT_TRUE(p.exportButton()->isHidden());
    p.runButton("fault")->click();
    EXPECT_TRUE(p.resultBox("fault")->text().startsWith(QStringLiteral("11,000 kA")));
}

TEST(ElectricalStudiesPanel, TransformerExampleAndACableEditedElsewhere) {
    Json project = plainProject();
    project["electricalDesign"]["cables"] = Json::array({cable("w1", 400.0)});
    Json studies = defaultElectricalStudies();
    studies["source"] = "Netzauskunft";
    // Grid: Z = 0.01155 Ω, so R 0.00115 and X 0.01149. Transformer: Z = 0.06 · 400² / 630000 =
    // 0.01524 Ω and R = 6500 · 400² / 630000² = 0.00262, which leaves X = 0.01501. The sums are R
    // 0.0038 and X 0.0265, together 0.02677 Ω, and 1.1 · 400 / (√3 · 0.02677) gives 9.49 kA.
    studies["fault"].update(Json::object({{"gridKa", 20.0}, {"gridRx", 0.1}, {"transformerKva", 630.0},
                                          {"ukPercent", 6.0}, {"transformerLossKw", 6.5}, {"voltageFactor", 1.1}}));
    project["electricalDesign"]["studies"] = studies;
    Page page(project);
    ElectricalStudiesPanel& p = *page.panel;
    p.runButton("fault")->click();
    EXPECT_TRUE(p.resultBox("fault")->text().startsWith(QStringLiteral("9,490 kA · R 0,0038 Ω · X 0,0265 Ω\n")));
    // The cable is not part of this fault calculation, yet its renaming in the project hides the
    // result: a result stands only as long as the cables it was run with are unchanged.
    page.project["electricalDesign"]["cables"][0]["name"] = "Hauptleitung";
    p.setProject(page.project);
    EXPECT_TRUE(p.resultBox("fault")->isHidden());
    EXPECT_TRUE(p.exportButton()->isHidden());
    // Running a study and receiving a new project write nothing. The result lives in the panel,
    // not in the project.
    EXPECT_EQ(page.stores, 0);
}

TEST(ElectricalStudiesPanel, DeletedSeriesCableShowsNone) {
    Json project = plainProject();
    project["electricalDesign"]["cables"] = Json::array({cable("w1", 400.0)});
    Json studies = defaultElectricalStudies();
    studies["source"] = "Netzauskunft";
    studies["fault"]["gridKa"] = 10.0;
    // This id belongs to no cable in the project, as after a deletion.
    studies["fault"]["cableId"] = "weg";
    project["electricalDesign"]["studies"] = studies;
    Page page(project);
    ElectricalStudiesPanel& p = *page.panel;
    QComboBox* combo = p.cableChoice()->comboBox();
    // One entry for no cable, plus w1. The missing cable gets no entry of its own.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Leitung w1"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Ohne zusätzliche Leitung"));
    // The choice shows no cable, but the stored id remains and the run is refused. Calculating
    // without the cable would silently give a different fault current.
    p.runButton("fault")->click();
    EXPECT_EQ(p.errorBox()->text(), QStringLiteral("Leitungszuordnung fehlt."));
    EXPECT_EQ(page.studies()["fault"]["cableId"], "weg");

    // Calls the choice handler directly with the cable id, in place of a pick from the list.
    p.cableChoice()->onChosen(QStringLiteral("w1"));
    EXPECT_EQ(page.studies()["fault"]["cableId"], "w1");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Leitung w1"));
}

TEST(ElectricalStudiesPanel, ParkTakeOverAsksBeforeReplacing) {
    Page plain(plainProject());
    EXPECT_TRUE(plain.panel->adoptButton()->isHidden());

    Page page(parkProject());
    ElectricalStudiesPanel& p = *page.panel;
    ASSERT_FALSE(p.adoptButton()->isHidden());
    // The network is still empty, so nothing can be lost and no question is asked.
    p.adoptButton()->click();
    ASSERT_EQ(p.branchList()->rowCount(), 4);
    EXPECT_EQ(page.studies()["network"]["source"], "Parkzuordnung: Nennwirkleistung aller Wechselrichter; "
                                                   "Blindleistung aus Leitungseinstellung. Lastfall und Trafowerte prüfen.");
    EXPECT_EQ(page.field(p.networkFields(), "source")->text().left(14), QStringLiteral("Parkzuordnung:"));

    // The cables bring their source along, but the transformer branch has none yet. The take-over
    // alone is therefore not enough for a run.
    p.runButton("network")->click();
    EXPECT_EQ(p.errorBox()->text(), QStringLiteral("Impedanz-/Lastfallquelle an jedem Netzknoten ergänzen."));

    Json network = page.studies()["network"];
    // Takes out the fourth branch so that the row count tells the outcomes apart: 3 means the
    // stored network was kept, 4 that it was replaced.
    network["branches"].erase(network["branches"].begin() + 3);
    p.state().setElectricalStudy("network", network);
    p.refresh();
    ASSERT_EQ(p.branchList()->rowCount(), 3);
    test::ModalDialogSeen seen;
    // The answer has to be set up before the click, because the click does not return until the
    // modal dialog is closed.
    test::answerNextDialog(QStringLiteral("Abbrechen"), &seen);
    p.adoptButton()->click();
    EXPECT_TRUE(seen.asked);
    EXPECT_EQ(seen.message, QStringLiteral("Vorhandenen Lastfall durch die aktuelle Parkzuordnung ersetzen?"));
    EXPECT_EQ(p.branchList()->rowCount(), 3);
    test::answerNextDialog(QStringLiteral("Fortfahren"));
    p.adoptButton()->click();
    EXPECT_EQ(p.branchList()->rowCount(), 4);
}

// Joins the texts of all labels in the bar and gives an empty string when no bar is shown, so a
// case can also check that nothing was said.
std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

// The take-over says what it took, or which line is missing and where it
// is entered; the station's transformer data are offered to the fault study.
TEST(ElectricalStudiesPanel, ParkTakeOverSaysItsOutcomeAndStationDataAreOffered) {
    Json missing = parkProject();
    // Without the collector there is no path to the grid connection, so the whole take-over is
    // refused and no partial network is stored.
    missing["groundPark"]["collectorCableId"] = "";
    Page refused(missing);
    refused.panel->adoptButton()->click();
    EXPECT_EQ(snackText(refused.panel.get()),
              "Sammelleitung zum Netzanschlusspunkt: keine Leitung zugeordnet. In „Elektrische Infrastruktur & "
              "Vermarktung“ bei „Sammelleitung zum Netzanschlusspunkt“ eine Leitung wählen.");
    EXPECT_EQ(refused.stores, 0);

    Json project = parkProject();
    project["groundPark"]["stations"][0]["name"] = "TS1";
    project["electricalDesign"]["singleLine"] = parseJson(R"({"stationEquipment": {"S1": {"uk": "6 %"}}})");
    Page page(project);
    ElectricalStudiesPanel& p = *page.panel;
    p.adoptButton()->click();
    EXPECT_EQ(snackText(&p), "Netz aus Park und Leitungen übernommen: 4 Netzzweige. Serienreaktanz und Quelle der "
                             "Trafozweige eintragen.");
    // Stays null if the panel has no such button, and the assertion then stops the case before the
    // pointer is used. The park has a single station, so there is one offer to find.
    QPushButton* offer = nullptr;
    for (QPushButton* button : p.findChildren<QPushButton*>(QStringLiteral("takeStationFaultData"))) offer = button;
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->text(), QStringLiteral("Trafodaten von „TS1“ übernehmen: 1.000 kVA · Pk 10,50 kW · uk 6,0 % · "
                                            "NS-Seite 800,0 V"));
    // One click fills four fields of the fault study. The voltage becomes 800 V because that is
    // the voltage of ac1, the cable of the block at this station.
    offer->click();
    const Json fault = page.studies()["fault"];
    EXPECT_EQ(fault["transformerKva"], 1000);
    EXPECT_EQ(fault["ukPercent"], 6.0);
    EXPECT_EQ(fault["transformerLossKw"], 10.5);
    EXPECT_EQ(fault["voltage"], 800.0);
}

TEST(ElectricalStudiesPanel, LoadFlowRowsPerNode) {
    Json project = plainProject();
    Json studies = defaultElectricalStudies();
    studies["network"]["source"] = "Lastfall Mittag";
    // With 1000 kW over 4 Ω the node voltage solves V² - 20000·V + 4·10⁶ = 0, so V = 19798 V or
    // 99.0 % of 20 kV. The current is 10⁶ / (√3 · 19798) = 29.2 A and the loss 3 · 29.16² · 4 =
    // 10.21 kW, which the grid supplies on top of the load.
    studies["network"]["branches"] = Json::array({Json::object({{"id", "a"}, {"parent", "grid"}, {"kv", 20.0},
        {"rOhm", 4.0}, {"xOhm", 0.0}, {"pKw", 1000.0}, {"qKvar", 0.0}, {"source", "Datenblatt"}})});
    project["electricalDesign"]["studies"] = studies;
    Page page(project);
    ElectricalStudiesPanel& p = *page.panel;
    p.runButton("network")->click();
    EXPECT_EQ(p.resultBox("network")->text(),
              QStringLiteral("Netzbezug 1.010,21 kW · Verluste 10,21 kW · 6 Iterationen\n") +
                  QString::fromUtf8(kLoadFlowScope));
    EXPECT_EQ(p.nodeRows(), QStringList{QStringLiteral("a\n19,798 kV · 99,0 % · 29,2 A · 10,21 kW Verlust")});
}

TEST(ElectricalStudiesPanel, CurveImportPerSideAndTheChart) {
    Page page(plainProject());
    ElectricalStudiesPanel& p = *page.panel;
    // Each row gives a current with its shortest and longest time, split by semicolons and with
    // decimal commas.
    page.curveText = "A;min_s;max_s\n100;0,5;1,0\n1000;0,05;0,1\n";
    p.curveButton("downstream")->click();
    EXPECT_EQ(p.curveButton("downstream")->text(), QStringLiteral("Nachgeordnet: 2 Punkte"));
    // One curve has nothing to be compared with, so the chart waits for the second side.
    EXPECT_TRUE(p.chart()->isHidden());
    page.curveText = "A;min_s;max_s\n100;1,5;3,0\n1000;0,08;0,2\n";
    p.curveButton("upstream")->click();
    EXPECT_EQ(p.curveButton("upstream")->text(), QStringLiteral("Vorgeordnet: 2 Punkte"));
    EXPECT_EQ(page.studies()["protection"]["downstream"].size(), 2u);
    ASSERT_FALSE(p.chart()->isHidden());
    EXPECT_EQ(p.chart()->height(), 240);

    // Counts pixels that match the two line colours exactly. The threshold of 50 asks for drawn
    // curves without tying the case to their precise shape or to the smoothing at their edges.
    const QImage image = p.chart()->grab().toImage();
    int blue = 0, orange = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(0x21, 0x96, 0xF3)) ++blue;
            if (c == QColor(0xFF, 0x98, 0x00)) ++orange;
        }
    }
    EXPECT_GT(blue, 50);
    EXPECT_GT(orange, 50);

    // The data row has two of the three columns. A refused import must leave the points already
    // stored for this side in place.
    page.curveText = "A;min_s;max_s\n100;0,5\n";
    p.curveButton("upstream")->click();
    EXPECT_EQ(p.errorBox()->text(), QStringLiteral("Drei Kennlinienspalten erforderlich."));
    EXPECT_EQ(page.studies()["protection"]["upstream"].size(), 2u);
}

// Deletes the bar at once, so the next check cannot read the old message. With no bar shown this
// deletes a null pointer, which does nothing.
void dismissSnackBar(QWidget* w) { delete currentSnackBar(w); }

// The error box stands below all three sections; with the load flow open it
// is out of view of the button, so a refused run or import also says so in
// the snack bar. A cancelled file pick repeats no earlier refusal.
TEST(ElectricalStudiesPanel, RefusalsReachTheSnackBar) {
    Page page(plainProject());
    ElectricalStudiesPanel& p = *page.panel;
    p.runButton("protection")->click();
    EXPECT_EQ(snackText(&p), "Gerätekennungen, Einstellung und Herstellerquelle beider Kennlinien angeben.");
    dismissSnackBar(&p);

    // Names, source and current range get past the first refusal, so the second run reaches the
    // curves and fails on their number of points, 0 where at least 2 are needed.
    page.type(p.protectionFields(), "downstreamName", QStringLiteral("NH 160 A"));
    page.type(p.protectionFields(), "upstreamName", QStringLiteral("LS 400 A"));
    page.type(p.protectionFields(), "source", QStringLiteral("Kennlinienkatalog 2025"));
    page.type(p.protectionFields(), "minFaultA", QStringLiteral("200"));
    page.type(p.protectionFields(), "maxFaultA", QStringLiteral("1000"));
    p.runButton("protection")->click();
    EXPECT_EQ(snackText(&p), "Kennlinie benötigt 2–1.000 Stützpunkte.");
    dismissSnackBar(&p);

    page.curveText = "A;min_s;max_s\n100;0,5\n";
    p.curveButton("downstream")->click();
    EXPECT_EQ(snackText(&p), "Drei Kennlinienspalten erforderlich.");
    dismissSnackBar(&p);
    // The pick now counts as cancelled. The error box still shows the earlier refusal, but the
    // snack bar must stay empty: the user has attempted nothing new.
    page.curveText.reset();
    p.curveButton("downstream")->click();
    EXPECT_EQ(snackText(&p), "");
    EXPECT_EQ(p.errorBox()->text(), QStringLiteral("Drei Kennlinienspalten erforderlich."));

    p.runButton("network")->click();
    EXPECT_EQ(snackText(&p), "Quelle und Lastfall des Netzes angeben.");
}

TEST(ElectricalStudiesPanel, SelectivityResultAndExport) {
    Page page(plainProject());
    ElectricalStudiesPanel& p = *page.panel;
    page.curveText = "A;min_s;max_s\n100;0,5;1,0\n1000;0,05;0,1\n";
    p.curveButton("downstream")->click();
    page.curveText = "A;min_s;max_s\n100;1,5;3,0\n1000;0,08;0,2\n";
    p.curveButton("upstream")->click();
    page.type(p.protectionFields(), "downstreamName", QStringLiteral("NH 160 A"));
    page.type(p.protectionFields(), "upstreamName", QStringLiteral("LS 400 A"));
    page.type(p.protectionFields(), "source", QStringLiteral("Kennlinienkatalog 2025"));
    page.type(p.protectionFields(), "minFaultA", QStringLiteral("200"));
    // The range ends on the last curve point, 1000 A. There the upstream device trips after 0.08 s
    // at the earliest and the downstream one after 0.1 s at the latest. The ratio 0.08 / 0.1 = 0.8
    // is below the required 1.2, so the time grading is not met.
    page.type(p.protectionFields(), "maxFaultA", QStringLiteral("1000"));
    p.runButton("protection")->click();
    EXPECT_TRUE(p.resultBox("protection")->text().startsWith(
        QStringLiteral("Zeitabstand nicht eingehalten · kleinstes Verhältnis 0,8\n")));
    ASSERT_FALSE(p.exportButton()->isHidden());
    p.exportButton()->click();
    EXPECT_EQ(page.savedName, QStringLiteral("Vantero-Elektrische-Studie.json"));
    ASSERT_TRUE(page.saved.has_value());
    EXPECT_EQ((*page.saved)["project"]["title"], "Halle 3");
    // The export holds the unrounded ratio. The expected value is written as the same division, so
    // that the exact comparison of doubles holds.
    EXPECT_EQ((*page.saved)["protection"]["minimumRatio"].get<double>(), 0.08 / 0.1);
    // Studies that were not run are exported as null, so the key is present and a reader can tell
    // that there is no result.
    EXPECT_TRUE((*page.saved)["fault"].is_null());
    EXPECT_TRUE((*page.saved)["network"].is_null());
}

TEST(ElectricalStudiesPanel, RefusedTextStaysAtTheField) {
    Page page(plainProject());
    ElectricalStudiesPanel& p = *page.panel;
    GermanNumberField* source = page.field(p.networkFields(), "source");
    QLineEdit* edit = source->lineEdit();
    // Key presses go to the edit inside the field, and each one is stored at once while the text
    // is within the limit of 1500 characters.
    edit->setFocus();
    QTest::keyClicks(edit, QString(1500, QLatin1Char('x')));
    EXPECT_EQ(page.studies()["network"]["source"].get<std::string>().size(), 1500u);
    // Taken at exactly 1500 characters, so the next key is the first one refused. It must cause no
    // store, not even one of the old text.
    const int stores = page.stores;
    QTest::keyClicks(edit, QStringLiteral("y"));
    EXPECT_EQ(page.stores, stores);
    EXPECT_EQ(page.studies()["network"]["source"].get<std::string>().size(), 1500u);
    EXPECT_EQ(source->shownError(), QStringLiteral("Netzmodellquelle: Text mit höchstens 1.500 Zeichen erforderlich."));
    // The refused character stays in the edit beside its error message, so the user can shorten
    // the text. Field and stored record differ until then.
    EXPECT_EQ(edit->text().size(), 1501);
}

}  // namespace
}  // namespace vantero
