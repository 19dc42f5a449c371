// The report export: calculation first when needed, the guards after the
// build in their order, the suggested names and a cancelled dialog.
#include <gtest/gtest.h>

#include "document/error_sentence.hpp"
#include "exports/export_runner.hpp"
#include "exports/report_export.hpp"
#include "reports/report_fixture.hpp"

namespace vantero {
namespace {

// A host made of plain public state: a test arranges the answers before the export and reads the
// recorded calls afterwards. A new host has no calculated result, so an export on it has to go
// through recalculateProject first.
struct FakeHost : ReportExportHost {
    // Work posted for the main thread waits here until a test runs it with runUntil, which lets a
    // test place a change between the build and the checks after it.
    std::shared_ptr<ManualDispatcher> manual = std::make_shared<ManualDispatcher>();
    bool shown = true;
    // The setBusy calls in order: {true, false} means raised once and cleared once, empty means
    // the flag was not touched at all.
    std::vector<bool> busyChanges;
    std::optional<Json> result;
    Json projectDoc = Json::object({{"meta", Json::object({{"projectNo", "P 12/3"}, {"date", "2025-03-01"}})}});
    Json reference = Json::object();
    Json catalogDoc = Json::object({{"products", Json::array()}});
    // Raising one of these while the builder runs stands for a changed project or company profile.
    std::int64_t edit = 1, company = 1;
    // False plays the user who cancels the question about draft costs.
    bool draftAnswer = true;
    int recalculations = 0;
    bool saveAnswer = true;
    std::vector<std::string> savedNames;
    std::function<void()> duringBuild;  // runs on the main thread after the build

    bool pageShown() const override { return shown; }
    void setBusy(bool busy) override { busyChanges.push_back(busy); }
    // The pointer refers to the host's own result; null stands for a project that has not been
    // calculated yet.
    const Json* lastResult() const override { return result ? &*result : nullptr; }
    const Json& project() const override { return projectDoc; }
    const Json& referenceData() const override { return reference; }
    const Json& catalog() const override { return catalogDoc; }
    Json companyProfile() const override { return Json::object({{"name", "Sonnenbau"}}); }
    std::int64_t editRevision() const override { return edit; }
    std::int64_t companyRevision() const override { return company; }
    bool adoptCatalogDraftCosts() override { return draftAnswer; }
    // Answers at once, so done runs before this call returns. The result wraps the project as it
    // is at this moment, and the null pointer given to done means success.
    void recalculateProject(Done done) override {
        ++recalculations;
        result = Json::object({{"project", projectDoc}});
        done(nullptr);
    }
    int datasheetRuns = 0;
    void prepareDatasheets(Done done) override {
        ++datasheetRuns;
        // The collection stores the hand-off section: a new edit revision.
        projectDoc["handoff"] = Json::object({{"attachments", Json::array()}});
        // Raised before done is called, so the export must take the revision it compares against
        // after this step. A value taken earlier would make the package refuse its own data sheets
        // as a project change.
        ++edit;
        done(nullptr);
    }
    void requireCalculatedProject() override {
        if (!result) throw std::runtime_error(kReportNeedsCalculation);
    }
    void revalidateElectricalSelection() override {}
    // Placeholder texts are enough while the builders are stubs; the installation test replaces
    // them with real font bytes.
    std::pair<std::string, std::string> fonts{"r", "b"};
    std::pair<std::string, std::string> reportFonts() const override { return fonts; }
    std::vector<std::string> savedMimes;
    // Name and type are recorded even when the answer is false, so a cancelled dialog still shows
    // which name was suggested.
    bool saveBytes(const std::string& name, const std::string&, const std::string& mime) override {
        savedMimes.push_back(mime);
        savedNames.push_back(name);
        return saveAnswer;
    }
    std::shared_ptr<MainThreadDispatcher> dispatcher() const override { return manual; }
};

// What the completion callback reported. An empty error together with finished means the export
// ended without an exception, which also covers a cancelled one.
struct ExportRun {
    bool finished = false;
    std::string error;
};

struct ReportExportFixture : testing::Test {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    ExportBuilders builders;
    // Optional because the override starts in SetUp, not in the constructor. A later emplace
    // destroys the previous override before it constructs the new one.
    std::optional<ScopedExportBuilders> scoped;
    Json seenInput;

    void SetUp() override {
        builders.report = [this](ReportContext& context) {
            // Keeps two fields of the context, so a test can check what reached the builder and
            // not just what was saved.
            seenInput = Json::object({{"compact", context.compact}, {"installer", context.installer}});
            return std::string("%PDF-report");
        };
        scoped.emplace(builders);
    }

