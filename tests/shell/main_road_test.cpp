// The first plant of a new installer, offscreen over a fresh data folder with
// the real controller, calculation and report export: new project, roof by
// dimensions, modules placed and adopted, own copies of the shipped module
// and inverter, a proposal adopted, a storage, "Berechnen", the customer
// report, and the same result after the program starts again.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/manufacturer_catalog.hpp"
#include "catalog/ui/editor_test_steps.hpp"
#include "catalog/ui/product_datasheet_editor.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "design/electrical_selection.hpp"
#include "design/string_design_screen_state.hpp"
#include "design/ui/string_design_screen.hpp"
#include "document/project_document.hpp"
#include "fake_workspace.hpp"
#include "geodata/map_sources.hpp"
#include "modal_dialog_answers.hpp"
#include "planner/ui/area_from_dimensions_dialog.hpp"
#include "planner/ui/building_check_panel.hpp"
#include "planner/ui/planner_page.hpp"
#include "planner/ui/planner_side_panels.hpp"
#include "results/ui/results_page.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/controller_model.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_fields.hpp"
#include "shell/map/map_fixture.hpp"
#include "shell/new_project_wizard.hpp"
#include "shell/project_input_form.hpp"
#include "shell/report_page.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/project_store.hpp"
#include "workspace/workspace_calculation.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using test::answerNextModal;
using test::typeInto;
using vantero::testing::settleEvents;

// The catalog id, which the module combo boxes hold as their value. The inverter below is looked
// up by its visible row title instead, so a new wording in the catalog breaks that search.
constexpr const char* kShippedModule = "hk-modul-mono-450";
constexpr const char* kShippedInverter = "Hybrid-Wechselrichter 10 kW dreiphasig";

// Matches the exact button text and takes the first hit. Visibility is judged relative to root, so
// a button on a page that is itself not shown still counts; without a match the caller gets null
// and has to assert.
QPushButton* buttonNamed(QWidget* root, const QString& text) {
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisibleTo(root)) return b;
    }
    return nullptr;
}

// Finds the combo through its caption label, as a user would, and does not look at visibility. The
// first combo with such a label wins, so a caption used twice below root would be ambiguous.
LabelledCombo* comboCaptioned(QWidget* root, const QString& caption) {
    for (LabelledCombo* combo : root->findChildren<LabelledCombo*>()) {
        for (QLabel* label : combo->findChildren<QLabel*>()) {
            if (label->text() == caption) return combo;
        }
    }
    return nullptr;
}

// The texts come in the order of the object tree. Comparing two of these lists therefore compares
// the order of the labels as well as their wording.
QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root)) texts << label->text();
    }
    return texts;
}

// The figures a customer reads first, as canonical JSON.
std::string keyFigures(const Json& result) {
    // Canonical JSON makes the figures one string, so the run before and the run after the restart
    // can be compared with a plain equality check.
    Json figures = Json::object();
    for (const char* path : {"year1.totals.pv", "year1.totals.selfConsumptionRate", "year1.totals.charge", "kwp"}) {
        figures[path] = readValueAtPath(result, path);
    }
    return canonicalJson(figures);
}

class MainRoad : public test::WorkspaceFixture {
protected:
    vantero::testing::TileServer tiles;
    test::ScriptedFileDialogs files;

    void SetUp() override {
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        // The shipped fields: the plant form is built from them.
        fs::copy_file(fs::path(assetsDirectory()) / "form_fields.json", assets / "form_fields.json",
                      fs::copy_options::overwrite_existing);
        // The order matters on both sides: the form fields must lie in the assets folder before
        // the program starts, and the tile hosts below are written through the store of the
        // controller that exists only after it.
        start();
        // Map tiles from this machine only.
        writeSetting(controller->store(), kSettingEsriTileHost, tiles.host() + "/esri");
        writeSetting(controller->store(), kSettingOsmTileHost, tiles.host() + "/osm");
        setFileDialogs(&files);
    }
    void TearDown() override {
        // The program holds a plain pointer to the fixture's member, so it has to let go before
        // the fixture is destroyed.
        setFileDialogs(nullptr);
        WorkspaceFixture::TearDown();
    }

