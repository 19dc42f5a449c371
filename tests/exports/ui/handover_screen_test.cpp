// "Montageunterlagen" offscreen on a started workspace.
#include "exports/ui/handover_screen.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "exports/csv_profile.hpp"
#include "exports/handoff_section.hpp"
#include "exports/package_archive.hpp"
#include "exports/ui/csv_profile_dialog.hpp"
#include "document/schema_version.hpp"
#include "exports/ui/handover_list_entry.hpp"
#include "parks/ground_site.hpp"
#include "reports/adopted_layout_fixture.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/labelled_combo.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

void ensureApplication() { test::testApplication(); }

// Handles posted events in three rounds, since handling one event may post the next. Widgets given
// to deleteLater need the explicit DeferredDelete call: processEvents alone does not delete them
// here, and findChild could still meet rows that are already removed.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The words of the current snack bar's labels in one string, or an empty string when no bar is
// there. The text of an action button is not part of it; tests look for that button by its object
// name.
std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

// Save dialogs answer with a path; beforeAnswer runs while "the dialog is open".
class SaveDialogs final : public FileDialogs {
public:
    // Left empty, it answers the save dialog as a cancelled one.
    std::optional<QString> answer;
    std::optional<QString> openAnswer;
    // Collects the suggested name of each save dialog in order, before the answer is given. An
    // empty list therefore proves that an export was refused before it asked for a file.
    QStringList suggested;
    std::function<void()> beforeAnswer;
    std::optional<QString> saveFile(QWidget*, const QString& name, const QString&) override {
        suggested << name;
        // Runs while the export still waits for its path, so a test can change the project between
        // the start of an export and its end.
        if (beforeAnswer) beforeAnswer();
        return answer;
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return openAnswer; }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return std::nullopt; }
};

// A row added by hand. The quantity 1234.5 needs both a thousands separator and a decimal comma,
// and shows as "1.234,5 m". The empty manufacturer must leave no gap in the subtitle, which reads
// "Kabel · K-6" and then the note.
Json extraRow(const std::string& id) {
    return Json::object({{"id", id}, {"kind", "cable"}, {"name", "Solarkabel 6 mm²"}, {"manufacturer", ""},
                         {"sku", "K-6"}, {"quantity", 1234.5}, {"unit", "m"}, {"notes", "bis Wechselrichter"}});
}

// An attachment record without a file behind it: the checksum is taken from the id, not from any
// content. A test can thus work out the expected digits itself, as with sha256Hex("foto1").
Json attachmentRecord(const std::string& id, const std::string& name, double size) {
    return Json::object({{"id", id}, {"name", name}, {"path", "/nirgends/" + name}, {"category", "photo"},
                         {"sha256", sha256Hex(id)}, {"addedAt", "2026-03-01T08:00:00.000Z"}, {"size", size},
                         {"notes", "Zählerplatz"}});
}

