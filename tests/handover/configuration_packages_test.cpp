// The files of a configuration export: names that stay inside the new
// folder, a folder that is always new, and a run that leaves either every
// package or nothing. The package itself is a stand-in that writes its
// input as JSON.
#include "handover/configuration_packages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "exports/package_archive.hpp"
#include "exports/report_export.hpp"
#include "handover/configuration_fixture.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps archive bytes unchanged. A missing file gives an empty string and no error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory order is not defined, so the names are sorted to be comparable. Names with a
    // leading dot are listed too.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the input as text, so a test can read back from the file what the builder was given.
std::string echoPackage(const Json& input, const ExportFonts&) { return writeJson(input); }

// A job as the preparation leaves it, without the workspace.
ConfigurationExportJob preparedJob(const std::vector<std::string>& names) {
    ConfigurationExportJob job;
    // This is 2026-03-15T12:00:00Z in microseconds, the time expected as generatedAt below.
    job.startedAtMicros = 1773576000000000LL;
    job.catalog = Json{{"products", Json::array()}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Every project has the same number, date and variant name, so differences between the
        // file names can only come from the row names.
        Json project = Json{{"meta", {{"projectNo", "P-7"}, {"date", "2026-03-15"}}},
                            {"variant", {{"name", "Ausgangsplanung"}}}};
        job.prepared.push_back(Json{{"id", "battery-" + std::to_string(i)},
                                    {"name", names[i]},
                                    {"project", project},
                                    {"result", {{"kwp", 9.8}}},
                                    {"prepared", Json::object()}});
    }
    return job;
}

TEST(ConfigurationPackageNames, RowNamesStayInsideTheFolderAndApart) {
    struct Case {
        const char* name;
        std::string row;
        std::string file;
    };
    // Separators and control characters turn into a single hyphen, and leading dots disappear. If
    // nothing is left, as with "..", the name part goes together with its hyphen. CON may stay
    // because it is only a part of the file name.
    const std::vector<Case> cases = {
        {"plain", "Speicher 10 kWh", "Vantero-Quotara-P-7-Speicher-10-kWh-2026-03-15.vtplan.zip"},
        {"parent folder", "../x", "Vantero-Quotara-P-7-x-2026-03-15.vtplan.zip"},
        {"separators", "a/b\\c", "Vantero-Quotara-P-7-a-b-c-2026-03-15.vtplan.zip"},
        {"control characters", "Süd\x01\nOst", "Vantero-Quotara-P-7-Süd-Ost-2026-03-15.vtplan.zip"},
        {"reserved device name", "CON", "Vantero-Quotara-P-7-CON-2026-03-15.vtplan.zip"},
        {"nothing left", "..", "Vantero-Quotara-P-7-2026-03-15.vtplan.zip"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = configurationPackageNames(preparedJob({c.row}));
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], c.file) << c.name;
        // If a separator had survived, filename() would return only the part after it.
        EXPECT_EQ(fs::path(names[0]).filename().string(), names[0]) << c.name;
    }
    // Names that clean to the same file, also in another case, are kept apart.
    const std::vector<std::string> names = configurationPackageNames(preparedJob({"A/B", "a-b", "A-B"}));
    // "A/B" cleans to A-B. "a-b" differs only in case, which some file systems do not tell apart,
    // so it gets -2, and the third gets -3. The number goes after the date and before the
    // extension.
    EXPECT_EQ(names, (std::vector<std::string>{"Vantero-Quotara-P-7-A-B-2026-03-15.vtplan.zip",
                                               "Vantero-Quotara-P-7-a-b-2026-03-15-2.vtplan.zip",
                                               "Vantero-Quotara-P-7-A-B-2026-03-15-3.vtplan.zip"}));
    // The folder name carries project number and date but no row name, since it holds all rows.
    EXPECT_EQ(configurationFolderName(preparedJob({"x"})), "Vantero-Quotara-Konfigurationen-P-7-2026-03-15");
}

