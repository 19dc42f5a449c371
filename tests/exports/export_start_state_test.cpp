// The quoting-tool export's guard on a started workspace: every change the
// export must not outlive is caught, an untouched workspace passes.
#include "exports/export_start_state.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/format_failure.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

class ExportStartStateTest : public test::WorkspaceFixture {
protected:
    // The base fixture has to be set up before start, and both must be done before a test takes a
    // state from the controller.
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }
};

TEST_F(ExportStartStateTest, AnUntouchedWorkspacePassesAgainAndAgain) {
    const ExportStartState state = takeExportStartState(*controller);
    EXPECT_EQ(state.projectId, controller->projectId());
    // The state is taken once and checked three times, so a check neither uses it up nor changes
    // the workspace in a way that the next check would notice.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(testing_support::sentenceOf([&] { checkExportStartState(*controller, state); }), "");
    }
}

TEST_F(ExportStartStateTest, EveryChangeInBetweenStopsTheExport) {
    struct Case {
        const char* name;
        std::function<void(WorkspaceController&)> change;
    };
    // The last two cases are the subtle ones. The in-place edit goes past setCatalog, so it can be
    // noticed by the content alone. The restore hands back the same project, id and catalog, and
    // still has to stop the export.
    const Case cases[] = {
        {"edit of a field", [](WorkspaceController& c) { c.setProjectField("meta.customerName", "Berg"); }},
        {"project switch", [](WorkspaceController& c) { c.setProjectId(c.projectId() + "-2"); }},
        {"catalog replaced by a changed one",
         [](WorkspaceController& c) {
             Json catalog = c.catalog();
             catalog["releasedAt"] = "2026-03-16";
             c.setCatalog(catalog);
         }},
        {"catalog changed in place without a new generation",
         [](WorkspaceController& c) { const_cast<Json&>(c.catalog())["releasedAt"] = "2026-03-17"; }},
        {"backup restored",
         [](WorkspaceController& c) {
             c.adoptRestoredStore(c.project(), c.projectId(), c.catalog(), c.currentCompanyProfile(), "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case because the cases share one controller and their changes add
        // up; an older state would already differ before the change under test.
        const ExportStartState state = takeExportStartState(*controller);
        c.change(*controller);
        EXPECT_EQ(testing_support::sentenceOf([&] { checkExportStartState(*controller, state); }),
                  "Planungsstand inzwischen geändert. Export erneut erstellen.");
    }
}

}  // namespace
}  // namespace vantero