// Fixture that leaves opening the screen to the test. A test first brings the project into the
// wanted state, through store() or straight in memory, and then calls open(), so the first display
// already shows that state.
class HandoverScreenTest : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        ensureApplication();
        WorkspaceFixture::SetUp();
        start();
        // From here on the inherited controller pointer is empty; c() is the way to it.
        model = std::make_unique<ControllerModel>(std::move(controller));
        setFileDialogs(&dialogs);
    }
    // The order matters. The file dialogs are a member of this fixture, so the global pointer to
    // them is cleared first. Then the screen goes, which refers to the model, then running saves
    // end, and last the model with its controller is released.
    void TearDown() override {
        setFileDialogs(nullptr);
        screen.reset();
        waitSaved();
        model.reset();
    }
    // Advances the scheduler by one autosave delay at every check, so that a save still waiting
    // starts and ends before the controller goes. A save that never ends fails the test.
    void waitSaved() {
        EXPECT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return !c().saveRunning();
        }));
    }
    WorkspaceController& c() { return *model->workspaceController(); }
    // Stores the project as the current one, as a screen does.
    void store(const Json& project) { c().replaceCurrentProject(project, c().projectId()); }
    // Builds and shows the screen, then lets its posted events run, so that visibility and entries
    // can be checked at once. The callback notes every section the screen asks to open, in order.
    HandoverScreen& open() {
        screen = std::make_unique<HandoverScreen>(*model, [this](int section) { opened.push_back(section); });
        screen->resize(900, 1400);
        screen->show();
        settle();
        return *screen;
    }
    // Finds a row's button by object name. A missing button gives nullptr, which the tests use to
    // prove that a row offers no such control.
    QToolButton* button(HandoverListEntry* entry, const char* name) {
        return entry->findChild<QToolButton*>(QString::fromUtf8(name));
    }
    // Looks for the action by its object name and not by its text, so the id stays the same
    // whatever the menu shows.
    QAction* entry(QToolButton* menu, const char* id) {
        return menu->menu()->findChild<QAction*>(QString::fromUtf8(id));
    }
    // Triggers a menu entry and waits until the screen is no longer busy, whether the export wrote
    // its file or was refused. A failed ASSERT leaves only this helper, so the calling test goes
    // on to its own checks.
    void runExport(QToolButton* menu, const char* id) {
        entry(menu, id)->trigger();
        ASSERT_TRUE(dispatcher->runUntil([&] { return !screen->state().busy; }));
        settle();
    }

    SaveDialogs dialogs;
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<HandoverScreen> screen;
    std::vector<int> opened;
};

TEST_F(HandoverScreenTest, FreshProjectShowsSummaryAndAutomaticPositionsOnly) {
    HandoverScreen& s = open();
    EXPECT_EQ(s.summaryEntry()->title().toStdString(), "Übergabe & CRM-Vorbereitung");
    EXPECT_EQ(s.summaryEntry()->subtitle().toStdString(),
              "Noch keine Vergleichsbasis gespeichert\nCSV-Profil: Vollständig · 0 Unterlagen · 0/5 Baustellenprüfungen");
    EXPECT_EQ(s.surveyEntry()->subtitle().toStdString(),
              "0 Besichtigungen zugeordnet · Geführte Aufnahme und geprüfte Übergabe");
    EXPECT_FALSE(s.attachmentsHeading()->isVisible());
    EXPECT_FALSE(s.mountingBlock()->isOpen());
    EXPECT_FALSE(s.positionsFailure()->isVisible());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(s.positionEntries().isEmpty());
    for (HandoverListEntry* e : s.positionEntries()) {
        EXPECT_EQ(button(e, "removePosition"), nullptr) << e->title().toStdString();
        EXPECT_EQ(button(e, "editPosition"), nullptr);
    }
    s.planningCheckButton()->click();
    // Exactly one request, and for section 7; a second call would make the list longer.
    EXPECT_EQ(opened, std::vector<int>{7});
    QStringList documents;
    // Separators are left out, so the comparison is about the entries and their order alone.
    for (QAction* a : s.documentsMenuButton()->menu()->actions())
        if (!a->isSeparator()) documents << a->text();
    EXPECT_EQ(documents, (QStringList{"Änderungsbericht", "Offene Punkte", "Baustellenblatt als PDF",
                                      "CSV-Profil konfigurieren", "Baustellenblatt bearbeiten",
                                      "Projektunterlage zuordnen"}));
    EXPECT_EQ(s.documentsMenuButton()->toolTip().toStdString(), "Unterlagen & Einstellungen");
}

