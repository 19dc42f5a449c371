// The variant comparison on a started workspace: the real calculation of
// two variants, the refusals before anything runs, answers that arrive
// after an edit or a newer comparison, the row list replaced as a whole,
// renaming the open variant and the cached group list.
#include "results/variant_comparison.hpp"

#include <gtest/gtest.h>

#include "design/battery_compatibility.hpp"
#include "engine/energy/electrical_rooftop_fixture.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "results/variant_group_cache.hpp"
#include "support/format_failure.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_fixture.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Leaves each test with a started workspace and a group of two variants. The second one is open,
// so edits through the controller land in "Variante 2" and the first stays as stored.
class VariantComparison : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        createExampleProject(*controller);
        firstId = controller->projectId();
        tick();
        controller->createVariant("Variante 2");
        // Read after createVariant, which makes the new variant the open project; the id taken
        // before belongs to the first.
        secondId = controller->projectId();
    }

    // Shared between the test and the completion callback, so it stays valid whichever of the two
    // lets go last.
    struct Outcome {
        bool done = false;
        std::string error;
    };
    // Starts a comparison and returns at once; the outcome fills in later. Tests can therefore
    // edit the project or start another comparison in between, then wait with finish.
    std::shared_ptr<Outcome> compare(std::vector<std::string> ids, ComparisonTask task) {
        auto outcome = std::make_shared<Outcome>();
        compareVariants(
            *controller, std::move(ids),
            [outcome](std::exception_ptr error) {
                outcome->done = true;
                // Refusals arrive here as well, and a comparison without an error is expected to
                // give an empty text.
                outcome->error = test::errorText(error);
            },
            std::move(task));
        return outcome;
    }
    void finish(const std::shared_ptr<Outcome>& outcome) {
        // Runs the dispatcher until the callback has come. ASSERT needs a function returning void,
        // which is why waiting is separate from compare. A timeout ends only this helper, and the
        // test itself goes on.
        ASSERT_TRUE(dispatcher->runUntil([&] { return outcome->done; }));
    }

    // Rows without a calculation: the entry's id, name and project.
    static ComparisonTask quickRows(std::shared_ptr<test::Gate> gate = nullptr) {
        // The gate holds the task before it builds a row, which lets a test act while the
        // comparison is running. The lambda owns a share of the gate, so it outlives a test that
        // has finished with it. Without a gate the rows come straight away.
        return [gate](const std::shared_ptr<const Json>&, const Json& entries) {
            if (gate) gate->wait();
            Json rows = Json::array();
            for (const Json& entry : entries) {
                // Only id, name and project differ between rows; the figures are constants, since
                // these tests look at which rows arrive and not at their values.
                rows.push_back(Json{{"id", entry["id"]},
                                    {"name", projectVariantName(entry["project"])},
                                    {"project", entry["project"]},
                                    {"pricesComplete", true},
                                    {"invest", 12000},
                                    {"npv", 800},
                                    {"payback", 11.5}});
            }
            return rows;
        };
    }

    std::string firstId;
    std::string secondId;
};

TEST_F(VariantComparison, TwoCalculatedVariantsBecomeTheRowsInSelectionOrder) {
    bool sawRunning = false;
    // The flag is false again by the time the answer is in, so a listener has to catch it on the
    // way. The || keeps an earlier true through later notifications.
    const auto listener = controller->addListener([&] { sawRunning = sawRunning || controller->comparingVariants; });
    // The later variant is selected first on purpose, so rows in group order would fail the checks
    // below.
    const auto outcome = compare({secondId, firstId}, standardComparisonTask());
    finish(outcome);
    // The listener refers to a local variable and has to be gone before the test returns.
    controller->removeListener(listener);

    EXPECT_EQ(outcome->error, "");
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(controller->comparingVariants);
    EXPECT_EQ(controller->status(), kStatusVariantsCompared);
    ASSERT_NE(controller->variantResults, nullptr);
    const Json& rows = *controller->variantResults;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], secondId);
    EXPECT_EQ(rows[0]["name"], "Variante 2");
    EXPECT_EQ(rows[1]["id"], firstId);
    EXPECT_EQ(rows[1]["name"], "Ausgangsplanung");
    for (const Json& row : rows) {
        EXPECT_GT(readNumber(row["pv"]), 1000.0);
        EXPECT_GT(readNumber(row["kwp"]), 0.0);
        EXPECT_TRUE(row["project"].is_object());
    }
    // Same inputs, same figures.
    EXPECT_EQ(rows[0]["pv"], rows[1]["pv"]);
}