    // Starts the export and runs the main thread's work until the callback has fired. The callback
    // writes into the local run by reference, so waiting for it here is part of keeping that
    // reference valid.
    ExportRun exportNow(bool compact, bool installation = false) {
        ExportRun run;
        exportReportPdf(host, compact, installation, [&run](std::exception_ptr error) {
            run.finished = true;
            if (!error) return;
            try {
                // An exception_ptr gives no direct access to its message, so it is thrown again
                // and caught by its base type.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                run.error = e.what();
            }
        });
        EXPECT_TRUE(host->manual->runUntil([&] { return run.finished; }));
        return run;
    }
};

TEST_F(ReportExportFixture, WithoutResultItCalculatesFirstAndSuggestsTheName) {
    const ExportRun run = exportNow(true);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(host->recalculations, 1);
    ASSERT_EQ(host->savedNames.size(), 1u);
    // The stem follows the compact flag, then come the project number and the date. In the number
    // the space and the slash both become hyphens: "P 12/3" turns into P-12-3.
    EXPECT_EQ(host->savedNames[0], "Vantero-Kurzbericht-P-12-3-2025-03-01.pdf");
    EXPECT_EQ(host->savedMimes, (std::vector<std::string>{"application/pdf"}));
    EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false}));
    // Collecting data sheets is a step of the planning package; a single report must not set it
    // off.
    EXPECT_EQ(host->datasheetRuns, 0);
    EXPECT_EQ(seenInput["compact"], true);
    EXPECT_EQ(seenInput["installer"]["name"], "Sonnenbau") << "the worker input carries the installer";
}

TEST_F(ReportExportFixture, CancelledDraftQuestionIsSilent) {
    // The question comes before the other steps: after a refusal there is no calculation, no busy
    // flag and no save dialog, yet the callback still runs, without an error.
    host->draftAnswer = false;
    const ExportRun run = exportNow(false);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(host->recalculations, 0);
    EXPECT_TRUE(host->busyChanges.empty());
    EXPECT_TRUE(host->savedNames.empty());
}

TEST_F(ReportExportFixture, ChangesDuringTheBuildRefuseTheDocument) {
    // The flags choose what changes while the builder runs, and message is the refusal expected
    // for it. The case with both edit and company set fixes the order of the checks: the project
    // message wins over the company message.
    struct Case {
        const char* name;
        bool edit, company, catalog;
        const char* message;
    };
    for (const Case& c : {Case{"edit", true, false, false, kReportProjectChanged},
                          Case{"edit and company", true, true, false, kReportProjectChanged},
                          Case{"company", false, true, false, kReportCompanyChanged},
                          Case{"catalog", false, false, true, kReportCatalogChanged}}) {
        // A new host for each case, since raised counters, busy changes and saved names would
        // otherwise carry over into the next one.
        host = std::make_shared<FakeHost>();
        host->result = Json::object({{"project", host->projectDoc}});
        builders.report = [this, c](ReportContext&) {
            // The workspace goes on while the worker builds.
            host->manual->post([this, c] {
                if (c.edit) ++host->edit;
                if (c.company) ++host->company;
                // Edit and company changes show in a counter, but a catalog change shows only in
                // its content, so this case adds a product.
                if (c.catalog) host->catalogDoc["products"].push_back(Json::object({{"id", "x"}}));
            });
            return std::string("%PDF");
        };
        const ExportRun run = exportNow(false);
        EXPECT_EQ(run.error, c.message) << c.name;
        EXPECT_TRUE(host->savedNames.empty()) << c.name;
        EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false})) << c.name;
    }
}

