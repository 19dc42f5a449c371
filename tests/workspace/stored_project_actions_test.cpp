// The project list's actions on the controller: restoring a version as a
// new project and deleting stored projects.
#include <gtest/gtest.h>

#include "support/format_failure.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

class StoredProjectActions : public test::WorkspaceFixture {
protected:
    // start() comes first because the listener is added to the controller it brings up. A test
    // that checks the count sets it back to zero right before its action.
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        controller->addListener([this] { ++notifications; });
    }
    int notifications = 0;
};

TEST_F(StoredProjectActions, AVersionIsRestoredAsANewProjectAndTheOthersStay) {
    editCustomer("Stand Eins");
    controller->saveProjectNow();
    editCustomer("Stand Zwei");
    controller->saveProjectNow();
    const std::string original = controller->projectId();
    ProjectStore store = readStore();
    const Json versions = queryProjectHistory(store, original);
    ASSERT_EQ(versions.size(), 2u);
    // Versions come newest first, so of the two saves index 1 is the older one, "Stand Eins".
    const std::int64_t first = versions[1]["id"].get<std::int64_t>();

    // This edit is not saved here, so the source can hold "Stand Drei" afterwards only if the
    // restore itself saves the open project before it switches.
    editCustomer("Stand Drei");
    tick();
    controller->restoreHistoryAsNewProject(first);
    EXPECT_NE(controller->projectId(), original);
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Stand Eins"));
    EXPECT_EQ(controller->status(), "Früherer Projektstand als neues Projekt wiederhergestellt.");
    // The open project was saved first; the source keeps its newest state.
    EXPECT_EQ(storedProject(original).value()["meta"]["customerName"], Json("Stand Drei"));
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], Json("Stand Eins"));

    // Listed newest first and found by a word of the customer name.
    ProjectListQuery search;
    // Neither the blanks around the word nor its lower case may matter. The source now reads
    // "Stand Drei", so "eins" matches just the restored project.
    search.search = "  eins ";
    const Json found = queryProjectList(store, search);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["id"], Json(controller->projectId()));
    EXPECT_EQ(queryProjectList(store).size(), 2u);

    // An id with no version behind it is refused with a sentence for the user.
    EXPECT_EQ(sentenceOf([&] { controller->restoreHistoryAsNewProject(999999); }),
              "Projektstand nicht mehr vorhanden.");
}

TEST_F(StoredProjectActions, DeletingTheOpenProjectLeavesANewEmptyOne) {
    editCustomer("Familie Weg");
    controller->saveProjectNow();
    const std::string deleted = controller->projectId();
    tick();
    controller->deleteSavedProject(deleted);
    EXPECT_NE(controller->projectId(), deleted);
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json(""));
    EXPECT_EQ(storedProject(deleted), std::nullopt);
    // The stored pointer has to move with the controller; otherwise it would go on naming a
    // project that is gone.
    EXPECT_EQ(setting(kCurrentProjectSetting), std::optional<std::string>(controller->projectId()));
}

TEST_F(StoredProjectActions, DeletingAnotherProjectDropsTheVariantComparison) {
    editCustomer("Familie Bleibt");
    controller->saveProjectNow();
    {
        // The second project goes straight into the store, so the controller keeps its own project
        // open. The block ends this store's life before the deletion.
        ProjectStore store = readStore();
        writeProjectMap(store, "anderes", controller->project());
    }
    controller->variantResults = std::make_shared<const Json>(Json::array());
    controller->comparingVariants = true;
    const auto revision = controller->variantRevision();
    // Leaves the notifications of the setup out of the count, so the single one expected below
    // stems from the deletion.
    notifications = 0;
    controller->deleteSavedProject("anderes");
    EXPECT_EQ(storedProject("anderes"), std::nullopt);
    EXPECT_TRUE(storedProject(controller->projectId()).has_value());
    EXPECT_EQ(controller->variantResults, nullptr);
    EXPECT_FALSE(controller->comparingVariants);
    EXPECT_EQ(controller->variantRevision(), revision + 1);
    EXPECT_EQ(notifications, 1);
}

}  // namespace
}  // namespace vantero
