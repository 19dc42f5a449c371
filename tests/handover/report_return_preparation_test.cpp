// Preparing the report return on a started workspace: the calculation (a
// stand-in task), the report (a stand-in builder in the export runner) and
// the revisions that decide whether the return is kept.
#include "handover/report_return_preparation.hpp"

#include <gtest/gtest.h>

#include "exports/export_runner.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quote_fixtures.hpp"
#include "handover/quote_roundtrip.hpp"
#include "handover/report_return.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// The report builder returns exactly these bytes, so the test can work out the digest expected in
// the envelope.
const std::string kReport = "%PDF-1.4 Bericht";

class ReportReturnPreparation : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        // Keeps the installer the report was given, then runs the hook so that a test can act
        // while the report is being built.
        builders.report = [this](ReportContext& context) {
            reportInstaller = context.installer;
            if (duringReport) duringReport();
            return kReport;
        };
        scopedBuilders = std::make_unique<ScopedExportBuilders>(builders);
        // The sample needs the number of the running project before pricedProject uses it to build
        // the quote.
        sample.projectId = controller->projectId();
        controller->project() = test::pricedProject(controller->project(), sample);
        controller->markProjectChanged(false);
        // Lets the autosave of the setup finish, so each test begins with a saved project and no
        // save still waiting.
        passAutosaveDelay();
        waitForSave();
        // Hands the project back unchanged after running the hook. A different result can
        // therefore only come from what the hook did.
        options.calculation = [this](const std::shared_ptr<const Json>&, Json message) {
            if (duringCalculation) duringCalculation();
            return Json{{"project", message["project"]}};
        };
    }
    // Runs one preparation to its end and returns the error text, empty on success. The result
    // stays in prepared for the test to look at.
    std::string prepare() {
        ended = false;
        prepareReportReturn(
            *controller,
            [this](std::optional<PreparedReportReturn> result, std::exception_ptr error) {
                ended = true;
                prepared = std::move(result);
                failure = test::errorText(error);
            },
            options);
        // Time stands still unless the test moves it, so each check advances the scheduler by the
        // autosave delay. Steps that wait for a save then come due.
        EXPECT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return ended;
        }));
        return failure;
    }

    test::QuoteSample sample;
    ReportReturnOptions options;
    ExportBuilders builders;
    std::unique_ptr<ScopedExportBuilders> scopedBuilders;
    // Both hooks are optional and are skipped while empty.
    std::function<void()> duringCalculation;
    std::function<void()> duringReport;
    Json reportInstaller;
    bool ended = false;
    std::optional<PreparedReportReturn> prepared;
    std::string failure;
};

TEST_F(ReportReturnPreparation, BuildsTheReturnOfTheCalculatedPlanning) {
    ASSERT_EQ(prepare(), "");
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(isReportReturnCurrent(*controller, prepared));
    const Json& payload = validateExchangeEnvelope(prepared->envelope, kReportReturnKind);
    EXPECT_EQ(payload["calculationSha256"], computeCalculationFingerprint(controller->project()));
    EXPECT_EQ(payload["pdf"]["sha256"], sha256Hex(kReport));
    // The report was built with the company profile the controller holds at that time.
    EXPECT_EQ(reportInstaller, controller->currentCompanyProfile());
    // A later edit leaves the prepared envelope as it is but makes it outdated, so it has to be
    // checked again before use.
    controller->project()["meta"]["customerName"] = "Neu";
    controller->markProjectChanged(false);
    EXPECT_FALSE(isReportReturnCurrent(*controller, prepared));
}

TEST_F(ReportReturnPreparation, Refusals) {
    const Json priced = controller->project();
    // Changes a cost after the quote was taken over, so the quote no longer counts as current.
    const auto editCosts = [this] {
        controller->project()["economics"]["opexFixed"] = 170;
        controller->markProjectChanged(false);
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string sentence;
    };
    // The two cases that edit during a running step post the edit to the dispatcher. It then runs
    // between the steps and not inside the calculation or the builder.
    const Case cases[] = {
        {"calculation running", [this] { controller->calculating = true; }, kReportCalculationRunning},
        {"costs changed before", editCosts, kReportQuoteNotCurrent},
        // What comes out of the calculation (a re-applied design) is checked again.
        {"costs changed during the calculation",
         [this, editCosts] { duringCalculation = [this, editCosts] { dispatcher->post(editCosts); }; },
         kReportQuoteNotCurrent},
        {"edited during the report build",
         [this] { duringReport = [this] { dispatcher->post([this] { editCustomer("Während"); }); }; },
         kReportChangedWhileBuilding},
        {"export record gone",
         [this] {
             controller->project()["quoteRoundtrip"]["exports"] = Json::array();
             controller->markProjectChanged(false);
         },
         kReportExportRecordMissing},
    };
    for (const Case& c : cases) {
        // Each case starts from the same priced project. The hooks are cleared before arrange,
        // because arrange may set them.
        controller->project() = priced;
        controller->markProjectChanged(false);
        duringCalculation = nullptr;
        duringReport = nullptr;
        c.arrange();
        EXPECT_EQ(prepare(), c.sentence) << c.name;
        EXPECT_FALSE(prepared) << c.name;
        // This flag belongs to the controller and not to the project, so restoring the project
        // would leave it set for the next case.
        controller->calculating = false;
    }
}

}  // namespace
}  // namespace vantero