TEST_F(HandoverScreenTest, ListsAttachmentsAndExtraRowsWithTheirControls) {
    Json project = c().project();
    project["materialExtras"] = Json::array({extraRow("kabel-1")});
    Json section = defaultHandoffSection();
    section["attachments"].push_back(attachmentRecord("foto1", "Zähler.jpg", 2560));
    // One of the five site checks is set, which the summary counts as 1/5. The single attachment
    // also takes the singular "1 Unterlage".
    section["site"]["roofAccessChecked"] = true;
    project["handoff"] = section;
    store(project);
    HandoverScreen& s = open();
    EXPECT_EQ(s.summaryEntry()->subtitle().toStdString(),
              "Noch keine Vergleichsbasis gespeichert\nCSV-Profil: Vollständig · 1 Unterlage · 1/5 Baustellenprüfungen");
    ASSERT_EQ(s.attachmentEntries().size(), 1);
    HandoverListEntry* attachment = s.attachmentEntries().front();
    EXPECT_TRUE(s.attachmentsHeading()->isVisible());
    // 2560 bytes are shown as a whole number, 3 KB, and of the 64 digits of the checksum only the
    // first 12.
    EXPECT_EQ(attachment->subtitle().toStdString(), "Foto · 3 KB · " + sha256Hex("foto1").substr(0, 12) +
                                                        "\nZählerplatz");
    EXPECT_NE(button(attachment, "removeAttachment"), nullptr);

    HandoverListEntry* extra = nullptr;
    // Automatic positions stand in the same list, so the row is found by its title.
    for (HandoverListEntry* e : s.positionEntries())
        if (e->title() == QStringLiteral("Solarkabel 6 mm²")) extra = e;
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->subtitle().toStdString(), "Kabel · K-6\nbis Wechselrichter");
    EXPECT_EQ(extra->findChild<QLabel*>("positionQuantity")->text().toStdString(), "1.234,5 m");

    // A second attachment, managed as a data sheet: plural, and only its icon.
    section["attachments"].push_back(attachmentRecord("blatt1", "Modul.pdf", 1024));
    section["attachments"][1]["category"] = "datasheet";
    section["attachments"][1]["managedBy"] = "product-datasheets-v1";
    section["attachments"][1]["catalogProductKeys"] = Json::array({sha256Hex("module")});
    section["attachments"][1]["sourceUrl"] = "https://hersteller.example/modul.pdf";
    section["attachments"][1]["documentRevision"] = "2026-01";
    // Starts from the project as it is stored now, not from the copy made before the screen
    // opened, so that nothing stored since is overwritten.
    project = c().project();
    project["handoff"] = section;
    store(project);
    s.refresh();
    EXPECT_NE(s.summaryEntry()->subtitle().indexOf(QStringLiteral("2 Unterlagen")), -1);
    ASSERT_EQ(s.attachmentEntries().size(), 2);
    HandoverListEntry* managed = s.attachmentEntries().back();
    // A managed attachment has no remove button; in its place a label says in its tooltip that the
    // product selection decides about it.
    EXPECT_EQ(button(managed, "removeAttachment"), nullptr);
    EXPECT_EQ(managed->findChild<QLabel*>("managedAttachment")->toolTip().toStdString(),
              "Automatisch passend zur Produktauswahl verwaltet");

    button(extra, "removePosition")->click();
    settle();
    // The list stays in the project as an empty array. The loop after it checks that the screen
    // has dropped the row as well.
    EXPECT_EQ(c().project()["materialExtras"], Json::array());
    for (HandoverListEntry* e : s.positionEntries()) EXPECT_NE(e->title(), QStringLiteral("Solarkabel 6 mm²"));
}