    // Switches the section and lets the events settle before reading the page. The cast yields
    // null if the section shows a different kind of page, which is why each caller asserts the
    // pointer before using it.
    template <class Page>
    static Page* open(WorkspaceScreen& screen, int section) {
        screen.selectWorkspaceSection(section);
        settleEvents();
        return qobject_cast<Page*>(screen.pageFrame()->page());
    }

    // The search runs in the background, so the helper pumps the dispatcher until the page is no
    // longer busy. A failed ASSERT leaves only this helper and not the calling test; the callers
    // therefore check the cards or the error text themselves.
    void runProposal(StringDesignScreen& page) {
        page.runButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([&] { return !page.state()->busy(); }));
        settleEvents();
    }
};

// The product editor as a planner answers it for an own copy: what the
// shipped draft leaves open is filled in, then the data-sheet values are
// confirmed as checked today. The shipped inverters' 20 A per tracker
// already take the module's short-circuit current at 70 °C times 1,25
// (17,75 A), so an inverter copy needs nothing more.
int answerOwnCopy(QDialog& d) {
    // Casting to a reference throws if the page runs some other dialog, so a wrong dialog cannot
    // pass for an answered one.
    auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
    ProductDatasheetEditor* sheet = dialog.datasheetEditor();
    if (dialog.working()["category"] == "module") {
        // The shipped data sheet leaves the reverse current out: 0 is "unknown".
        typeInto(sheet->valueField(QStringLiteral("block"), "maxReverseCurrent"), QStringLiteral("0"));
    }
    typeInto(sheet->valueField(QStringLiteral("block"), "checkedAt"), QStringLiteral("2026-03-15"));
    // A click toggles the box, so it is sent only while the box is still open; otherwise it would
    // take an existing confirmation back.
    if (!sheet->reviewedBox()->isChecked()) sheet->reviewedBox()->click();
    dialog.trySave();
    // An empty message means that saving raised no complaint; any text appears in the failure
    // output.
    EXPECT_EQ(test::snackText(&dialog), "");
    // Hands back the code the dialog holds after trySave instead of a fixed acceptance, so a
    // refused save is not reported to the page as a success.
    return dialog.result();
}

