// "Für Quotara exportieren" over a started workspace: calculation and data
// sheets stand in, the dialog is scripted, the package is built by the
// export runner and saved through scripted file dialogs.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "exports/package_archive.hpp"
#include "exports/quote_export_record.hpp"
#include "handover/quote_roundtrip.hpp"
#include "handover/ui/offer_folder_view.hpp"
#include "handover/ui/quotara_plan_export.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "workspace/background_job_registry.hpp"
#include "support/result_fixtures.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

// The test application has to exist before a QWidget is created, so SetUp calls this ahead of the
// workspace and the host.
void ensureApplication() { test::testApplication(); }

// Stands in for the screen that starts the export. It logs the busy calls, keeps the inputs
// offered to the dialog and replies from `answer`. The start state checks go to the real
// functions, so an edit made during the dialog is really detected.
class ScriptedHost final : public QuotaraExportHost {
public:
    explicit ScriptedHost(WorkspaceController& controller) : controller_(controller), widget_(new QWidget) {}
    // After close() the QPointer is already null, and deleting null does nothing, so the widget is
    // not freed twice.
    ~ScriptedHost() override { delete widget_.data(); }

    WorkspaceController& controller() override { return controller_; }
    // Null once close() has run, because the QPointer follows the deletion. The export sees the
    // same thing when a real screen goes away.
    QWidget* hostWidget() override { return widget_.data(); }
    void setBusy(bool busy) override { busyCalls.push_back(busy); }
    // The namespace has to be spelled out: inside the class the plain name finds this member,
    // which hides the free function and takes no controller.
    ExportStartState takeExportStartState() const override { return vantero::takeExportStartState(controller_); }
    void checkExportStartState(const ExportStartState& state) const override {
        vantero::checkExportStartState(controller_, state);
    }
    // Runs synchronously: it keeps a copy of the inputs, builds the view once through the factory
    // and drops it on return. Nothing is shown, and the result comes from the script alone.
    std::optional<Json> showQuotaraExportDialog(QuotaraExportInputs inputs,
                                                const OfferFolderViewFactory& factory) override {
        shownInputs = inputs;
        // The real view over what the dialog would show.
        std::unique_ptr<QWidget> view(factory(inputs, [](const Json&) {}, nullptr));
        viewBuilt = qobject_cast<OfferFolderView*>(view.get()) != nullptr;
        // Without a script the dialog counts as confirmed with the extras it was offered. A script
        // that returns nullopt plays the cancelled dialog.
        return answer ? answer(inputs) : std::optional<Json>(inputs.extras);
    }
    void close() { delete widget_.data(); }

    std::vector<bool> busyCalls;
    std::optional<QuotaraExportInputs> shownInputs;
    bool viewBuilt = false;
    std::function<std::optional<Json>(const QuotaraExportInputs&)> answer;

private:
    // Only a reference, so the controller must outlive the host. TearDown therefore releases the
    // host before the workspace.
    WorkspaceController& controller_;
    QPointer<QWidget> widget_;
};

// Saves like the scripted dialogs, but may close the screen while open.
class ClosingFileDialogs final : public FileDialogs {
public:
    // An empty optional means the user cancelled the file dialog.
    std::optional<QString> answer;
    std::function<void()> whileOpen;
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override {
        // Runs before the path is handed back, so the caller gets its answer when the screen is
        // already gone.
        if (whileOpen) whileOpen();
        return answer;
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return answer; }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return answer; }
};

// Binary mode keeps the archive bytes unchanged on platforms that translate line ends. A file that
// cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class QuotaraPlanExportTest : public test::WorkspaceFixture {
public:
    // For the case tables, which arrange through the fixture.
    WorkspaceController& workspace() { return *controller; }
    void editDuringDialog() { editCustomer("Neu"); }