TEST(ConfigurationPackageInput, TheConfigurationNamesItsOwnPlanning) {
    const ConfigurationExportJob job = preparedJob({"a", "b"});
    const Json extras = Json{{"aerialSource", {{"id", "nrw"}}}, {"meterKinds", {{"m1", "common"}}}};
    // Index 1 picks the second configuration, so its id battery-1 must become the projectId.
    const Json input = configurationPackageInput(job, 1, extras);
    EXPECT_EQ(input["projectId"], "battery-1");
    // Taken from the start of the job and not from the time of writing, so the packages of one run
    // agree.
    EXPECT_EQ(input["generatedAt"], "2026-03-15T12:00:00.000Z");
    EXPECT_EQ(writeJson(input["meterKinds"]), R"({"m1":"common"})");
    EXPECT_EQ(input["aerialSource"]["id"], "nrw");
    EXPECT_EQ(input["catalog"], job.catalog);
    EXPECT_EQ(input["result"]["kwp"], 9.8);
    // Empty meter kinds arrive as an empty object, while a missing aerial source stays null.
    const Json bare = configurationPackageInput(job, 0, Json{{"aerialSource", nullptr}, {"meterKinds", {}}});
    EXPECT_EQ(writeJson(bare["meterKinds"]), "{}");
    EXPECT_TRUE(bare["aerialSource"].is_null());
}

class PackageFolder : public ::testing::Test {
protected:
    test::TempDir dir;
    // Initialised from dir, so it must be declared after it.
    fs::path chosen = dir.path() / "Exporte";
    std::vector<PackageFile> files = {{"eins.vtplan.zip", Json{{"n", 1}}}, {"zwei.vtplan.zip", Json{{"n", 2}}}};
    void SetUp() override { fs::create_directories(chosen); }
    // The default cancel check is an empty function, which means the run cannot be cancelled.
    WrittenPackages write(const PlanPackageBuilder& build, const CancelCheck& cancel = {}) {
        return writePackagesUnderTemporaryNames(chosen, "Neu", files, {}, build, cancel, {});
    }
};

TEST_F(PackageFolder, EveryPackageLandsInANewFolderOnlyOnceRenamed) {
    fs::create_directories(chosen / "Neu");
    std::ofstream(chosen / "Neu" / "fremd.txt") << "bleibt";
    const WrittenPackages written = write(echoPackage);
    // An existing folder of that name is left alone.
    EXPECT_EQ(written.folder, chosen / "Neu-2");
    EXPECT_EQ(entriesOf(chosen / "Neu"), std::vector<std::string>{"fremd.txt"});
    // Until the rename, files carry a leading dot and the ending .part, so an unfinished package
    // cannot be mistaken for a finished one.
    EXPECT_EQ(entriesOf(written.folder), (std::vector<std::string>{".eins.vtplan.zip.part", ".zwei.vtplan.zip.part"}));
    // Renaming is a step of its own, which leaves the caller room to check for changes after the
    // writing and before the final names appear.
    renameWrittenPackages(written);
    EXPECT_EQ(entriesOf(written.folder), (std::vector<std::string>{"eins.vtplan.zip", "zwei.vtplan.zip"}));
    // The content of the second input under the second name shows that names and inputs stay
    // paired.
    EXPECT_EQ(readFile(written.folder / "zwei.vtplan.zip"), R"({"n":2})");
    // The same run again makes a third folder.
    EXPECT_EQ(write(echoPackage).folder, chosen / "Neu-3");
}

