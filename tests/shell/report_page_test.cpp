// The report page: enabled states while calculating and exporting, the
// package label, the hints and the CRM button.
#include <gtest/gtest.h>

#include <QPushButton>

#include "fake_workspace.hpp"
#include "results/ui/report_version_chooser.hpp"
#include "shell/report_page.hpp"

namespace vantero {
namespace {

using testing::FakeWorkspace;

struct ReportPageTest : ::testing::Test {
    void SetUp() override { vantero::testing::ensureTestApplication(); }
};


TEST_F(ReportPageTest, CalculatingDisablesTheChooserAndTheReportButtons) {
    FakeWorkspace model;
    model.calculating_ = true;
    ReportPage page(model, nullptr);
    EXPECT_FALSE(page.versionChooser()->shortChip()->isEnabled());
    EXPECT_FALSE(page.customerReportButton()->isEnabled());
    EXPECT_FALSE(page.installationReportButton()->isEnabled());
    EXPECT_EQ(page.packageButton()->text(), QStringLiteral("Projekt wird berechnet …"));
}

TEST_F(ReportPageTest, WithoutResultTheHintAndTheCalculatingLabelShow) {
    FakeWorkspace model;
    ReportPage page(model, nullptr);
    EXPECT_FALSE(page.calculateHint()->isHidden());
    EXPECT_EQ(page.packageButton()->text(), QStringLiteral("Berechnen und Planung mit Datenblättern speichern"));
    EXPECT_TRUE(page.crmButton()->isHidden()) << "no crm entry, no button";
    EXPECT_TRUE(page.customerReportButton()->isEnabled());

    model.result_ = Json::object({{"project", model.project_}});
    model.project_["crm"] = Json::object({{"id", "c-1"}});
    page.refresh();
    EXPECT_TRUE(page.calculateHint()->isHidden());
    EXPECT_EQ(page.packageButton()->text(), QStringLiteral("Planung mit Datenblättern speichern"));
    EXPECT_FALSE(page.crmButton()->isHidden());
    EXPECT_TRUE(page.crmButton()->isEnabled());
}

TEST_F(ReportPageTest, ExportFlagDisablesEverythingAndTheChoiceIsKept) {
    FakeWorkspace model;
    model.result_ = Json::object({{"project", model.project_}});
    ReportPage page(model, nullptr);
    EXPECT_TRUE(page.shortReport()) << "the short report is chosen at start";
    page.versionChooser()->detailedChip()->click();
    EXPECT_FALSE(page.shortReport());
    page.setExportingReport(true);
    EXPECT_FALSE(page.customerReportButton()->isEnabled());
    EXPECT_FALSE(page.installationReportButton()->isEnabled());
    EXPECT_FALSE(page.versionChooser()->shortChip()->isEnabled());
    EXPECT_EQ(page.packageButton()->text(), QStringLiteral("Planungsunterlagen werden erstellt …"));
    page.setExportingReport(false);
    EXPECT_TRUE(page.customerReportButton()->isEnabled());
}

TEST_F(ReportPageTest, CheckButtonOpensThePlanningCheck) {
    FakeWorkspace model;
    int opened = -1;
    ReportPage page(model, [&opened](int index) { opened = index; });
    page.checkButton()->click();
    EXPECT_EQ(opened, 7);
}

}  // namespace
}  // namespace vantero