// Variants of a cell-level rooftop whose storage was chosen from the
// catalog: the checks read the controller's catalog, the worker calculates
// each with the pair's catalog entries.
TEST_F(VariantComparison, CellLevelVariantsWithACatalogStorageCalculate) {
    const test::Rooftop r = test::rooftopWithCatalogStorage();
    // The catalog is set on the controller as well as used in the rooftop, because the checks look
    // up the chosen storage there.
    controller->setCatalog(r.catalog);
    controller->setProject(r.electrical);
    controller->markProjectChanged(true);
    tick();
    // Kept before createVariant changes the open project.
    const std::string rooftopId = controller->projectId();
    controller->createVariant("Variante 3");
    // Guards the test's own premise: if the copy had lost its storage choice, the comparison could
    // succeed without touching a catalog entry.
    ASSERT_TRUE(controller->project()["batterySelection"].is_object());

    // Calls the checks directly to see what is handed to the calculation. The entry must hold the
    // part of the catalog that storageCheckCatalog picks for this project.
    const Json entries = checkComparisonEntries(*controller, {rooftopId, controller->projectId()});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["storageCatalog"], storageCheckCatalog(r.electrical, r.catalog));

    const auto outcome = compare({rooftopId, controller->projectId()}, standardComparisonTask());
    finish(outcome);
    EXPECT_EQ(outcome->error, "");
    ASSERT_TRUE(controller->variantResults);
    ASSERT_EQ(controller->variantResults->size(), 2u);
    EXPECT_EQ((*controller->variantResults)[0]["id"], rooftopId);
}

TEST_F(VariantComparison, RefusalsComeBeforeAnyCalculationAndLeaveNoRows) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        std::string sentence;
    };
    // The same id twice counts as one variant. The list of five also holds ids that exist nowhere,
    // yet the count sentence is expected, so the number is checked before membership of the group.
    const std::vector<Case> cases = {
        {"one variant", {firstId}, kSelectTwoToFourVariants},
        {"the same twice", {firstId, firstId}, kSelectTwoToFourVariants},
        {"five", {firstId, secondId, "c", "d", "e"}, kSelectTwoToFourVariants},
        {"not in the group", {firstId, "fremd"}, kVariantNotInGroup},
    };
    for (const Case& c : cases) {
        // Starts from a list that is present though empty, so that a null pointer afterwards
        // proves the old rows were cleared.
        controller->variantResults = std::make_shared<const Json>(Json::array());
        int calculations = 0;
        // Counts its calls instead of calculating; a refused selection must leave the count at 0.
        const auto outcome = compare(c.ids, [&](const std::shared_ptr<const Json>&, const Json&) {
            ++calculations;
            return Json::array();
        });
        finish(outcome);
        EXPECT_EQ(outcome->error, c.sentence) << c.name;
        EXPECT_EQ(controller->variantResults, nullptr) << c.name;
        EXPECT_FALSE(controller->comparingVariants) << c.name;
        EXPECT_EQ(calculations, 0) << c.name;
    }
}

