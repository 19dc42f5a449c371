// "Konfigurationen für Quotara exportieren" offscreen on a started
// workspace: preparing, prepared with one tile per configuration, a
// cancelled folder picker, the written folder, and a failed preparation.
// The preparation and the package are quick stand-ins; worker answers
// arrive when the test runs the manual dispatcher.
#include "handover/ui/configuration_export_dialog.hpp"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "handover/configuration_fixture.hpp"
#include "handover/ui/login_test_support.hpp"
#include "handover/ui/offer_folder_view.hpp"
#include "shell/form_cards.hpp"
#include "shell/modal_dialog_answers.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// Both hints are compared word for word with what the dialog shows, so a changed text there has to
// be changed here too.
const QString kQuoteReturnHint = QStringLiteral(
    "Für die spätere Kostenrückgabe die gewählte Speichergröße als Variante speichern und einzeln an Quotara "
    "übergeben.");
const QString kAssumptionHint = QStringLiteral(
    "Die Speichergrößen sind Planungsannahmen. Konkrete Speicherprodukte, Kompatibilität und Angebotspreise "
    "anschließend ergänzen. Die Ausgangsplanung bleibt erhalten.");

// Visibility is judged relative to the dialog, so a hint counts as shown when nothing between it
// and the dialog is hidden. Empty boxes are left out, and the order follows the widget tree.
QStringList visibleHints(QWidget& dialog) {
    QStringList texts;
    for (HintBox* box : dialog.findChildren<HintBox*>())
        if (box->isVisibleTo(&dialog) && !box->text().isEmpty()) texts << box->text();
    return texts;
}

class ConfigurationExportDialogTest : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        // Widgets need a running Qt application, so this comes before everything else.
        test::ensureLoginUiApplication();
        WorkspaceFixture::SetUp();
        start();
        createExampleProject(*controller);
        // Registers a member of the fixture, which is why TearDown has to take it out again before
        // the member is destroyed.
        setFileDialogs(&files);
        fs::create_directories(chosen);
    }
    void TearDown() override {
        // Opens the gate first, so that a preparation still waiting there can finish. The dialog
        // goes next, because it refers to the controller that the base class then takes down.
        gate->open();
        dialog.reset();
        setFileDialogs(nullptr);
        WorkspaceFixture::TearDown();
    }

    // With calculate set, the program's own preparation runs; otherwise a quick one that waits at
    // the gate. The rows are used only for storage sizes, as variants take the list the controller
    // already holds.
    ConfigurationExportDialog& open(Json rows, bool storage, bool calculate = false) {
        ConfigurationExportOptions options;
        if (!calculate) options.prepare = test::quickPreparation(gate);
        options.datasheetClients = []() -> std::unique_ptr<DatasheetHttpClient> {
            // Fetching a datasheet fails at once, so no test depends on a network.
            throw std::runtime_error("kein Netz im Test");
        };
        // The package is just the project number, as the tests look at the number of files and not
        // at their content.
        options.buildPackage = [](const Json& input, const ExportFonts&) { return writeJson(input["projectId"]); };
        std::shared_ptr<const Json> held =
            storage ? std::make_shared<const Json>(std::move(rows)) : controller->variantResults;
        // The callback that always returns true and the options are handed over for the whole life
        // of the dialog, so they capture nothing local except the shared gate.
        dialog = std::make_unique<ConfigurationExportDialog>(*controller, held, storage, [] { return true; },
                                                             std::move(options));
        dialog->show();
        test::settle();
        return *dialog;
    }
    Json twoSizes() const {
        const Json project = controller->project();
        return Json::array({test::storageRow(project, "0", false, 0), test::storageRow(project, "8", true, 8)});
    }
    // The assertion ends only this helper. The calling test goes on after a timeout and then fails
    // at its own expectations.
    void runUntil(const std::function<bool()>& condition) {
        ASSERT_TRUE(dispatcher->runUntil(condition));
        test::settle();
    }

    test::ScriptedFileDialogs files;
    fs::path chosen = dir.path() / "Exporte";
    // Shared with the preparation, which may still hold the gate when the test is already done
    // with it.
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    std::unique_ptr<ConfigurationExportDialog> dialog;
};

