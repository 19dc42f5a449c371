// "Unterlagen vorbereiten" on a started workspace: the data-sheet update,
// the report (a stand-in builder in the export runner), the files, and the
// revisions that tie the documents to the project state.
#include "handover/crm_preparation.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "catalog/datasheet_fixtures.hpp"
#include "document/base64.hpp"
#include "document/format_error.hpp"
#include "exports/export_runner.hpp"
#include "handover/crm_documents.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Steps an asynchronous preparation by hand: startPreparing hands over a callback, and runToEnd
// drives the dispatcher and the scheduler until that callback has run. Its outcome is left in
// prepared and failure, which the tests read afterwards. planWithSheet comes first wherever a
// preparation should get past its entry check, because it supplies both the cached sheet and a
// result. With a gate set, the report builder waits, which opens a window for an edit in the
// middle of the run.
const std::string kReport = "%PDF-1.4 Bericht";

class CrmPreparationTest : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        builders.report = [this](ReportContext&) {
            reportStarted = true;
            // Blocks only when a test has set a gate; the flag is raised before, so a test can see
            // that the builder has been reached.
            if (reportGate) reportGate->wait();
            return kReport;
        };
        scopedBuilders = std::make_unique<ScopedExportBuilders>(builders);
    }
    void TearDown() override {
        // A test that ends early may leave the builder waiting; opening the gate first lets it
        // finish before the workspace is torn down.
        if (reportGate) reportGate->open();
        WorkspaceFixture::TearDown();
    }
    // Plans a module whose data sheet lies in the download cache, and a result.
    void planWithSheet(const std::string& sheet) {
        test::planSheetModule(*controller, "Datenblattmodul", sheet);
        const std::filesystem::path cache = support / kDefaultCompanyId / "product-datasheets";
        std::filesystem::create_directories(cache);
        // The cache is looked up by content: the file is named after the hash of the sheet, inside
        // the folder of the company.
        test::writeBytes((cache / (sha256Hex(sheet) + ".pdf")).string(), sheet);
        // The planning edit is saved before the result is set, so that no autosave of it is still
        // due when the preparation starts.
        passAutosaveDelay();
        waitForSave();
        // The result carries the project exactly as it stands now; this has to follow the last
        // change to the plan.
        controller->lastResult = Json{{"project", controller->project()}};
    }
    void startPreparing() {
        ended = false;
        // The client factory throws, so a sheet can reach the documents only through the cache
        // filled by planWithSheet.
        prepareCrmDocumentSet(
            *controller,
            [this](std::optional<CrmPreparedDocuments> documents, std::exception_ptr error) {
                ended = true;
                prepared = std::move(documents);
                failure = test::errorText(error);
            },
            [] () -> std::unique_ptr<DatasheetHttpClient> { throw std::runtime_error("kein Netz im Test"); });
    }
    void runToEnd() {
        // Time moves on by one autosave delay with each poll, because a save that waits for its
        // delay would otherwise never come due. ASSERT_TRUE needs a void function, hence the split
        // from prepare().
        ASSERT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return ended;
        }));
    }
    std::string prepare() {
        startPreparing();
        runToEnd();
        return failure;
    }
    // Empty when there are no documents, so names()[0] and names().back() are allowed only after a
    // successful run.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (prepared) {
            for (const Json& e : *prepared->entries) out.push_back(e["name"].get<std::string>());
        }
        return out;
    }

    // The runner keeps a pointer to them.
    ExportBuilders builders;
    // Declared after builders and therefore destroyed before it, so the registration ends while
    // the object it refers to still exists.
    std::unique_ptr<ScopedExportBuilders> scopedBuilders;
    // Atomic because the builder sets it during the export while the test polls it.
    std::atomic<bool> reportStarted{false};
    std::shared_ptr<test::Gate> reportGate;
    bool ended = false;
    std::optional<CrmPreparedDocuments> prepared;
    std::string failure;
};

const std::string kSheet = "%PDF-1.7\nModul\n%%EOF\n";

TEST_F(CrmPreparationTest, WithoutAResultNothingStarts) {
    EXPECT_EQ(prepare(), kCrmNeedsCalculation);
    // The refusal comes before the data-sheet update, so its running flag must not be set.
    EXPECT_FALSE(controller->preparingDatasheets);
    EXPECT_FALSE(prepared.has_value());
}