TEST_F(VariantComparison, RoofsWithoutAnAdoptedLayoutNameTheVariant) {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6, "pitched", 0));
    controller->project()["planner"] = recomputePlannerLayout(planner);
    // The planner now has a roof with a computed layout while the project's own roof is null,
    // which is the state of a layout not yet adopted.
    controller->project()["roof"] = nullptr;
    controller->markProjectChanged(true);
    const auto outcome = compare({firstId, secondId}, quickRows());
    finish(outcome);
    // The first variant comes first in the selection and passes; the sentence names the open one,
    // where the roof was edited.
    EXPECT_EQ(outcome->error, "Variante 2: Dachbelegung zuerst übernehmen.");
    EXPECT_EQ(controller->variantResults, nullptr);
}

TEST_F(VariantComparison, AnEditNeedingRecalculationDiscardsTheAnswer) {
    auto gate = std::make_shared<test::Gate>();
    const auto outcome = compare({firstId, secondId}, quickRows(gate));
    // Without this wait the edit could come before the comparison has started and would then be
    // part of its input.
    ASSERT_TRUE(dispatcher->runUntil([&] { return controller->comparingVariants; }));
    // The second argument marks the edit as one that needs a recalculation; further down the same
    // helper is called without it and the rows survive.
    editCustomer("Neu", true);
    gate->open();
    finish(outcome);
    // A discarded answer is not an error: the callback still comes, with an empty text, no rows
    // and no success status.
    EXPECT_EQ(outcome->error, "");
    EXPECT_EQ(controller->variantResults, nullptr);
    EXPECT_NE(controller->status(), kStatusVariantsCompared);
    EXPECT_FALSE(controller->comparingVariants);
}

TEST_F(VariantComparison, OnlyTheNewestComparisonClearsTheRunningFlag) {
    // Separate gates let the older comparison finish first, while the newer one is still held.
    auto firstGate = std::make_shared<test::Gate>();
    auto secondGate = std::make_shared<test::Gate>();
    const auto first = compare({firstId, secondId}, quickRows(firstGate));
    ASSERT_TRUE(dispatcher->runUntil([&] { return controller->comparingVariants; }));
    const auto second = compare({secondId, firstId}, quickRows(secondGate));
    // Both jobs must be listed before the first gate opens, so that the first answer is known to
    // be outdated when it arrives.
    ASSERT_TRUE(dispatcher->runUntil([&] { return controller->variantComparisonJobs.size() == 2; }));

    firstGate->open();
    finish(first);
    // The older answer completes its own callback but must neither switch off the flag of the
    // running comparison nor leave rows.
    EXPECT_TRUE(controller->comparingVariants);
    EXPECT_EQ(controller->variantResults, nullptr);

    secondGate->open();
    finish(second);
    EXPECT_FALSE(controller->comparingVariants);
    ASSERT_NE(controller->variantResults, nullptr);
    // The two selections are in opposite order, so the first id tells that these rows come from
    // the newer comparison.
    EXPECT_EQ((*controller->variantResults)[0]["id"], secondId);
}

TEST_F(VariantComparison, AnEditWithoutRecalculationReplacesTheRowList) {
    finish(compare({firstId, secondId}, quickRows()));
    // Holding the old list keeps it readable after the edit and makes the two pointers comparable.
    const std::shared_ptr<const Json> before = controller->variantResults;
    ASSERT_NE(before, nullptr);
    editCustomer("Familie Neu");
    ASSERT_NE(controller->variantResults, nullptr);
    // The edit must produce a new list. Changing the shared one in place would alter it under
    // anyone still holding it, which the next check on the old name rules out.
    EXPECT_NE(controller->variantResults, before);
    EXPECT_NE((*before)[1]["project"]["meta"]["customerName"], "Familie Neu");
    // Index 1 is the open variant, as secondId was selected second.
    EXPECT_EQ((*controller->variantResults)[1]["project"]["meta"]["customerName"], "Familie Neu");
    // The other variant's row is carried over as it was.
    EXPECT_EQ((*controller->variantResults)[0], (*before)[0]);
}