// Runs the program twice in one test. The inner block is the first life, and only the project id,
// the key figures and the shown label texts leave it; the second life has to reproduce all three
// from the data folder.
TEST_F(MainRoad, FromANewProjectToTheCustomerReportAndTheSameResultAfterARestart) {
    std::string projectId;
    std::string figures;
    QStringList shownResult;
    {
        // The model takes the controller over from the fixture, so from here on it is reached
        // through c. Screen and model are destroyed at the end of the block, before start() sets
        // up the second life.
        ControllerModel model(std::move(controller));
        WorkspaceController& c = *model.workspaceController();
        WorkspaceScreen screen(model);
        // The same size is used after the restart, so the lists of visible labels are taken under
        // equal conditions.
        screen.resize(1440, 900);
        screen.show();
        settleEvents();

        // "Neues Projekt": a home with the few values of the second step.
        const std::string before = c.projectId();
        // Ids come from the clock, so it is moved on first; otherwise the new project could get
        // the id of the one already open.
        tick();
        // Registered before the click that opens the wizard, because the answer must be waiting
        // when the modal dialog appears.
        answerNextModal<NewProjectWizard>([](NewProjectWizard& wizard) {
            wizard.kindCard("home")->click();
            // The same button serves both steps: this click goes on to the second step, the one
            // after the fields finishes the wizard.
            wizard.primaryButton()->click();
            wizard.nameField()->setText(QStringLiteral("Familie Sonne"));
            wizard.consumptionField()->setText(QStringLiteral("4500"));
            wizard.priceField()->setText(QStringLiteral("0,35"));
            wizard.monthField()->setText(QStringLiteral("2026-06"));
            wizard.primaryButton()->click();
        });
        screen.newProjectButton()->click();
        settleEvents();
        projectId = c.projectId();
        ASSERT_NE(projectId, before);
        ASSERT_EQ(c.project()["meta"]["customerName"], Json("Familie Sonne"));

        // Projekt: the building's address.
        ProjectInputForm* customer = nullptr;
        // The same form class is used for the project data and for the plant data; projectPart()
        // tells them apart.
        for (ProjectInputForm* form : screen.findChildren<ProjectInputForm*>()) {
            if (form->projectPart()) customer = form;
        }
        ASSERT_NE(customer, nullptr);
        typeInto(customer->field("meta.customerStreet")->numberField(), QStringLiteral("Sonnenweg 3"));
        typeInto(customer->field("meta.customerCity")->numberField(), QStringLiteral("34117 Kassel"));
        settleEvents();
        ASSERT_EQ(c.project()["meta"]["customerCity"], Json("34117 Kassel"));
        // The site before any area: the reference place Kassel.
        QComboBox* places = nullptr;
        for (QComboBox* box : customer->findChildren<QComboBox*>()) {
            if (box->placeholderText() == QStringLiteral("Referenzort")) places = box;
        }
        ASSERT_NE(places, nullptr);
        // findText gives -1 for a missing entry, which the assertion below catches before the
        // index is used.
        const int kassel = places->findText(QStringLiteral("Kassel"));
        ASSERT_GE(kassel, 0);
        places->setCurrentIndex(kassel);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the form react.
        emit places->activated(kassel);
        settleEvents();
        ASSERT_EQ(c.project()["location"]["city"], Json("Kassel"));

        // Dachplaner: a 10 m × 6 m south roof at 35° by its dimensions, the
        // shipped module, placed and adopted.
        auto* planner = open<PlannerPage>(screen, 1);
        ASSERT_NE(planner, nullptr);
        answerNextModal<AreaFromDimensionsDialog>([](AreaFromDimensionsDialog& dialog) {
            // In the order of the dialog's fields: 10 m, 6 m, 35° of pitch, and 0 for south.
            const char* values[] = {"10", "6", "35", "0"};
            for (int i = 0; i < 4; ++i) typeInto(dialog.field(i), QString::fromUtf8(values[i]));
            dialog.createButton()->click();
        });
        QPushButton* byDimensions = buttonNamed(planner->sidePanels(), QStringLiteral("Dachfläche über Maße"));
        ASSERT_NE(byDimensions, nullptr);
        byDimensions->click();
        settleEvents();
        ASSERT_EQ(planner->state()->planner["roofs"].size(), 1u);
        LabelledCombo* moduleCombo =
            comboCaptioned(planner->sidePanels(), QStringLiteral("Modul für die Dachbelegung"));
        ASSERT_NE(moduleCombo, nullptr);
        test::choose(moduleCombo, QString::fromUtf8(kShippedModule));
        settleEvents();
        planner->placeButton()->click();
        // Placing runs in the background. layoutBusy only says that the run has ended, so
        // layoutReady is checked separately before the layout is adopted.
        ASSERT_TRUE(dispatcher->runUntil([&] { return !planner->state()->layoutBusy; }));
        settleEvents();
        ASSERT_EQ(planner->state()->planner["layoutReady"], Json(true));
        planner->adoptButton()->click();
        settleEvents();
        // The 24 follows from this roof, this module and the planner's placing rules together; a
        // change to one of them may rightly move the number.
        ASSERT_TRUE(numberIs(c.project()["system"]["moduleCount"], 24)) << canonicalJson(c.project()["system"]);

        // The building check, confirmed for the adopted roof state.
        planner = open<PlannerPage>(screen, 1);
        ASSERT_NE(planner, nullptr);
        ASSERT_TRUE(dispatcher->runUntil([&] { return !planner->state()->layoutBusy; }));
        settleEvents();
        BuildingCheckPanel* check = planner->buildingCheck();
        // The panel's fields are keyed by project, so the source field is found under the project
        // id followed by ":browserWorkflow:source".
        const QString key = QString::fromStdString(projectId) + QStringLiteral(":browserWorkflow:");
        const auto checkField = [&](const char* name) { return check->field(key + QLatin1String(name)); };
        typeInto(qobject_cast<GermanNumberField*>(checkField("source")), QStringLiteral("Aufmaß vor Ort"));
        typeInto(qobject_cast<GermanNumberField*>(checkField("sourceDate")), QStringLiteral("2026-03-15"));
        test::choose(qobject_cast<LabelledCombo*>(checkField("method")), QStringLiteral("measured"));
        for (const char* name : {"buildingChecked", "obstaclesChecked"}) {
            // Each box is looked up after the previous click has settled, so the second one is not
            // reached through a pointer from before the first click.
            checkField(name)->findChild<QCheckBox*>()->click();
            settleEvents();
        }
        check->confirmButton()->click();
        settleEvents();
        // The message after the macro is evaluated only when the assertion fails, that is when an
        // error is present, so reading the optional there is valid.
        ASSERT_FALSE(check->error().has_value()) << *check->error();

        // Verschaltung: the shipped module awaits its review; its own copy
        // and an own copy of the refused hybrid inverter give a proposal.
        auto* strings = open<StringDesignScreen>(screen, 2);
        ASSERT_NE(strings, nullptr);
        // From here the page hands its product dialogs to answerOwnCopy, first for the module and
        // later for the inverter.
        strings->setDialogRunner(answerOwnCopy);
        EXPECT_EQ(strings->moduleChoice()->currentValue(), QString::fromUtf8(kShippedModule));
        runProposal(*strings);
        EXPECT_EQ(strings->errorHint()->text(), QStringLiteral("Produktprüfung offen."));
        ASSERT_TRUE(strings->ownProductOffer()->isVisibleTo(strings));
        strings->ownProductButton()->click();
        settleEvents();
        // Creating the copy also makes it the chosen module, so the combo now holds a new id that
        // the catalog must know.
        const std::string ownModule = strings->moduleChoice()->currentValue().toStdString();
        ASSERT_NE(ownModule, kShippedModule);
        ASSERT_NE(findCatalogArticle(c.catalog(), ownModule), nullptr);

        // With the reviewed module the search gets as far as result cards, but the shipped
        // inverter is still among the rejected rows, and its row offers the own copy.
        runProposal(*strings);
        ASSERT_NE(strings->resultCards(), nullptr) << strings->errorHint()->text().toStdString();
        QPushButton* ownInverter = nullptr;
        for (QWidget* row : strings->resultCards()->findChildren<QWidget*>(QStringLiteral("rejectionRow"))) {
            if (row->findChild<QLabel*>(QStringLiteral("rowTitle"))->text() == QString::fromUtf8(kShippedInverter)) {
                ownInverter = row->findChild<QPushButton*>(QStringLiteral("createOwnProduct"));
            }
        }
        // On failure the message lists what the cards showed, which tells a missing row from a
        // missing button.
        ASSERT_NE(ownInverter, nullptr) << labelTexts(strings->resultCards()).join('\n').toStdString();
        // Every new id comes from the clock, which stands still here.
        tick();
        ownInverter->click();
        settleEvents();

        runProposal(*strings);
        ASSERT_NE(strings->resultCards(), nullptr) << strings->errorHint()->text().toStdString();
        auto* tile = strings->resultCards()->findChild<CollapsibleGroup*>(QStringLiteral("proposalTile"));
        ASSERT_NE(tile, nullptr) << labelTexts(strings->resultCards()).join('\n').toStdString();
        // The tile is opened before its adopt button is used.
        tile->setOpen(true);
        tile->findChild<QPushButton*>(QStringLiteral("adoptProposal"))->click();
        settleEvents();
        ASSERT_TRUE(isElectricalSelectionCurrent(c.project()));
        // The project must carry the own copy, not the shipped module the planner started with.
        EXPECT_EQ(c.project()["electrical"]["module"]["id"], Json(ownModule));

        // Anlage & Verbrauch: a storage of 10,2 kWh and 5 kW, then "Berechnen".
        ProjectInputForm* plant = nullptr;
        screen.selectWorkspaceSection(3);
        settleEvents();
        for (ProjectInputForm* form : screen.findChildren<ProjectInputForm*>()) {
            if (!form->projectPart()) plant = form;
        }
        ASSERT_NE(plant, nullptr);
        QCheckBox* storage = nullptr;
        for (QCheckBox* box : plant->findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("Batteriespeicher einplanen")) storage = box;
        }
        ASSERT_NE(storage, nullptr);
        storage->click();
        settleEvents();
        // The battery fields are asked for only after the storage box has been ticked and the
        // events have settled.
        ASSERT_NE(plant->field("battery.usableKwh"), nullptr);
        typeInto(plant->field("battery.usableKwh")->numberField(), QStringLiteral("10,2"));
        typeInto(plant->field("battery.powerKw")->numberField(), QStringLiteral("5"));
        settleEvents();
        ASSERT_EQ(c.project()["battery"]["enabled"], Json(true));

        screen.calculateButton()->click();
        // A message also ends the wait, so a refused calculation fails at once with its text below
        // instead of running into the time limit.
        ASSERT_TRUE(dispatcher->runUntil(
            [&] { return !c.calculating && (c.lastResult.has_value() || currentSnackBar(&screen) != nullptr); }));
        settleEvents();
        ASSERT_TRUE(c.lastResult.has_value()) << test::snackText(&screen);
        ASSERT_EQ(c.status(), kStatusCalculated);
        // Only a reference into the controller's last result, so it must not be used after another
        // calculation.
        const Json& result = *c.lastResult;
        // The result carries the project it was calculated from; "10,2" typed the German way has
        // to arrive there as the number 10.2.
        EXPECT_TRUE(jsonEquals(readValueAtPath(result, "project.battery.usableKwh"), Json(10.2)));
        EXPECT_TRUE(jsonEquals(readValueAtPath(result, "project.battery.powerKw"), Json(5)));
        // Energy going into the storage shows that the battery took part in the simulation and was
        // not merely stored as input.
        EXPECT_GT(readNumber(readValueAtPath(result, "year1.totals.charge")), 0.0);
        EXPECT_GT(readNumber(readValueAtPath(result, "year1.totals.pv")), 0.0);
        figures = keyFigures(result);
        auto* results = open<ResultsPage>(screen, 5);
        ASSERT_NE(results, nullptr);
        shownResult = labelTexts(results);
        // Makes sure the list holds a real result line; otherwise the comparison after the restart
        // could succeed on two pages without any result.
        ASSERT_TRUE(shownResult.contains(QStringLiteral("Erzeugung im ersten Jahr")));

        // Bericht: the customer report as a PDF file.
        auto* report = open<ReportPage>(screen, 9);
        ASSERT_NE(report, nullptr);
        const fs::path pdf = dir.path() / "Kundenbericht.pdf";
        // The scripted dialog returns this path as the user's choice, while files.suggested keeps
        // the name that the page proposed.
        files.answer = QString::fromStdString(pdf.string());
        report->customerReportButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([&] { return !screen.exportingReport(); }));
        settleEvents();
        ASSERT_TRUE(fs::exists(pdf)) << test::snackText(&screen);
        EXPECT_EQ(test::snackText(&screen), "Gespeichert: Kundenbericht.pdf");
        EXPECT_TRUE(files.suggested.endsWith(QStringLiteral(".pdf"))) << files.suggested.toStdString();
        // The first five bytes of a PDF file, so an empty file or an error text under this name
        // does not pass.
        EXPECT_EQ(test::fileBytes(pdf.string()).substr(0, 5), "%PDF-");

        bool saved = false;
        std::exception_ptr saveError;
        // Saving runs in the background. Without this wait the second life could read a folder
        // that lacks the last changes; a null exception pointer means the save succeeded.
        c.awaitPendingSave([&](std::exception_ptr error) {
            saved = true;
            saveError = error;
        });
        ASSERT_TRUE(dispatcher->runUntil([&] { return saved; }));
        ASSERT_FALSE(saveError);
    }

    // The program starts again on the same data folder.
    start();
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.resize(1440, 900);
    screen.show();
    settleEvents();
    EXPECT_EQ(c.projectId(), projectId);
    // Nothing has been calculated in this second life, so the result can only come from the data
    // folder.
    ASSERT_TRUE(model.hasResult());
    EXPECT_EQ(keyFigures(*c.lastResult), figures);
    auto* results = open<ResultsPage>(screen, 5);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->findChild<QLabel*>(QStringLiteral("resultAbsenceReason")), nullptr);
    // Compares each visible text in order, so a result that is stored correctly but shown
    // differently is noticed too.
    EXPECT_EQ(labelTexts(results), shownResult);
}

}  // namespace
}  // namespace vantero
