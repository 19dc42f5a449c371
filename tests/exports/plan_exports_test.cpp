// The plan exports behind the workspace's four buttons, driven through a
// scripted host: kinds, names and bytes, the busy flag, failures, the save
// dialog's cancel, "Export abbrechen", and the protection curve picker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exports/csv_output.hpp"
#include "exports/export_runner.hpp"
#include "exports/leitplan_file.hpp"
#include "exports/plan_exports.hpp"
#include "support/format_failure.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

using single_line_fixtures::planProject;
using testing_support::sentenceOf;

// An exception_ptr gives access to its exception only by throwing it again. The pointer must not
// be null, and an exception not derived from std::exception would pass through to the caller.
std::string textOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

struct Saved {
    std::string name, bytes, mime;
};

// Stands in for the workspace screen. Answers go through a queue that moves only when the test
// runs it, so a test can stop between the start of an export, the answer of the pending save and
// the end of the job. What the export does to the screen is recorded in busyChanges, saved and
// snackBars.
class ScriptedHost final : public PlanExportHost {
public:
    std::shared_ptr<ManualDispatcher> queue = std::make_shared<ManualDispatcher>();
    // Mutable because exportRegistry() is const but hands out a reference that can be changed.
    mutable BackgroundJobRegistry registry;
    Json document = planProject();
    bool shown = true;
    bool busyFlag = false;
    std::vector<bool> busyChanges;
    // Null means that the pending save succeeded.
    std::exception_ptr failedSave;
    bool cancelDialog = false;
    std::vector<Saved> saved;
    std::vector<std::string> snackBars;

    bool screenShown() const override { return shown; }
    bool busy() const override { return busyFlag; }
    void setBusy(bool busy) override {
        busyFlag = busy;
        busyChanges.push_back(busy);
    }
    void awaitPendingSave(Done done) override {
        // failedSave is read when the queue runs this and not when it is posted. The raw this
        // requires the host to be alive at that time.
        queue->post([this, done] { done(failedSave); });
    }
    const Json& project() const override { return document; }
    std::string singleLineScope() const override { return "grid"; }
    std::string singleLinePaper() const override { return "a3"; }
    std::pair<std::string, std::string> documentFonts() const override { return {"regular", "bold"}; }
    bool saveBytes(const std::string& name, const std::string& bytes, const std::string& mime) override {
        // False tells the export that the user closed the save dialog; nothing is recorded then.
        if (cancelDialog) return false;
        saved.push_back({name, bytes, mime});
        return true;
    }
    void showErrorSnackBar(std::exception_ptr error) override { snackBars.push_back(textOf(error)); }
    std::shared_ptr<MainThreadDispatcher> dispatcher() const override { return queue; }
    BackgroundJobRegistry& exportRegistry() const override { return registry; }

    void runToTheEnd() {
        // Runs the queue until the export clears the busy flag. It cannot be used for an export
        // that never clears it, as after the screen was closed.
        ASSERT_TRUE(queue->runUntil([this] { return !busyFlag; }));
    }
};

struct PlanExportFixture : testing::Test {
    std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>();
    ExportBuilders builders;
    // Declared after builders and so destroyed before it, which keeps the builders alive as long
    // as they are installed.
    std::unique_ptr<ScopedExportBuilders> scoped;

    void SetUp() override {
        builders.singleLine = [](const Json& project, const std::string& scope, const std::string& paper,
                                 const ExportFonts& fonts) {
            EXPECT_TRUE(project.contains("electricalDesign"));
            return "SLD " + scope + " " + paper + " " + fonts.regular + " " + fonts.bold;
        };
        builders.electricalDesign = [](const Json&, const ExportFonts& fonts) { return "EP " + fonts.bold; };
        scoped = std::make_unique<ScopedExportBuilders>(builders);
    }
};