protected:
    // Order matters here. The project values are written straight into the document, then marked
    // as changed and saved, so the export starts from a stored project with no save of the setup
    // still pending. The host comes afterwards because it needs the controller.
    void SetUp() override {
        ensureApplication();
        WorkspaceFixture::SetUp();
        start();
        result = testing_support::loadResultFixture("rooftop");
        controller->project()["system"]["moduleCount"] = 24;
        controller->project()["system"]["modulePowerWp"] = 400;
        controller->project()["meta"]["projectNo"] = "P-7";
        controller->markProjectChanged(false);
        waitForSave();
        host = std::make_shared<ScriptedHost>(*controller);
        dialogs.answer = QString::fromStdString((dir.path() / "paket.vtplan.zip").string());
        // Registers the address of a fixture member, which is why TearDown has to unregister it
        // before the fixture is destroyed.
        setFileDialogs(&dialogs);
    }
    void TearDown() override {
        setFileDialogs(nullptr);
        host.reset();
        WorkspaceFixture::TearDown();
    }

    // Replaces calculation and datasheet preparation with counters that call `done` at once. The
    // export therefore gets through both steps without waiting, and the tests can tell how far it
    // came.
    QuotaraExportSteps steps() {
        QuotaraExportSteps s;
        s.recalculate = [this](WorkspaceController& c, std::function<void(std::exception_ptr)> done) {
            ++calculations;
            // The failure travels as an exception_ptr, not as a throw. The stop case expects its
            // sentence unchanged in the snack bar.
            if (!calculationFailure.empty()) return done(std::make_exception_ptr(FormatError(calculationFailure)));
            // Left out when calculationGivesResult is false, which plays a calculation that
            // reports success but leaves nothing to export.
            if (calculationGivesResult) c.lastResult = result;
            done(nullptr);
        };
        s.prepareDatasheets = [this](WorkspaceController&, std::function<void(std::exception_ptr)> done) {
            ++preparations;
            done(nullptr);
        };
        return s;
    }

    // Runs the action to its end.
    void runExport() {
        // The callback and the wait both hold this local by reference, so the function has to stay
        // until the export has ended. A failed ASSERT leaves only this helper; the calling test
        // still runs its own expectations.
        bool ended = false;
        exportQuotaraPlanPackage(host, steps(), [&] { ended = true; });
        ASSERT_TRUE(dispatcher->runUntil([&] {
            // Moves the scripted clock on at each check, so a save waiting for the autosave delay
            // comes due while the export is still being waited for.
            scheduler.advance(kAutosaveDelay);
            return ended;
        }));
        // The export can end while a save is still under way. Waiting here lets tests read the
        // stored project afterwards.
        if (controller->saveRunning()) waitForSave();
    }

    // Gives an empty string when no bar is shown, which is how the stop cases express a silent
    // cancel.
    std::string snackText() {
        QFrame* bar = currentSnackBar(host->hostWidget());
        if (!bar) return "";
        return bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text().toStdString();
    }

    std::filesystem::path savedFile() const { return dir.path() / "paket.vtplan.zip"; }
    const Json& exports() { return readQuoteRoundtrip(controller->project())["exports"]; }

public:
    // What the scripted calculation puts into lastResult. A test may change it before the run, as
    // the meter test does.
    Json result;
    std::shared_ptr<ScriptedHost> host;
    ClosingFileDialogs dialogs;
    int calculations = 0;
    int preparations = 0;
    bool calculationGivesResult = true;
    // Any text here makes the scripted calculation fail with that sentence.
    std::string calculationFailure;
};

