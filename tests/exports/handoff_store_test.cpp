/*
 * Saving a hand-over section writes it into the host's project under the current project id,
 * leaves the other project keys alone and drops the data-sheet status on the way. The fake host
 * keeps the project in memory and counts the stores, so a refused save shows up as a count that
 * stays at 1.
 */
#include <gtest/gtest.h>

#include "export_fixtures.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handoff_store.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

struct Host final : HandoffSectionHost {
    Json project = parseJson(R"({"meta":{"title":"Haus Berg"}})");
    std::string storedId;
    int stores = 0;
    const Json& currentProject() const override { return project; }
    std::string currentProjectId() const override { return "p-17"; }
    void replaceCurrentProject(const Json& next, const std::string& id) override {
        project = next;
        storedId = id;
        ++stores;
    }
};

TEST(HandoffStore, StoresTheSectionWithoutDataSheetStatus) {
    Host host;
    Json section = defaultHandoffSection();
    section["site"]["phone"] = "0228 123";
    section["datasheets"] = "wird verworfen";  // not even checked: it is dropped first
    saveHandoffSection(host, section);
    EXPECT_EQ(host.stores, 1);
    EXPECT_EQ(host.storedId, "p-17");
    EXPECT_EQ(host.project["handoff"]["site"]["phone"], "0228 123");
    EXPECT_FALSE(host.project["handoff"].contains("datasheets"));
    EXPECT_EQ(host.project["meta"]["title"], "Haus Berg");

    // Null in place of the attachment list is refused with the same sentence as a list that is too
    // long.
    section["attachments"] = nullptr;
    EXPECT_EQ(testing_support::sentenceOf([&] { saveHandoffSection(host, section); }),
              "Höchstens 50 Projektunterlagen zuordnen.");
    EXPECT_EQ(host.stores, 1);
}

}  // namespace
}  // namespace vantero
