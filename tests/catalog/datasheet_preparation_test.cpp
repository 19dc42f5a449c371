/*
 * Runs prepareProductDatasheets against a controller on a test workspace and checks the stored
 * section, the refusal of a second start, an edit made in the middle of a run and a failed fetch.
 * The action reports its end through a callback, so the tests pump the dispatcher until that
 * callback has set a flag; the runs expected to store something also advance the scheduler by
 * kAutosaveDelay. The client factories here throw, so a sheet can only come from the cache folder,
 * which a test has to fill before it starts the action.
 */
#include "catalog/datasheet_preparation.hpp"

#include <gtest/gtest.h>

#include "catalog/product_datasheets.hpp"
#include "catalog/datasheet_fixtures.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

const std::string kSheet = "%PDF-1.7\nModul\n%%EOF\n";


class DatasheetPreparationTest : public test::WorkspaceFixture {
protected:
    // The project starts with one planned module whose sheet is kSheet. Waiting for its save keeps
    // that edit out of the revision and stored-project comparisons made later.
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        test::planSheetModule(*controller, "Datenblattmodul", kSheet);
        waitForSave();
    }
    std::filesystem::path cacheFolder() const { return support / kDefaultCompanyId / "product-datasheets"; }
    // The file is named after the SHA-256 of its own content, so the action finds it by hash and
    // needs no client.
    void cacheSheet() {
        std::filesystem::create_directories(cacheFolder());
        test::writeBytes((cacheFolder() / (sha256Hex(kSheet) + ".pdf")).string(), kSheet);
    }
    // Runs the action to its end; the failure text or "".
    std::string prepare(DatasheetClientFactory factory = noNetwork()) {
        bool ended = false;
        std::string failure;
        prepareProductDatasheets(
            *controller,
            [&](std::exception_ptr error) {
                ended = true;
                failure = test::errorText(error);
            },
            std::move(factory));
        // The callback writes to locals of this method, so the loop has to run until it has been
        // called. Each pass moves the scheduler by one autosave delay, which lets a pending save
        // come due.
        EXPECT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return ended;
        }));
        return failure;
    }
    static DatasheetClientFactory noNetwork() {
        return []() -> std::unique_ptr<DatasheetHttpClient> { throw std::runtime_error("kein Netz im Test"); };
    }
};

TEST_F(DatasheetPreparationTest, StoresSavesAndSummarisesTheSection) {
    cacheSheet();
    // Taken before the run: the whole section must arrive as exactly one edit, whatever steps the
    // action went through.
    const std::int64_t revision = controller->editRevision();
    EXPECT_EQ(prepare(), "");
    EXPECT_FALSE(controller->preparingDatasheets);
    EXPECT_EQ(controller->editRevision(), revision + 1);
    const auto current = currentDatasheetSelection(controller->project(), controller->catalog());
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(controller->status(), describeDatasheetStatus(current));
    EXPECT_EQ((*current)["products"][0]["status"], "attached");
    const auto stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["handoff"]["datasheets"], *current);
}

TEST_F(DatasheetPreparationTest, SecondStartIsRefusedWhileOneRuns) {
    cacheSheet();
    bool firstEnded = false;
    prepareProductDatasheets(*controller, [&](std::exception_ptr) { firstEnded = true; }, noNetwork());
    EXPECT_TRUE(controller->preparingDatasheets);
    EXPECT_EQ(controller->status(), "Produktdatenblätter prüfen …");
    std::string second;
    prepareProductDatasheets(*controller, [&](std::exception_ptr e) { second = test::errorText(e); }, noNetwork());
    // The refusal is already there before the dispatcher is pumped, so the second call reports it
    // at once instead of queueing behind the first.
    EXPECT_EQ(second, kDatasheetsPreparing);
    ASSERT_TRUE(dispatcher->runUntil([&] {
        scheduler.advance(kAutosaveDelay);
        return firstEnded;
    }));
}

TEST_F(DatasheetPreparationTest, EditWhileDownloadingLeavesTheProjectUnchanged) {
    // The gate holds the client factory back until the edit is made, so the edit is certain to
    // fall between the start and the end of the run.
    auto gate = std::make_shared<test::Gate>();
    bool ended = false;
    std::string failure;
    prepareProductDatasheets(
        *controller,
        [&](std::exception_ptr e) {
            ended = true;
            failure = test::errorText(e);
        },
        [gate]() -> std::unique_ptr<DatasheetHttpClient> {
            gate->wait();
            throw std::runtime_error("kein Netz im Test");
        });
    editCustomer("Neu");
    gate->open();
    ASSERT_TRUE(dispatcher->runUntil([&] { return ended; }));
    EXPECT_EQ(failure, kDatasheetsChangedDuringSearch);
    EXPECT_FALSE(controller->preparingDatasheets);
    EXPECT_FALSE(isPresent(jsonAt(controller->project(), "handoff"), "datasheets"));
}

// With an empty cache the throwing factory is reached. The action still ends without an error, and
// the failure shows up as the reason of the product's row.
TEST_F(DatasheetPreparationTest, FailedDownloadIsARowNotAFailure) {
    EXPECT_EQ(prepare(), "");
    const auto current = currentDatasheetSelection(controller->project(), controller->catalog());
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ((*current)["products"][0]["reason"],
              "Herstellerdownload nicht möglich. Internetverbindung prüfen und erneut versuchen.");
    EXPECT_FALSE(std::filesystem::exists(cacheFolder() / (sha256Hex(kSheet) + ".pdf")));
}

}  // namespace
}  // namespace vantero