TEST_F(ReportExportFixture, CancelledDialogClearsTheBusyFlag) {
    host->result = Json::object({{"project", host->projectDoc}});
    // The refusal comes after the build: the name has already been suggested, no error is
    // reported, and the busy flag must still be cleared.
    host->saveAnswer = false;
    const ExportRun run = exportNow(false);
    EXPECT_EQ(run.error, "");
    ASSERT_EQ(host->savedNames.size(), 1u);
    EXPECT_EQ(host->savedNames[0], "Vantero-Kundenbericht-ausfuehrlich-P-12-3-2025-03-01.pdf");
    EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(ReportExportFixture, BuildFailureIsPassedOnAndNothingSaved) {
    host->result = Json::object({{"project", host->projectDoc}});
    // The return type has to be spelled out. A lambda that only throws is deduced as void and
    // could not be stored as a builder that returns a string.
    builders.report = [](ReportContext&) -> std::string { throw std::runtime_error("Logo kaputt."); };
    const ExportRun run = exportNow(false);
    EXPECT_EQ(run.error, "Logo kaputt.");
    EXPECT_TRUE(host->savedNames.empty());
    // The flag is cleared on the failure path too; otherwise the page would stay busy after a
    // broken build.
    EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(ReportExportFixture, InstallationReportIsBuiltAndSaved) {
    host->result = Json::object({{"project", host->projectDoc}});
    host->fonts = {testing_support::regularFontBytes(), testing_support::boldFontBytes()};
    // Takes montage from a default-constructed ExportBuilders in place of a stub, which is why the
    // font bytes are set to real ones first.
    builders.montage = ExportBuilders().montage;
    ExportRun run;
    exportReportPdf(host, false, true, [&run](std::exception_ptr error) {
        run.finished = true;
        // Called on success as well, so a null pointer has to give the empty text expected below.
        run.error = errorSentence(error);
    });
    ASSERT_TRUE(host->manual->runUntil([&] { return run.finished; }));
    EXPECT_EQ(run.error, "");
    ASSERT_EQ(host->savedNames.size(), 1u);
    EXPECT_EQ(host->savedNames[0], "Vantero-Installationsbericht-P-12-3-2025-03-01.pdf");
}

// Adds a package builder to the report fixture. It records its input and returns a marker text, so
// the tests see which project, result and check the export handed over.
struct PlanningPackageFixture : ReportExportFixture {
    Json packageInput;  // project and whether a check came along

    void SetUp() override {
        // Overriding SetUp replaces the base step, so it is called by hand; it sets the report
        // stub and starts the override.
        ReportExportFixture::SetUp();
        builders.planningPackage = [this](const Json& project, const Json& result, const Json&, const Json* check,
                                          const ExportFonts&) {
            // Project and result are kept whole, while the check is reduced to whether a pointer
            // was passed.
            packageInput = Json::object({{"project", project}, {"result", result}, {"check", check != nullptr}});
            return std::string("PK-package");
        };
    }

    // Waits like exportNow, but starts the package export and takes the error text from
    // errorSentence.
    ExportRun exportPackage() {
        ExportRun run;
        exportPlanningPackage(host, [&run](std::exception_ptr error) {
            run.finished = true;
            run.error = errorSentence(error);
        });
        EXPECT_TRUE(host->manual->runUntil([&] { return run.finished; }));
        return run;
    }
};

// The data sheets are collected before the build and the package shows the
// project with them; their own store is no change "during the build".
TEST_F(PlanningPackageFixture, CalculatesCollectsDatasheetsAndSavesTheZip) {
    const ExportRun run = exportPackage();
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(host->recalculations, 1);
    EXPECT_EQ(host->datasheetRuns, 1);
    // The host's project has no handoff until prepareDatasheets adds it, so finding it here proves
    // that the builder got the project as it was after the collection.
    EXPECT_TRUE(packageInput["project"].contains("handoff"));
    // The project document itself has no installer; the name comes from companyProfile.
    EXPECT_EQ(packageInput["project"]["installer"]["name"], "Sonnenbau");
    EXPECT_EQ(packageInput["check"], true);
    EXPECT_TRUE(packageInput["result"].is_object());
    EXPECT_EQ(host->savedNames, (std::vector<std::string>{"Vantero-Planungspaket-P-12-3-2025-03-01.zip"}));
    EXPECT_EQ(host->savedMimes, (std::vector<std::string>{"application/zip"}));
    EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(PlanningPackageFixture, FailuresAndChangesSaveNothingAndEndBusy) {
    struct Case {
        const char* name;
        // Runs after SetUp, replaces the package builder and starts the override again with it.
        std::function<void(PlanningPackageFixture&)> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"edit during the build",
         [](PlanningPackageFixture& f) {
             // A copy of the recording builder. Without it, the new lambda would call itself once
             // it is stored in the same member.
             auto base = f.builders.planningPackage;
             f.builders.planningPackage = [&f, base](const Json& p, const Json& r, const Json& c, const Json* k,
                                                     const ExportFonts& fonts) {
                 // The edit is queued and the normal build still finishes, so the refusal comes
                 // from the changed revision and not from a failed build.
                 f.host->manual->post([&f] { ++f.host->edit; });
                 return base(p, r, c, k, fonts);
             };
             f.scoped.emplace(f.builders);
         },
         kReportProjectChanged},
        {"builder fails",
         [](PlanningPackageFixture& f) {
             f.builders.planningPackage = [](const Json&, const Json&, const Json&, const Json*,
                                             const ExportFonts&) -> std::string {
                 throw std::runtime_error("Datenblatt fehlt.");
             };
             f.scoped.emplace(f.builders);
         },
         "Datenblatt fehlt."},
    };
    for (const Case& c : cases) {
        host = std::make_shared<FakeHost>();
        host->result = Json::object({{"project", host->projectDoc}});
        // Called again for each case to put the recording builder back before arrange changes it;
        // otherwise a case would start with the builder left by the one before.
        SetUp();
        c.arrange(*this);
        const ExportRun run = exportPackage();
        EXPECT_EQ(run.error, c.message) << c.name;
        EXPECT_TRUE(host->savedNames.empty()) << c.name;
        EXPECT_EQ(host->busyChanges, (std::vector<bool>{true, false})) << c.name;
        // The result was set beforehand, so neither case may calculate again.
        EXPECT_EQ(host->recalculations, 0) << c.name;
    }
}

TEST(ReportExportFileName, StemsByDocument) {
    const Json project = Json::object({{"meta", Json::object({{"projectNo", "P 12/3"}, {"date", "2025-03-01"}})}});
    // With both flags set, the installation name is used and not the short report's.
    EXPECT_EQ(reportExportFileName(project, true, true), "Vantero-Installationsbericht-P-12-3-2025-03-01.pdf");
    EXPECT_EQ(reportExportFileName(project, false, false), "Vantero-Kundenbericht-ausfuehrlich-P-12-3-2025-03-01.pdf");
}

}  // namespace
}  // namespace vantero