// Follows one undisturbed export to its end and compares three things: the inputs shown in the
// dialog, the manifest inside the saved archive, and the record kept in the live and the stored
// project.
TEST_F(QuotaraPlanExportTest, SavedPackageIsRecordedFromItsManifest) {
    const std::string id = controller->projectId();
    runExport();
    EXPECT_EQ(snackText(), "Quotara-Paket gespeichert.");
    EXPECT_EQ(host->busyCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(calculations, 1);
    EXPECT_EQ(preparations, 1);
    ASSERT_TRUE(host->shownInputs.has_value());
    EXPECT_TRUE(host->viewBuilt);
    // The project of this test has no tenant units, so there are no meters to classify and
    // meterKinds stays an empty object.
    EXPECT_EQ(host->shownInputs->extras, (Json{{"aerialSource", nullptr}, {"meterKinds", Json::object()}}));
    EXPECT_EQ(host->shownInputs->projectCopy["installer"], controller->currentCompanyProfile());

    const std::string bytes = readFile(savedFile());
    // Reads the manifest back from the file on disk, so the record is compared with what was
    // really delivered.
    const std::optional<std::string> manifestText = readArchiveEntry(bytes, "manifest.json");
    ASSERT_TRUE(manifestText.has_value());
    const Json manifest = parseJson(*manifestText);
    ASSERT_EQ(exports().size(), 1u);
    const Json& record = exports()[0];
    EXPECT_EQ(record["exportId"], manifest["exportId"]);
    EXPECT_EQ(record["revisionId"], manifest["source"]["revisionId"]);
    EXPECT_EQ(record["projectId"], id);
    // The fingerprint belongs to the copy that was offered in the dialog, not to the live project,
    // which by now also holds the export record.
    EXPECT_EQ(record["technicalSha256"], computeTechnicalFingerprint(host->shownInputs->projectCopy));
    EXPECT_EQ(controller->projectId(), id);
    const std::optional<Json> stored = storedProject(id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(readQuoteRoundtrip(*stored)["exports"], exports());
}

// Fills the list to its limit with alt-0 to alt-29, then exports once more. The oldest entry drops
// out, so the list starts at alt-1 and ends with the new export.
TEST_F(QuotaraPlanExportTest, AtMostThirtyExportsStay) {
    Json project = controller->project();
    for (int i = 0; i < 30; ++i) {
        Json manifest = {{"source",
                          {{"application", "Vantero"}, {"projectId", controller->projectId()}, {"variantId", "v"},
                           {"revisionId", "sha256:alt"}, {"edition", "standard"}}},
                         {"exportId", "alt-" + std::to_string(i)}};
        // Returns a changed project, so the result has to be fed into the next round for the
        // entries to pile up.
        project = recordQuoteExport(project, manifest, nullptr, nullptr);
    }
    controller->replaceCurrentProject(project, controller->projectId());
    waitForSave();
    runExport();
    ASSERT_EQ(exports().size(), 30u);
    EXPECT_EQ(exports()[0]["exportId"], "alt-1");
    // The new ID is generated and cannot be predicted; its 32 characters tell it apart from the
    // short alt entries.
    EXPECT_EQ(exports()[29]["exportId"].get<std::string>().size(), 32u);
}

// One way for an export to end early: `arrange` sets it up, `snack` is the expected message, and
// `calculations` shows whether the export got as far as calculating.
struct StopCase {
    const char* name;
    std::function<void(QuotaraPlanExportTest&)> arrange;
    const char* snack;
    int calculations;
};

const StopCase kStopCases[] = {
    {"dialog cancelled",
     [](QuotaraPlanExportTest& t) { t.host->answer = [](const QuotaraExportInputs&) { return std::nullopt; }; }, "",
     1},
    {"save dialog cancelled", [](QuotaraPlanExportTest& t) { t.dialogs.answer.reset(); }, "", 1},
    {"edit while the dialog is open",
     [](QuotaraPlanExportTest& t) {
         // The dialog is still confirmed after the edit, so the stop comes from the changed
         // project and not from a cancel.
         t.host->answer = [&t](const QuotaraExportInputs& in) {
             t.editDuringDialog();
             return std::optional<Json>(in.extras);
         };
     },
     "Planungsstand inzwischen geändert. Export erneut erstellen.", 1},
    {"calculation running", [](QuotaraPlanExportTest& t) { t.workspace().calculating = true; },
     "Berechnung läuft noch. Bitte kurz warten.", 0},
    {"calculation fails",
     [](QuotaraPlanExportTest& t) { t.calculationFailure = "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."; },
     "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.", 1},
    {"calculation leaves no result",
     [](QuotaraPlanExportTest& t) {
         t.calculationGivesResult = false;
         // An earlier result is cleared as well; otherwise it could pass for the outcome of this
         // calculation.
         t.workspace().lastResult.reset();
     },
     "Planung zuerst erfolgreich berechnen.", 1},
};

class QuotaraPlanExportStops : public QuotaraPlanExportTest, public ::testing::WithParamInterface<StopCase> {};

// Whatever stops the export, the busy state is switched off again, no file appears and no export
// is recorded.
TEST_P(QuotaraPlanExportStops, WithoutAFileOrAChange) {
    const StopCase& c = GetParam();
    c.arrange(*this);
    runExport();
    EXPECT_EQ(snackText(), c.snack);
    EXPECT_EQ(calculations, c.calculations);
    EXPECT_EQ(host->busyCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(std::filesystem::exists(savedFile()));
    EXPECT_TRUE(exports().empty());
    // One case sets this flag by hand, so it is taken back before the workspace is torn down.
    controller->calculating = false;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotaraPlanExportStops, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // "dialog cancelled" becomes "dialog_cancelled". The cast is
                                 // needed because isalnum is undefined for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// The package is already chosen and built for saving when the screen goes, so both the file and
// its record must still come about.
TEST_F(QuotaraPlanExportTest, RecordedEvenWhenTheScreenClosedDuringTheSave) {
    dialogs.whileOpen = [this] { host->close(); };
    runExport();
    EXPECT_TRUE(std::filesystem::exists(savedFile()));
    EXPECT_EQ(exports().size(), 1u);
    // No busy reset for a screen that is gone.
    EXPECT_EQ(host->busyCalls, (std::vector<bool>{true}));
}

TEST_F(QuotaraPlanExportTest, ExportAbbrechenWhileThePackageBuildsLeavesNoFile) {
    bool ended = false;
    exportQuotaraPlanPackage(host, steps(), [&] { ended = true; });
    // The dialog has closed and the build is queued: "Export abbrechen".
    cancelAllBackgroundJobs();
    // Cancelling happened before the dispatcher ran, so the queued build meets the cancel. The end
    // callback must arrive all the same, or this wait fails.
    ASSERT_TRUE(dispatcher->runUntil([&] { return ended; }));
    EXPECT_EQ(snackText(), "Vorgang abgebrochen.");
    EXPECT_FALSE(std::filesystem::exists(savedFile()));
    EXPECT_TRUE(exports().empty());
    EXPECT_EQ(host->busyCalls, (std::vector<bool>{true, false}));
}

// Follows the meter kind through the export: "Allgemeinstrom" is suggested as "common", the dialog
// answer changes it to "other", and the saved package has to carry the changed value.
TEST_F(QuotaraPlanExportTest, MeterKindsChosenInTheDialogReachThePackage) {
    Json& project = controller->project();
    project["ggv"] = {{"enabled", true},    {"inputMode", "units"}, {"allocation", "static"}, {"annualAdminCost", 0},
                      {"units", Json::array({{{"id", "w1"}, {"name", "Wohnung 1"}, {"annualKwh", 3000},
                                              {"participating", true}, {"weight", 1}, {"retailPriceCt", 38.0}},
                                             {{"id", "w2"}, {"name", "Allgemeinstrom"}, {"annualKwh", 800},
                                              {"participating", true}, {"weight", 1}, {"retailPriceCt", 38.0}}})}};
    // The rows follow the order of the units above: 900 for w1 and 100 for w2 make up the
    // allocated 1000.
    result["ggv"] = {{"rows", Json::array({{{"allocated", 900}}, {{"allocated", 100}}})},
                     {"allocated", 1000},
                     {"feed", 5000},
                     {"financial", nullptr}};
    host->answer = [](const QuotaraExportInputs& in) {
        Json extras = in.extras;
        // Changes w2 only, so w1 keeps the suggestion it came with.
        extras["meterKinds"]["w2"] = "other";
        return std::optional<Json>(extras);
    };
    runExport();
    EXPECT_EQ(host->shownInputs->extras["meterKinds"], (Json{{"w1", "dwelling"}, {"w2", "common"}}));
    // The record shown in the dialog still has the suggestion; only planning.json, read below,
    // carries the choice.
    EXPECT_EQ(host->shownInputs->planningRecord["planning"]["ggv"]["meters"][1]["kind"], "common");
    const std::optional<std::string> planning = readArchiveEntry(readFile(savedFile()), "planning.json");
    ASSERT_TRUE(planning.has_value()) << snackText();
    EXPECT_EQ(parseJson(*planning)["ggv"]["meters"][1]["kind"], "other");
}

}  // namespace
}  // namespace vantero