TEST_F(ConfigurationExportDialogTest, TwoSizesArePreparedShownAndWrittenIntoANewFolder) {
    ConfigurationExportDialog& d = open(twoSizes(), true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Konfigurationen für Quotara exportieren"));
    EXPECT_TRUE(d.state().busy);
    EXPECT_TRUE(d.statusLabel()->isVisibleTo(&d));
    EXPECT_FALSE(d.exportButton()->isEnabled());
    EXPECT_EQ(d.closeButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(visibleHints(d), (QStringList{kQuoteReturnHint, kAssumptionHint}));
    // The gate is still closed, so the run stands still at the first configuration and its
    // progress text can be read reliably.
    runUntil([&] { return d.statusLabel()->text().startsWith(QStringLiteral("1/2")); });
    EXPECT_EQ(d.statusLabel()->text(), QStringLiteral("1/2 · Speicher 0 · Planung berechnen …"));

    gate->open();
    runUntil([&] { return !d.state().busy; });
    // Ends the test here if a tile is missing, since the lines below access both by position.
    ASSERT_EQ(d.tiles().size(), 2u);
    EXPECT_EQ(d.tiles()[0]->header()->text(), QStringLiteral("1. Speicher 0"));
    EXPECT_EQ(d.tiles()[1]->header()->text(), QStringLiteral("2. Speicher 8"));
    EXPECT_EQ(d.tiles()[1]->subtitle(), QStringLiteral("3 Positionen · 0 Datenblätter"));
    // Only the first tile starts open.
    EXPECT_TRUE(d.tiles()[0]->isOpen());
    EXPECT_FALSE(d.tiles()[1]->isOpen());
    EXPECT_FALSE(d.statusLabel()->isVisibleTo(&d));
    EXPECT_TRUE(d.exportButton()->isEnabled());
    // The picture is for looking at; no expectation depends on it.
    d.grab().save(QStringLiteral("/tmp/configuration_export_prepared.png"));

    // A cancelled picker returns to the prepared dialog without a message.
    files.answer.reset();
    d.exportButton()->click();
    test::settle();
    EXPECT_FALSE(d.state().busy);
    EXPECT_EQ(d.state().errorText, "");
    EXPECT_TRUE(d.exportButton()->isEnabled());
    // Cancelling must not leave an empty export folder behind.
    EXPECT_TRUE(fs::is_empty(chosen));

    files.answer = QString::fromStdString(chosen.string());
    d.exportButton()->click();
    // Waits for either outcome, so a failed export shows its message and not just a timeout. The
    // check for an empty error then has to come before the folder is read.
    runUntil([&] { return d.writtenFolder().has_value() || !d.state().errorText.empty(); });
    ASSERT_EQ(d.state().errorText, "");
    const fs::path folder = *d.writtenFolder();
    // The files go into a new folder directly below the chosen one, one file for each
    // configuration.
    EXPECT_EQ(folder.parent_path(), chosen);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    // The result takes the place of the hint about planning assumptions, while the hint about the
    // quote return stays.
    EXPECT_EQ(visibleHints(d),
              (QStringList{kQuoteReturnHint,
                           QStringLiteral("2 Quotara-Dateien gespeichert. Jede Datei kann einzeln eingelesen werden.")}));
    EXPECT_EQ(d.folderLabel()->text(), QString::fromStdString(folder.string()));
    EXPECT_TRUE(d.folderLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // After writing, the dialog can only be closed; a further export needs a new dialog.
    EXPECT_FALSE(d.exportButton()->isVisibleTo(&d));
    EXPECT_EQ(d.closeButton()->text(), QStringLiteral("Schließen"));
    d.grab().save(QStringLiteral("/tmp/configuration_export_written.png"));
}

// The program's own preparation: each tile holds the offer folder of its
// configuration, and a choice made there reaches the package.
TEST_F(ConfigurationExportDialogTest, EachTileShowsTheOfferFolderOfItsConfiguration) {
    // The last argument selects the real calculation, so there is no gate to open.
    ConfigurationExportDialog& d = open(twoSizes(), true, true);
    runUntil([&] { return !d.state().busy; });
    ASSERT_EQ(d.state().errorText, "");
    ASSERT_EQ(d.tiles().size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        // The numbers depend on the calculation, so the expected subtitle is built from the
        // prepared job and not written out as in the quick case.
        const Json& prepared = d.state().job->prepared[k]["prepared"];
        EXPECT_EQ(d.tiles()[k]->subtitle(),
                  QString::number(prepared["materials"]["summary"]["positions"].get<int>()) +
                      QStringLiteral(" Positionen · ") + QString::number(prepared["sheets"].size()) +
                      QStringLiteral(" Datenblätter"));
        EXPECT_NE(d.tiles()[k]->findChild<OfferFolderView*>(), nullptr);
    }
    // The second tile starts closed and is opened so that its folder appears in the picture.
    d.tiles()[1]->setOpen(true);
    test::settle();
    d.grab().save(QStringLiteral("/tmp/configuration_export_offer_folders.png"));
}

// The variant page hands in its rows by reference; the dialog must keep
// the controller's own list, or every check would call it a new comparison.
TEST_F(ConfigurationExportDialogTest, TheVariantPageOpensTheDialogOnTheComparedList) {
    const std::string firstId = controller->projectId();
    tick();
    controller->createVariant("Variante 2");
    controller->saveProjectNow();
    // The rows are built in the form the comparison uses: number, name and the complete project of
    // each variant.
    Json rows = Json::array();
    for (const GroupVariant& entry : controller->listGroupVariants()) {
        rows.push_back(Json{{"id", entry.id}, {"name", entry.name}, {"project", entry.project}});
    }
    controller->variantResults = std::make_shared<const Json>(std::move(rows));
    // Starts with a text, so the test fails if the dialog never opens and the answer below never
    // runs.
    std::string error = "nicht geöffnet";
    std::size_t tiles = 0;
    // Has to be set up before the dialog is shown, because the modal call returns only after the
    // dialog is closed. The reject at the end does that.
    test::answerNextModal<ConfigurationExportDialog>([&](ConfigurationExportDialog& d) {
        // The limit is generous because the real calculation runs for both variants.
        dispatcher->runUntil([&] { return !d.state().busy; }, std::chrono::minutes(2));
        error = d.state().errorText;
        tiles = d.tiles().size();
        d.reject();
    });
    showConfigurationsExportDialog(nullptr, *controller, *controller->variantResults, [] { return true; });
    EXPECT_EQ(error, "");
    EXPECT_EQ(tiles, 2u);
    // Creating the variant made it the current project, so the two compared entries are different
    // projects.
    EXPECT_NE(firstId, controller->projectId());
}

TEST_F(ConfigurationExportDialogTest, AFailedPreparationLeavesTheExportDisabled) {
    // Only one configuration is in the list, and a comparison needs two.
    controller->variantResults = std::make_shared<const Json>(
        Json::array({Json{{"id", controller->projectId()}, {"name", "Ausgangsplanung"}, {"project", controller->project()}}}));
    // The empty rows are ignored, since without storage the dialog takes the controller's list.
    ConfigurationExportDialog& d = open(Json(), false);
    runUntil([&] { return !d.state().busy; });
    EXPECT_EQ(d.errorLabel()->text(), QString::fromUtf8(kCompareTwoConfigurationsFirst));
    EXPECT_TRUE(d.errorLabel()->isVisibleTo(&d));
    EXPECT_TRUE(d.tiles().empty());
    EXPECT_FALSE(d.exportButton()->isEnabled());
    // The quote return hint is shown for variants too.
    EXPECT_TRUE(visibleHints(d).contains(kQuoteReturnHint));
    // This hint speaks of storage sizes and so does not belong to a comparison of variants.
    EXPECT_FALSE(visibleHints(d).contains(kAssumptionHint));
}

TEST_F(ConfigurationExportDialogTest, ClosingWhilePreparingStopsTheRunQuietly) {
    ConfigurationExportDialog& d = open(twoSizes(), true);
    // Makes sure the first configuration is really being prepared before the dialog is closed.
    runUntil([&] { return d.statusLabel()->text().startsWith(QStringLiteral("1/2")); });
    // Closed while the gate still holds the worker, so its answer arrives only afterwards, when
    // the pending calls are run.
    d.reject();
    gate->open();
    dispatcher->runPending();
    test::settle();
    // The late answer is dropped without touching the state: the dialog stays busy, shows no error
    // and receives no job.
    EXPECT_TRUE(d.state().busy);
    EXPECT_EQ(d.state().errorText, "");
    EXPECT_FALSE(d.state().job);
}

}  // namespace
}  // namespace vantero
