// "Produktdatenblätter" offscreen on a started workspace.
#include "catalog/ui/product_datasheets_panel.hpp"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "catalog/product_datasheets.hpp"
#include "shell/controller_model.hpp"
#include "shell/form_cards.hpp"
#include "workspace/workspace_controller.hpp"
#include "catalog/datasheet_fixtures.hpp"
#include "workspace/workspace_fixture.hpp"

#include "catalog_ui_application.hpp"

namespace vantero {
namespace {

// Drives the data-sheet panel against a running workspace in which one module is planned and its
// PDF already lies on disk. The fixture hands its controller to a ControllerModel, opens the panel
// on that model and counts finished preparations in a callback. The tests then read the status
// line, the rows and the button. Saving and preparing run on the fixture's dispatcher and
// scheduler, so waiting means polling while the clock is moved on by the autosave delay.
const std::string kSheet = "%PDF-1.7\nPanel\n%%EOF\n";


// Three rounds, since handling one event can post another, such as a layout request, that a single
// pass might leave in the queue.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class DatasheetsPanel : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        test::ensureCatalogUiApplication();
        WorkspaceFixture::SetUp();
        start();
        test::planSheetModule(*controller, "Panelmodul", kSheet);
        // The controller moves into the model here, so the planning step above has to come first;
        // from now on it is reached through c().
        model = std::make_unique<ControllerModel>(std::move(controller));
        waitSaved();
        const auto folder = support / kDefaultCompanyId / "product-datasheets";
        std::filesystem::create_directories(folder);
        // The PDF is filed under the SHA-256 of its own bytes, so name and content agree when the
        // checksum is compared.
        test::writeBytes((folder / (sha256Hex(kSheet) + ".pdf")).string(), kSheet);
    }
    void TearDown() override {
        // The panel goes first because it was built on a reference to the model; the save is
        // awaited while the model still exists, as c() goes through it.
        panel.reset();
        waitSaved();
        model.reset();
    }
    void waitSaved() {
        EXPECT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return !c().saveRunning();
        }));
    }
    WorkspaceController& c() { return *model->workspaceController(); }
    ProductDatasheetsPanel& open(bool exporting = false) {
        panel = std::make_unique<ProductDatasheetsPanel>(*model, exporting, [this] { ++prepared; });
        panel->resize(700, 500);
        panel->show();
        settle();
        return *panel;
    }
    void prepareAndWait() {
        const int before = prepared;
        panel->prepareButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return prepared > before || !c().preparingDatasheets;
        }));
        settle();
    }
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<ProductDatasheetsPanel> panel;
    int prepared = 0;
};

TEST_F(DatasheetsPanel, NeverPreparedShowsTheExportHintAndNoRows) {
    ProductDatasheetsPanel& p = open();
    EXPECT_FALSE(p.tile()->isOpen());
    EXPECT_EQ(p.statusLine(), "Datenblätter werden beim Export automatisch ergänzt.");
    EXPECT_TRUE(p.rowTexts().isEmpty());
    EXPECT_TRUE(p.prepareButton()->isEnabled());
}

TEST_F(DatasheetsPanel, PreparationShowsProgressThenSummaryAndRows) {
    ProductDatasheetsPanel& p = open();
    p.tile()->setOpen(true);
    p.prepareButton()->click();
    // Checked before the dispatcher runs again, so the panel is seen while the preparation is
    // still under way.
    EXPECT_FALSE(p.prepareButton()->isEnabled());
    EXPECT_EQ(p.statusLine(), "Produktdatenblätter prüfen …");
    ASSERT_TRUE(dispatcher->runUntil([&] {
        scheduler.advance(kAutosaveDelay);
        return prepared == 1;
    }));
    settle();
    EXPECT_EQ(p.statusLine(), "1 von 2 Produkten mit Datenblatt · 1 offen");
    const QStringList rows = p.rowTexts();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], "Panelmodul · Original-PDF mit Katalog-Prüfsumme abgeglichen.");
    EXPECT_EQ(rows[1], "Modell und Stückzahl offen · Hersteller und Modell zuerst auswählen.");
    EXPECT_TRUE(p.prepareButton()->isEnabled());

    // Another module model: the record is no longer current.
    model->setProjectField("planner.moduleId", "anderes-modul");
    settle();
    EXPECT_EQ(p.statusLine(), "Datenblätter werden beim Export automatisch ergänzt.");
    EXPECT_TRUE(p.rowTexts().isEmpty());
}

TEST_F(DatasheetsPanel, HostExportDisablesTheButton) {
    ProductDatasheetsPanel& p = open(true);
    EXPECT_FALSE(p.prepareButton()->isEnabled());
    p.setExporting(false);
    EXPECT_TRUE(p.prepareButton()->isEnabled());
}

}  // namespace
}  // namespace vantero