TEST_F(PackageFolder, AFailurePartWayLeavesNothingOfTheRun) {
    struct Case {
        const char* name;
        PlanPackageBuilder build;
        CancelCheck cancel;
        std::string error;
    };
    // Shared by reference by both cases: the first counts built packages, the second counts cancel
    // checks.
    int calls = 0;
    const std::vector<Case> cases = {
        {"second package refused",
         [&calls](const Json& input, const ExportFonts& fonts) {
             // The first package has been built by then, so the run has something of its own to
             // clear away.
             if (++calls == 2) throw FormatError("Für Quotara höchstens 19 unterschiedliche Datenblätter.");
             return echoPackage(input, fonts);
         },
         {}, "Für Quotara höchstens 19 unterschiedliche Datenblätter."},
        {"cancelled after the first", echoPackage,
         [&calls] {
             if (++calls == 2) throw BackgroundJobCancelled();
         },
         "Vorgang abgebrochen."},
    };
    for (const Case& c : cases) {
        // Without the reset the second case would start at 2 and never throw, as it waits for
        // exactly the second call.
        calls = 0;
        std::string error;
        try {
            write(c.build, c.cancel);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
        // The chosen folder must be empty, so the new folder has to go along with the files in it.
        EXPECT_TRUE(entriesOf(chosen).empty()) << c.name;
    }
    // A file someone else put there meanwhile keeps the folder.
    WrittenPackages written = write(echoPackage);
    std::ofstream(written.folder / "fremd.txt") << "bleibt";
    // Only the run's own files are deleted; the folder stays because it is not empty without them.
    removeWrittenPackages(written);
    EXPECT_EQ(entriesOf(written.folder), std::vector<std::string>{"fremd.txt"});
}

TEST_F(PackageFolder, AMissingChosenFolderIsRefused) {
    std::string error;
    try {
        // The missing folder is refused and not created, as a new one would hide that the chosen
        // place is gone.
        writePackagesUnderTemporaryNames(chosen / "fehlt", "Neu", files, {}, echoPackage, {}, {});
    } catch (const FormatError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, kExportFolderMissing);
}

// The folder export after a quick preparation of two sizes; the package
// stand-in can wait at a gate.
class PackageExport : public test::WorkspaceFixture {
protected:
    fs::path chosen = dir.path() / "Exporte";
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    std::shared_ptr<ConfigurationExportJob> job;
    // Holds the preparation first and the writing afterwards; startWriting replaces it.
    std::shared_ptr<ConfigurationExportRun> run;
    bool wanted = true;
    bool done = false;
    fs::path folder;
    std::string error;

    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        createExampleProject(*controller);
        fs::create_directories(chosen);
        prepareJob();
    }
    // Returns only after the answer has come, which is why the callback may use the local flag by
    // reference. The long limit leaves time for the real calculation.
    void prepareJob(ConfigurationPreparationTask task = test::quickPreparation()) {
        const Json project = controller->project();
        // Two rows are the smallest comparison that passes, one switched off and one with 8 kWh.
        auto rows = std::make_shared<const Json>(
            Json::array({test::storageRow(project, "0", false, 0), test::storageRow(project, "8", true, 8)}));
        bool prepared = false;
        run = prepareConfigurationExport(
            *controller, rows, true, [this] { return wanted; }, {},
            [&](std::shared_ptr<ConfigurationExportJob> ready, std::exception_ptr failure) {
                prepared = true;
                job = std::move(ready);
                ASSERT_FALSE(failure);
            },
            std::move(task), []() -> std::unique_ptr<DatasheetHttpClient> { throw std::runtime_error("kein Netz"); });
        ASSERT_TRUE(dispatcher->runUntil([&] { return prepared; }, std::chrono::minutes(5)));
        ASSERT_TRUE(job);
    }
    void TearDown() override {
        // Opened before the wait, because a worker held at the gate would keep its job from
        // closing. The wait also covers a run that never got a job.
        gate->open();
        dispatcher->runUntil([this] { return !run || !run->job || run->job->closed(); });
        WorkspaceFixture::TearDown();
    }

    void startWriting(bool gated, PlanPackageBuilder build = {}, ExportFonts fonts = {}) {
        // One entry for each of the two prepared configurations, in the same order.
        const std::vector<Json> extras(2, Json{{"aerialSource", nullptr}, {"meterKinds", {{"m1", "common"}}}});
        // The builder keeps its own pointer to the gate, so a test can put a new gate into the
        // member while a worker still uses the old one.
        auto gate = this->gate;
        if (!build) {
            build = [gated, gate](const Json& input, const ExportFonts& fonts) {
                if (gated) gate->wait();
                return echoPackage(input, fonts);
            };
        }
        run = writeConfigurationPackages(
            job, chosen, extras, std::move(fonts),
            [this](fs::path written, std::exception_ptr failure) {
                done = true;
                folder = std::move(written);
                error = test::errorText(failure);
            },
            std::move(build));
    }
};