TEST_F(HandoverScreenTest, AStaleLayoutShowsTheSentenceAndRowsCanStillBeRemoved) {
    // A ground field with module tables, adopted and stored; then the field
    // made smaller in memory, as the planner leaves it before adopting.
    Json planner = test::basePlanner(2);
    planner["roofs"] = Json::array({test::withTable(test::southRoof("f1", 60.0, 24.0, "ground", 20), 4, 2)});
    planner["layoutReady"] = true;
    Json example = c().referenceData()["exampleProject"];
    example["location"]["lat"] = test::kOrigin.lat;
    example["location"]["lon"] = test::kOrigin.lng;
    example["system"]["installationType"] = "ground";
    example["planner"] = planner;
    example["roof"] = nullptr;
    example["groundSite"] = defaultGroundSiteEvidence();
    // Two rows, so that one is left to be looked at after the other is removed.
    example["materialExtras"] = Json::array({extraRow("kabel-1"), extraRow("kabel-2")});
    // At this point the stored project and its adopted layout agree, as both come from the field
    // with 60.0.
    store(adoptLayoutIntoProject(example, recomputePlannerLayout(planner)));
    // Written straight into the project without adopting again: the field now has 40.0, while the
    // adopted layout still belongs to 60.0. That difference is what the screen has to report.
    c().project()["planner"]["roofs"][0] = test::withTable(test::southRoof("f1", 40.0, 24.0, "ground", 20), 4, 2);
    HandoverScreen& s = open();
    // A ground project names its own layout.
    const std::string sentence =
        "Flächenbelegung und übernommene Anlagenflächen stimmen nicht überein. Belegung erneut übernehmen.";
    EXPECT_TRUE(s.positionsFailure()->isVisible());
    EXPECT_EQ(s.positionsFailure()->text().toStdString(), sentence);
    EXPECT_TRUE(s.summaryEntry()->subtitle().startsWith(QString::fromStdString(sentence)));
    // The two rows added by hand are all that is listed. Automatic positions would have to come
    // from the layout that does not match.
    ASSERT_EQ(s.positionEntries().size(), 2);
    EXPECT_TRUE(s.addPositionButton()->isEnabled());
    EXPECT_TRUE(s.packageButton()->isEnabled());

    // The first entry is "kabel-1", so "kabel-2" has to be the one that remains.
    button(s.positionEntries().front(), "removePosition")->click();
    settle();
    // No message means that the removal was not refused because of the stale layout.
    EXPECT_EQ(snackText(&s), "");
    ASSERT_EQ(c().project()["materialExtras"].size(), 1u);
    EXPECT_EQ(c().project()["materialExtras"][0]["id"], "kabel-2");
    ASSERT_EQ(s.positionEntries().size(), 1);
    // Removing a row does not mend the layout, so the sentence stays.
    EXPECT_TRUE(s.positionsFailure()->isVisible());
}

TEST_F(HandoverScreenTest, ARefusedStoredSectionIsSaidInTheSummary) {
    // A site check stored as text, as an older file may hold it; in memory,
    // as the store would not take it.
    Json section = defaultHandoffSection();
    section["attachments"].push_back(attachmentRecord("foto1", "Zähler.jpg", 2560));
    // Text where a boolean belongs.
    section["site"]["photosComplete"] = "true";
    c().project()["handoff"] = section;
    HandoverScreen& s = open();
    // The refusal takes the place of the whole second line. Neither the CSV profile nor the one
    // attachment is counted, while the first line about the baseline stays as usual.
    EXPECT_EQ(s.summaryEntry()->subtitle().toStdString(),
              "Noch keine Vergleichsbasis gespeichert\nBaustellenprüfung „Erforderliche Fotos vollständig“ ungültig.");
}

TEST_F(HandoverScreenTest, BusyDisablesOnlyTheExportControls) {
    HandoverScreen& s = open();
    // Material rows and the planning check remain usable during an export; only the four export
    // controls are locked.
    s.setBusy(true);
    EXPECT_FALSE(s.packageButton()->isEnabled());
    EXPECT_FALSE(s.quotaraButton()->isEnabled());
    EXPECT_FALSE(s.documentsMenuButton()->isEnabled());
    EXPECT_FALSE(s.singleExportsMenuButton()->isEnabled());
    EXPECT_TRUE(s.addPositionButton()->isEnabled());
    EXPECT_TRUE(s.planningCheckButton()->isEnabled());
    s.setBusy(false);
    EXPECT_TRUE(s.packageButton()->isEnabled());
    // A running calculation is a different state from busy: after a refresh it locks the Quotara
    // export alone, and the package stays available.
    c().calculating = true;
    s.refresh();
    EXPECT_FALSE(s.quotaraButton()->isEnabled());
    EXPECT_TRUE(s.packageButton()->isEnabled());
    // Taken back so that the fixture is torn down without a calculation that seems to run.
    c().calculating = false;
}

