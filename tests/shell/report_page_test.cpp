// The report page: enabled states while calculating and exporting, the
// package label, the hints and the CRM button.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "document/format_error.hpp"
#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "fake_workspace.hpp"
#include "results/ui/report_version_chooser.hpp"
#include "shell/feedback.hpp"
#include "shell/report_page.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using testing::FakeWorkspace;

// Qt widgets need an application object before the first of them is built. SetUp runs ahead of
// each test body, so the pages created there can rely on it.
struct ReportPageTest : ::testing::Test {
    void SetUp() override { vantero::testing::ensureTestApplication(); }
};


TEST_F(ReportPageTest, CalculatingDisablesTheChooserAndTheReportButtons) {
    FakeWorkspace model;
    // The flag is set before the page is built and refresh() is not called, so the constructor
    // itself has to read the calculating state.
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
    // The entry goes into the model's project after the result was put together. One refresh()
    // then has to pick up both the result and the CRM entry.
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
    // setExportingReport() has to update buttons, chip and label by itself, since no refresh()
    // follows it. The same call with false gives the customer report button back.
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
    // The start value -1 makes a callback that never runs fail the comparison with 7.
    int opened = -1;
    ReportPage page(model, [&opened](int index) { opened = index; });
    page.checkButton()->click();
    EXPECT_EQ(opened, 7);
}

TEST_F(ReportPageTest, ARefusalForAnOutdatedParkReviewLeadsToThePark) {
    FakeWorkspace model;
    const Json example = model.referenceData()["exampleProject"];
    const Json field = park_fixtures::adoptedGroundField(example);
    model.project_ = park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(example), field);
    // A park cable changed after the review (as the route study's adoption does).
    model.project_["electricalDesign"]["cables"][0]["length"] = 180.0;
    const std::vector<std::string> missing = missingPlanningInputs(model.project_);
    // Exactly one missing input must remain, because missing.front() becomes the message of the
    // refusal below. With an empty list that access would be invalid, so ASSERT stops the test
    // here.
    ASSERT_EQ(missing, std::vector<std::string>{"Elektrische Infrastruktur: aktuellen Eingabestand anhand der Quellen prüfen"});
    std::vector<int> opened;
    ReportPage page(model, [&opened](int index) { opened.push_back(index); });
    page.show();
    // The refusal as the report's strict check words it.
    page.exportDone()(std::make_exception_ptr(FormatError(missing.front())));
    QFrame* bar = currentSnackBar(&page);
    ASSERT_NE(bar, nullptr);
    QStringList texts;
    // The message may sit in any label of the bar, so their texts are joined before the search.
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join(' ').contains(QString::fromStdString(missing.front()))) << texts.join(' ').toStdString();
    auto* open = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Öffnen"));
    open->click();
    // The expected section comes from stepForMissingInput() instead of a fixed number, so the test
    // follows that mapping. Comparing the whole vector also shows that one click ran the callback
    // once.
    EXPECT_EQ(opened, std::vector<int>{stepForMissingInput(missing.front())});

    // Another refusal keeps its plain snack bar.
    page.exportDone()(std::make_exception_ptr(FormatError("Projekt inzwischen geändert.")));
    // The bar is looked up anew because the earlier pointer belongs to the first refusal. This
    // message names no missing input, so findChild() must give null for the action button.
    bar = currentSnackBar(&page);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChild<QPushButton*>(QStringLiteral("snackBarAction")), nullptr);
}

}  // namespace
}  // namespace vantero