TEST_F(VariantComparison, RenamingTheOpenVariant) {
    // Names are compared without regard to case or surrounding blanks, so this clashes with
    // "Ausgangsplanung".
    EXPECT_EQ(sentenceOf([&] { createNamedVariant(*controller, " AUSGANGSPLANUNG "); }), kVariantNameTaken);
    EXPECT_EQ(sentenceOf([&] { createNamedVariant(*controller, "   "); }), "Variantenname und Gruppe erforderlich.");
    // The open variant may take its own name in another spelling; it does not clash with itself.
    EXPECT_EQ(sentenceOf([&] { createNamedVariant(*controller, "variante 2"); }), "");
    EXPECT_EQ(sentenceOf([&] { createNamedVariant(*controller, "  Süd mit Speicher "); }), "");
    // The id is unchanged, so the open variant was renamed and no third one was added. The new
    // name is trimmed and already stored, with no wait for an autosave, and the group still goes
    // by the first variant's id.
    EXPECT_EQ(controller->projectId(), secondId);
    EXPECT_EQ(storedProject(secondId).value()["variant"]["name"], "Süd mit Speicher");
    EXPECT_EQ(storedProject(secondId).value()["variant"]["groupId"], firstId);
    EXPECT_EQ(controller->listGroupVariants().size(), 2u);
}

// The name dialog's check: what createVariant and a rename would refuse of
// the typed name, said before the dialog closes.
TEST_F(VariantComparison, ATypedVariantNameIsCheckedBeforeTheDialogCloses) {
    struct Case {
        const char* name;
        const char* typed;
        bool rename;
        std::string sentence;
    };
    // The rename flag decides whether the open variant's own name is free: "variante 2" passes for
    // a rename, while a copy called "Variante 2" would clash. A name used by another variant is
    // refused either way, again without regard to case and blanks.
    const Case cases[] = {
        {"blank", "   ", false, "Name der Variante eingeben."},
        {"another variant's name", " AUSGANGSPLANUNG ", false, kVariantNameTaken},
        {"the open variant's name for a copy", "Variante 2", false, kVariantNameTaken},
        {"the open variant's own name for a rename", "variante 2", true, ""},
        {"another variant's name for a rename", "Ausgangsplanung", true, kVariantNameTaken},
        {"a new name", "Süd mit Speicher", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { checkVariantName(*controller, c.typed, c.rename); }), c.sentence) << c.name;
    }
}

TEST_F(VariantComparison, TheGroupListIsReadAgainOnlyAfterTheStoreChanged) {
    VariantGroupCache cache;
    EXPECT_EQ(cache.entries(*controller).size(), 2u);
    cache.entries(*controller);
    // Two calls, one read: the second is answered from memory.
    EXPECT_EQ(cache.loads(), 1);

    // An edit changes the open entry in memory; the store follows later.
    controller->project()["variant"]["name"] = "Variante 2b";
    // Changes memory alone. The new name must show up in the cached entries while the load count
    // stays at 1.
    controller->markProjectChanged(false);
    const auto& entries = cache.entries(*controller);
    EXPECT_EQ(cache.loads(), 1);
    // Found by id, so the test does not depend on the order of the entries.
    const auto open = std::find_if(entries.begin(), entries.end(), [&](const GroupVariant& e) { return e.id == secondId; });
    ASSERT_NE(open, entries.end());
    EXPECT_EQ(open->name, "Variante 2b");

    // Lets the autosave write the edit; the store has then changed and the next call has to read
    // again.
    passAutosaveDelay();
    waitForSave();
    cache.entries(*controller);
    EXPECT_EQ(cache.loads(), 2);

    tick();
    controller->createVariant("Variante 3");
    EXPECT_EQ(cache.entries(*controller).size(), 3u);
    // Creating a variant changes the store as well, which costs one more read and brings the third
    // entry.
    EXPECT_EQ(cache.loads(), 3);
}

}  // namespace
}  // namespace vantero