TEST_F(HandoverScreenTest, MaterialExportsStoreTheBaselineOnlyForTheExportedPlan) {
    store(c().referenceData()["exampleProject"]);
    HandoverScreen& s = open();
    const std::string file = dir.file("liste.json");
    dialogs.answer = QString::fromStdString(file);
    runExport(s.singleExportsMenuButton(), "materials-json");
    // If no dialog was opened, the snack bar text in the failure message tells why.
    ASSERT_EQ(dialogs.suggested.size(), 1) << snackText(&s);
    EXPECT_EQ(dialogs.suggested.back().toStdString(), "Vantero-Stueckliste-BSP-001.json");
    const Json written = parseJson(test::fileBytes(file));
    EXPECT_EQ(written["format"], "vantero.material-list");
    // The baseline takes the same fingerprint as the file, so a later comparison refers to exactly
    // the list that was handed over.
    EXPECT_EQ(c().project()["handoff"]["lastTransfer"]["fingerprint"], written["fingerprint"]);
    EXPECT_TRUE(s.summaryEntry()->subtitle().startsWith(QStringLiteral("0 Änderungen seit der letzten Übergabe")));

    // An edit while the save dialog is open: the file is written, the
    // baseline stays the old one.
    dialogs.beforeAnswer = [this] {
        // Changes the project in memory and reports it, just as the export is waiting for its
        // path. The plan that was exported is then no longer the current one.
        c().project()["materialExtras"] = Json::array({extraRow("kabel-1")});
        c().markProjectChanged();
    };
    // The first export wrote to the same path. Without removing that file, its existence would say
    // nothing about the second export.
    std::filesystem::remove(file);
    runExport(s.singleExportsMenuButton(), "materials-json");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(snackText(&s), "Planungsstand inzwischen geändert. Übergabestand nicht gespeichert.");
    // Only the refusal for open errors leads elsewhere.
    EXPECT_EQ(currentSnackBar(&s)->findChild<QPushButton*>(QStringLiteral("snackBarAction")), nullptr);
    // Still the fingerprint from the first export; the second file was written without becoming
    // the baseline.
    EXPECT_EQ(c().project()["handoff"]["lastTransfer"]["fingerprint"], written["fingerprint"]);
    // Giving up the baseline must still end the export properly, with the controls free again.
    EXPECT_FALSE(s.state().busy);
    EXPECT_TRUE(s.singleExportsMenuButton()->isEnabled());
}

TEST_F(HandoverScreenTest, ThePackageIsSavedAsAZipArchiveAndBecomesTheBaseline) {
    // The example project is complete enough for the package; a fresh one is refused, as the next
    // test shows.
    store(c().referenceData()["exampleProject"]);
    HandoverScreen& s = open();
    const std::string file = dir.file("paket.zip");
    dialogs.answer = QString::fromStdString(file);
    s.packageButton()->click();
    // The button is locked within the click itself, before the dispatcher has run, so a second
    // click cannot start another package.
    EXPECT_FALSE(s.packageButton()->isEnabled());
    ASSERT_TRUE(dispatcher->runUntil([&] { return !s.state().busy; }));
    settle();
    // Position 0 means that the message begins with these words; more may follow them.
    EXPECT_EQ(snackText(&s).find("Gespeichert: paket.zip"), 0u) << snackText(&s);
    EXPECT_EQ(dialogs.suggested.back().toStdString(), "Vantero-Uebergabepaket-BSP-001.zip");
    const std::string zip = test::fileBytes(file);
    // Read back from the archive on disk, so this checks the written bytes and not what the export
    // holds in memory.
    const Json manifest = parseJson(*readArchiveEntry(zip, "manifest.json"));
    EXPECT_EQ(manifest["format"], "vantero.handoff-package");
    EXPECT_EQ(manifest["projectId"], c().projectId());
    EXPECT_TRUE(c().project()["handoff"].contains("lastTransfer"));
}