TEST_F(PlanExportFixture, EachKindIsSavedUnderItsNameAndType) {
    struct Case {
        const char* kind;
        const char* name;
        const char* mime;
        std::string bytes;
    };
    const Case cases[] = {
        {"sld-pdf", "Vantero-Einpoliger-Schaltplan.pdf", "application/pdf", "SLD grid a3 regular bold"},
        {"electrical-pdf", "Vantero-Elektroplanung.pdf", "application/pdf", "EP bold"},
        {"leitplan-json", "Vantero-Leitplan.json", "application/json", exportLeitplanFile(host->document)},
        {"cables-csv", "Vantero-Elektroplanung.csv", "text/csv", writeCableListCsv(host->document)},
    };
    for (const Case& c : cases) {
        // One host serves all cases, so the records of the previous kind have to go first.
        host->saved.clear();
        host->busyChanges.clear();
        runElectricianPlanExport(host, c.kind);
        // The flag is set within the call, before the queue has run anything.
        EXPECT_TRUE(host->busyFlag) << c.kind;
        host->runToTheEnd();
        ASSERT_EQ(host->saved.size(), 1u) << c.kind;
        EXPECT_EQ(host->saved[0].name, c.name);
        EXPECT_EQ(host->saved[0].mime, c.mime);
        EXPECT_EQ(host->saved[0].bytes, c.bytes) << c.kind;
        EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false})) << c.kind;
        EXPECT_TRUE(host->snackBars.empty()) << c.kind;
        EXPECT_EQ(host->registry.runningCount(), 0u);
        EXPECT_EQ(host->registry.exportProgressText.value(), "");
    }
}

TEST_F(PlanExportFixture, CancelledSaveDialogEndsSilently) {
    // Closing the dialog is the user's choice and not a failure: the flag goes on and off as
    // usual, but there is no snack bar.
    host->cancelDialog = true;
    for (const char* kind : {"sld-pdf", "electrical-pdf", "leitplan-json", "cables-csv"}) {
        host->busyChanges.clear();
        runElectricianPlanExport(host, kind);
        host->runToTheEnd();
        EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false})) << kind;
    }
    EXPECT_TRUE(host->snackBars.empty());
    EXPECT_TRUE(host->saved.empty());
}

TEST_F(PlanExportFixture, FailuresAreShownAndNothingIsSaved) {
    struct Case {
        const char* name;
        const char* kind;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*prepare)(ScriptedHost&);
        const char* sentence;
    };
    // A switched-off plan is refused with a different sentence for each kind, so both are listed.
    // Even an unknown kind runs through the busy flag and reports by snack bar.
    const Case cases[] = {
        {"failed pending save", "leitplan-json",
         [](ScriptedHost& h) {
             h.failedSave = std::make_exception_ptr(FormatError("Projekt konnte nicht gespeichert werden."));
         },
         "Projekt konnte nicht gespeichert werden."},
        {"plan outside the scope, Leitplan", "leitplan-json",
         [](ScriptedHost& h) { h.document["electricalDesign"]["enabled"] = false; }, "Elektrikerplan zuerst auswählen."},
        {"plan outside the scope, cables", "cables-csv",
         [](ScriptedHost& h) { h.document["electricalDesign"]["enabled"] = false; },
         "Elektrikerplan zuerst als optionalen Planungsposten auswählen."},
        {"PDF builder failure", "electrical-pdf", [](ScriptedHost&) {}, "Kein Plan."},
        {"unknown kind", "svg", [](ScriptedHost&) {}, "Unbekannter Export."},
    };
    // Replaces the builder after SetUp has installed the set, so the test relies on the installed
    // set being this member and not an earlier copy.
    builders.electricalDesign = [](const Json&, const ExportFonts&) -> std::string { throw FormatError("Kein Plan."); };
    for (const Case& c : cases) {
        // A new host for each case, so that a prepared failure or an old snack bar does not reach
        // the next one.
        host = std::make_shared<ScriptedHost>();
        c.prepare(*host);
        runElectricianPlanExport(host, c.kind);
        host->runToTheEnd();
        EXPECT_EQ(host->snackBars, std::vector<std::string>{c.sentence}) << c.name;
        EXPECT_TRUE(host->saved.empty()) << c.name;
        EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false})) << c.name;
        EXPECT_EQ(host->registry.runningCount(), 0u) << c.name;
    }
}