// The program's own steps: calculation, data sheets (no network here),
// planning record and package.
TEST_F(PackageExport, EveryWrittenPackageReadsBackWithItsOwnManifest) {
    prepareJob(standardConfigurationPreparation());
    ASSERT_EQ(job->prepared.size(), 2u);
    for (const Json& prepared : job->prepared) {
        // The planning record must name the configuration's own id and not that of the open
        // project.
        EXPECT_EQ(prepared["prepared"]["planning"]["identity"]["projectId"], prepared["id"]);
        EXPECT_TRUE(prepared["result"]["year1"].is_object());
        EXPECT_TRUE(prepared["project"]["handoff"]["datasheets"].is_object());
    }
    const auto [regular, bold] = loadReportFontFiles();
    startWriting(false, buildQuotaraPlanPackage, ExportFonts{regular, bold});
    ASSERT_TRUE(dispatcher->runUntil([this] { return done; }, std::chrono::minutes(5)));
    ASSERT_EQ(error, "");
    std::set<std::string> exportIds;
    const std::vector<std::string> names = configurationPackageNames(*job);
    // The expected names keep the job's order, which here is also the sorted one, as Speicher 0
    // comes before Speicher 8.
    ASSERT_EQ(entriesOf(folder), (std::vector<std::string>{names[0], names[1]}));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The manifest is read out of the finished file, so the test covers the archive as written
        // to disk.
        const std::optional<std::string> manifest = readArchiveEntry(readFile(folder / names[i]), "manifest.json");
        ASSERT_TRUE(manifest) << names[i];
        const Json parsed = parseJson(*manifest);
        EXPECT_EQ(parsed["source"]["projectId"], job->prepared[i]["id"]);
        EXPECT_EQ(parsed["exportId"].get<std::string>().size(), 32u);
        exportIds.insert(parsed["exportId"].get<std::string>());
    }
    // A set drops duplicates, so two entries prove that the packages do not share an export id.
    EXPECT_EQ(exportIds.size(), 2u);
    // Nothing was recorded in the open project.
    EXPECT_EQ(writeJson(jsonAt(jsonAt(controller->project(), "quoteRoundtrip"), "exports")),
              writeJson(jsonAt(jsonAt(storedProject(controller->projectId()).value(), "quoteRoundtrip"), "exports")));
}

TEST_F(PackageExport, EveryPreparedConfigurationGetsItsOwnPackage) {
    startWriting(false);
    ASSERT_TRUE(dispatcher->runUntil([this] { return done; }));
    ASSERT_EQ(error, "");
    EXPECT_EQ(folder.parent_path(), chosen);
    const std::vector<std::string> names = entriesOf(folder);
    ASSERT_EQ(names.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The file is looked up by its computed name, which ties it to position i of the job
        // without relying on the directory order.
        const Json input = parseJson(readFile(folder / configurationPackageNames(*job)[i]));
        EXPECT_EQ(input["projectId"], job->prepared[i]["id"]);
        // The variant name is the row's name, set during the preparation.
        EXPECT_EQ(input["project"]["variant"]["name"], i == 0 ? "Speicher 0" : "Speicher 8");
        EXPECT_EQ(input["meterKinds"]["m1"], "common");
    }
}

TEST_F(PackageExport, AChangeOrAClosedDialogWhileWritingLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string error;
    };
    // The first case is found by a check of the open project, the second cancels the run directly.
    const std::vector<Case> cases = {
        {"edit of the open project", [this] { editCustomer("Neu"); }, kConfigurationExportChanged},
        {"dialog closed", [this] { cancelConfigurationExportRun(*run); }, "Vorgang abgebrochen."},
    };
    for (const Case& c : cases) {
        done = false;
        gate = std::make_shared<test::Gate>();
        // The edit in the first case makes the earlier job outdated, so each case prepares a new
        // one from the current project.
        prepareJob();
        startWriting(true);
        // A run refused at its start has no job; the message then shows why, and the lines below
        // do not use a null pointer.
        ASSERT_TRUE(run->job) << c.name << ": " << error;
        c.change();
        gate->open();
        // A cancelled run can answer while its worker is still busy. The folder is only inspected
        // once the job has closed, when no worker can still write or delete files there.
        ASSERT_TRUE(dispatcher->runUntil([this] { return done && run->job->closed(); })) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(entriesOf(chosen).empty()) << c.name;
    }
}

}  // namespace
}  // namespace vantero