TEST_F(HandoverScreenTest, APackageRefusedForOpenErrorsLeadsToThePlanningCheck) {
    // A fresh project still misses its planning inputs.
    HandoverScreen& s = open();
    s.packageButton()->click();
    ASSERT_TRUE(dispatcher->runUntil([&] { return !s.state().busy; }));
    settle();
    EXPECT_EQ(snackText(&s), "Fehler in der Planungsprüfung zuerst beheben.");
    // The refusal comes before the save dialog, so the user is not asked for a file that would
    // never be written.
    EXPECT_TRUE(dialogs.suggested.isEmpty());
    auto* jump = currentSnackBar(&s)->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->text().toStdString(), "Zur Planungsprüfung");
    jump->click();
    settle();
    EXPECT_EQ(opened, std::vector<int>{kPlanningCheckSection});
    // Following the action also closes the bar that offered it.
    EXPECT_EQ(currentSnackBar(&s), nullptr);
}

// A user's choice in a drop-down.
void choose(LabelledCombo* combo, int index) {
    // Setting the index in code does not emit activated, which Qt keeps for choices made by the
    // user. It is therefore emitted by hand, so that a slot connected to it runs as it would after
    // a click.
    combo->comboBox()->setCurrentIndex(index);
    emit combo->comboBox()->activated(index);
}

// Drives the dialog without a workspace and without showing it: a profile goes in, profile() gives
// the state while editing, and result() is set only once save() has accepted it.
TEST(CsvProfileDialog, PresetsColumnsAndRefusals) {
    ensureApplication();
    CsvProfileDialog dialog(defaultCsvProfile());
    // The "compact" preset, then one more column by hand: custom.
    choose(dialog.presetChoice(), 2);
    EXPECT_EQ(dialog.profile()["preset"], "compact");
    const Json compact = dialog.profile()["columns"];
    EXPECT_EQ(compact.size(), 4u);
    // Adds the first column to the four of the preset, which makes five and turns the preset into
    // "custom". The new column stands at index 0, so the order follows the list of columns and not
    // the order of clicks.
    dialog.columnBox(0)->click();
    EXPECT_EQ(dialog.profile()["preset"], "custom");
    EXPECT_EQ(dialog.profile()["columns"].size(), 5u);
    EXPECT_EQ(dialog.profile()["columns"][0], "formatVersion");
    EXPECT_TRUE(dialog.headerField(0)->isEnabled());
    // Choosing the preset again drops the column added by hand and locks its header field, since
    // only a chosen column can be given a target name.
    choose(dialog.presetChoice(), 2);
    EXPECT_EQ(dialog.profile()["columns"], compact);
    EXPECT_FALSE(dialog.headerField(0)->isEnabled());

    // A blank target name is refused inside the dialog.
    dialog.headerField(15)->setText(QStringLiteral("   "));
    dialog.save();
    EXPECT_FALSE(dialog.result().has_value());
    // The dialog was never shown, so isVisible would be false in any case; isHidden tells whether
    // the box itself has been hidden.
    EXPECT_FALSE(dialog.errorBox()->isHidden());
    // The user reads the plain sentence, without the name of an exception type in front.
    EXPECT_FALSE(dialog.errorBox()->text().startsWith(QStringLiteral("FormatException")));

    dialog.headerField(15)->setText(QStringLiteral("  Bezeichnung "));
    dialog.unitField(0)->setText(QStringLiteral(" Stk "));
    dialog.save();
    ASSERT_TRUE(dialog.result().has_value());
    // Spaces around the name are cut off, and only the renamed column is listed.
    EXPECT_EQ((*dialog.result())["headers"], Json::object({{"name", "Bezeichnung"}}));
    // " Stk " is trimmed as well and stored for "Stück", the unit of field 0. The other units keep
    // mapping to themselves.
    EXPECT_EQ((*dialog.result())["unitMap"], Json::object({{"Stück", "Stk"}, {"m", "m"}, {"System", "System"}}));
    // Target names and units are no part of the column choice, so the preset is still "compact".
    EXPECT_EQ((*dialog.result())["preset"], "compact");
}

}  // namespace
}  // namespace vantero