TEST_F(PlanExportFixture, ExportsTheProjectAsItIsAfterThePendingSave) {
    runElectricianPlanExport(host, "cables-csv");
    // An edit before the save finished is part of the export.
    host->document["electricalDesign"]["cables"] = Json::array({newCableRecord("k9")});
    host->runToTheEnd();
    ASSERT_EQ(host->saved.size(), 1u);
    EXPECT_NE(host->saved[0].bytes.find("\"k9\""), std::string::npos);
}

TEST_F(PlanExportFixture, CancelStopsTheBackgroundBuild) {
    runElectricianPlanExport(host, "leitplan-json");
    host->queue->runPending();  // the pending save answers, the job starts
    EXPECT_EQ(host->registry.exportProgressText.value(), kExportPreparing);
    EXPECT_EQ(host->registry.runningCount(), 1u);
    // Cancels while the job is registered as running. Unlike a closed save dialog, this is
    // reported: the user sees "Vorgang abgebrochen." and the progress text is cleared.
    cancelAllBackgroundJobs(host->registry);
    host->runToTheEnd();
    EXPECT_EQ(host->snackBars, std::vector<std::string>{"Vorgang abgebrochen."});
    EXPECT_TRUE(host->saved.empty());
    EXPECT_EQ(host->registry.exportProgressText.value(), "");
}

TEST_F(PlanExportFixture, OneExportAtATimeAndAClosedScreenDropsTheAnswer) {
    runElectricianPlanExport(host, "cables-csv");
    // The busy flag is already set by the first call, so this one is dropped and not queued: only
    // the CSV is saved in the end.
    runElectricianPlanExport(host, "leitplan-json");
    host->runToTheEnd();
    ASSERT_EQ(host->saved.size(), 1u);
    EXPECT_EQ(host->saved[0].name, "Vantero-Elektroplanung.csv");

    host->saved.clear();
    host->busyChanges.clear();
    runElectricianPlanExport(host, "cables-csv");
    host->queue->runPending();  // the job starts
    host->shown = false;
    // Waits for the job count, because the busy flag stays set once the screen is gone and
    // runToTheEnd would wait in vain.
    ASSERT_TRUE(host->queue->runUntil([&] { return host->registry.runningCount() == 0; }));
    EXPECT_TRUE(host->saved.empty());
    // No false follows: after closing, the export no longer touches the screen, not even to clear
    // the flag.
    EXPECT_EQ(host->busyChanges, std::vector<bool>{true});
}

class ScriptedFileDialog final : public TextFileDialog {
public:
    // Left empty, it plays a user who closes the dialog without choosing a file.
    std::optional<std::filesystem::path> answer;
    std::string typeLabel;
    std::vector<std::string> extensions;
    std::optional<std::filesystem::path> chooseFile(const std::string& label,
                                                    const std::vector<std::string>& types) override {
        typeLabel = label;
        extensions = types;
        return answer;
    }
};

TEST(ProtectionCurveFile, SizeLimitAndCancel) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vantero-schutzkennlinie-test.csv";
    ScriptedFileDialog dialog;
    // The dialog has no answer yet, so this is the cancel case: an empty result and no failure.
    // The label and file type it was asked for are recorded all the same.
    EXPECT_EQ(pickProtectionCurveFile(dialog), std::nullopt);
    EXPECT_EQ(dialog.typeLabel, "Schutzkennlinie");
    EXPECT_EQ(dialog.extensions, std::vector<std::string>{"csv"});

    dialog.answer = file;
    // The limit is 8 * 1024 * 1024 = 8388608 bytes. A file of exactly that size is read in full,
    // one byte more is refused.
    for (std::size_t size : {std::size_t{8388608}, std::size_t{8388609}}) {
        {
            // The inner block closes the stream, so all bytes are in the file before it is read.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << std::string(size, 'x');
        }
        // Lives outside the lambda because sentenceOf hands back only the sentence, not the text
        // that was read.
        std::optional<std::string> text;
        const std::string sentence = sentenceOf([&] { text = pickProtectionCurveFile(dialog); });
        if (size == 8388608) {
            EXPECT_EQ(sentence, "");
            ASSERT_TRUE(text);
            EXPECT_EQ(text->size(), size);
        } else {
            EXPECT_EQ(sentence, "Datei ist zu groß.");
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace vantero