TEST_F(CrmPreparationTest, FiveDocumentsUnderOneStemTiedToTheRevisions) {
    planWithSheet(kSheet);
    ASSERT_EQ(prepare(), "");
    ASSERT_TRUE(prepared.has_value());
    const std::vector<std::string> n = names();
    ASSERT_EQ(n.size(), 5u);
    // Cuts the known ending off the first name; what remains must be the prefix and 12 characters
    // of hash.
    const std::string stem = n[0].substr(0, n[0].size() - std::string("-Planung.txt").size());
    EXPECT_EQ(stem.size(), std::string("Vantero-").size() + 12);
    EXPECT_EQ(n, (std::vector<std::string>{stem + "-Planung.txt", stem + "-Produkte.csv", stem + "-Bericht.pdf",
                                           stem + "-Datenblaetter.txt", "Datenblatt-" + sha256Hex(kSheet) + ".pdf"}));
    const Json& entries = *prepared->entries;
    EXPECT_EQ(*decodeBase64Strict(entries[2]["content"].get<std::string>()), kReport);
    EXPECT_EQ(*decodeBase64Strict(entries[4]["content"].get<std::string>()), kSheet);
    const std::string csv = *decodeBase64Strict(entries[1]["content"].get<std::string>());
    // The table starts with the UTF-8 byte order mark.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.find("Datenblattmodul"), std::string::npos);
    // The planning text is the project as it was frozen, data-sheet stamp included.
    const Json planning = parseJson(*decodeBase64Strict(entries[0]["content"].get<std::string>()));
    EXPECT_EQ(planning, controller->project());
    // Computed afresh from the controller's project after the run: it gives the same stem only if
    // the project has not changed since it was frozen.
    EXPECT_EQ(stem, crmDocumentStem(controller->project(), VANTERO_APP_VERSION));
    const std::string sheetText = *decodeBase64Strict(entries[3]["content"].get<std::string>());
    EXPECT_NE(sheetText.find("\n\nBEIGEFÜGT: "), std::string::npos);

    EXPECT_NO_THROW(requireCrmDocumentsCurrent(*controller, prepared));
    // An edit after the preparation makes the finished set outdated, and a set that was never made
    // is refused in the same way.
    editCustomer("Jemand anderes");
    EXPECT_THROW(requireCrmDocumentsCurrent(*controller, prepared), FormatError);
    EXPECT_THROW(requireCrmDocumentsCurrent(*controller, std::nullopt), FormatError);
}

TEST_F(CrmPreparationTest, TwoPreparationsGiveTwoStems) {
    planWithSheet(kSheet);
    ASSERT_EQ(prepare(), "");
    const std::string first = names()[0];
    // One second passes and the plan stays as it is, so the second stem can differ only through
    // the time recorded by the new preparation.
    clock.advanceMicros(1000000);
    ASSERT_EQ(prepare(), "");
    EXPECT_NE(names()[0], first);
}

// The header line is 9 bytes long and the filler makes up the rest. A size below 9 would wrap
// around in the unsigned subtraction.
std::string sheetOfSize(std::size_t size) { return "%PDF-1.7\n" + std::string(size - 9, 'x'); }

TEST_F(CrmPreparationTest, DataSheetOfSixMillionBytesPasses) {
    const std::string sheet = sheetOfSize(6000000);
    planWithSheet(sheet);
    EXPECT_EQ(prepare(), "");
    EXPECT_EQ(names().back(), "Datenblatt-" + sha256Hex(sheet) + ".pdf");
    EXPECT_EQ((*prepared->entries)[4]["size"], 6000000);
}

TEST_F(CrmPreparationTest, DataSheetOfOneByteMoreIsRefusedWithItsName) {
    const std::string sheet = sheetOfSize(6000001);
    planWithSheet(sheet);
    EXPECT_EQ(prepare(), "Datenblatt-" + sha256Hex(sheet) + ".pdf: CRM unterstützt höchstens 6 MB je Datei.");
    // One sheet that is too large refuses the whole set, not just that sheet.
    EXPECT_FALSE(prepared.has_value());
}

TEST_F(CrmPreparationTest, AnEditWhileTheReportIsBuiltDropsTheDocuments) {
    planWithSheet(kSheet);
    // Must be set before the start, otherwise the builder runs straight through.
    reportGate = std::make_shared<test::Gate>();
    startPreparing();
    ASSERT_TRUE(dispatcher->runUntil([&] {
        scheduler.advance(kAutosaveDelay);
        return reportStarted.load();
    }));
    // The builder is known to be waiting at this point, so the edit falls between the freezing of
    // the project and the end of the report.
    editCustomer("Während des Berichts");
    reportGate->open();
    runToEnd();
    EXPECT_EQ(failure, kCrmChangedWhilePreparing);
    EXPECT_FALSE(prepared.has_value());
}

}  // namespace
}  // namespace vantero
