// The meter cabinet paragraphs and the section "Ihr vorhandener Zählerschrank".
#include <gtest/gtest.h>

#include "electrician_plan/cabinet_assessment.hpp"
#include "report_pages_fixture.hpp"
#include "reports/meter_cabinet_pages.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Builds a bare project around the given electrical plan. A null plan leaves the key out
// altogether, while a plan of a wrong type is stored as it is, so both states can be tested.
Json projectWithPlan(Json plan) {
    Json project = Json::object({{"meta", Json::object()}, {"system", Json::object()}});
    if (!plan.is_null()) project["electricalDesign"] = std::move(plan);
    return project;
}

// Wraps the project in a result with empty first-year totals; the cabinet blocks are thus built
// from the project alone.
ReportContext contextFor(const Json& project) {
    return pagesContext(Json::object({{"project", project}, {"year1", Json::object({{"totals", Json::object()}})}}));
}

// An empty block list means that no page is added. A version 2 plan counts only when enabled, a
// version 1 plan counts whatever its switch says, and a plan that is no object is treated like
// none.
TEST(MeterCabinetSection, ScopeDecidesWhetherThePageIsAdded) {
    struct Case {
        const char* name;
        Json plan;
        bool page;
    };
    const Case cases[] = {
        {"no plan", Json(), false},
        {"plan not an object", Json("x"), false},
        {"disabled version 2", Json::object({{"version", 2}, {"enabled", false}}), false},
        {"version 1 counts even disabled", Json::object({{"version", 1}, {"enabled", false}}), true},
        {"enabled", Json::object({{"version", 2}, {"enabled", true}}), true}};
    for (const Case& c : cases) {
        ReportContext context = contextFor(projectWithPlan(c.plan));
        EXPECT_EQ(!meterCabinetBlocks(context).empty(), c.page) << c.name;
    }
}

// A plan in scope but without an assessment still gets its page, with the status left open. The
// long text spans several blocks joined by line breaks, so it checks their order too.
TEST(MeterCabinetSection, NoAssessmentIsNotYetReviewed) {
    ReportContext context = contextFor(projectWithPlan(Json::object({{"version", 1}})));
    const std::vector<BlockPtr> blocks = meterCabinetBlocks(context);
    const std::string texts = blockTexts(blocks);
    EXPECT_TRUE(contains(texts, "Ihr vorhandener Zählerschrank\nNoch nicht geprüft\n"
                                "Vorläufige Einschätzung · fachliche Prüfung offen\n"
                                "Der vorhandene Zählerschrank wurde für die geplante Anlage noch nicht bewertet."))
        << texts;
    // The question about findings appears only when the assessment holds some.
    EXPECT_FALSE(contains(texts, "Was wurde festgestellt?"));
    EXPECT_EQ(blocks.size(), 5u);  // heading, note, status, paragraph, costs
}

TEST(MeterCabinetParagraphs, StatusAndReasons) {
    auto withAssessment = [](Json assessment) {
        return projectWithPlan(Json::object({{"version", 2}, {"enabled", true}, {"cabinetAssessment", assessment}}));
    };
    const auto replace = meterCabinetReportParagraphs(
        withAssessment(Json::object({{"status", "replace"}, {"reasons", Json::array({"metering", "load"})}})));
    // Four paragraphs: one for the status, one for each of the two reasons, and a closing one. The
    // count is asserted first because the lines below read by index.
    ASSERT_EQ(replace.size(), 4u);
    EXPECT_EQ(replace[1].rfind("Das vereinbarte Messkonzept", 0), 0u);
    EXPECT_EQ(replace[2].rfind("Die geplante Anlage verändert", 0), 0u);
    EXPECT_EQ(replace[3].rfind("Ein Austausch wird nicht allein", 0), 0u);

    // Two reasons are stored here as well, but an adequate cabinet gives two paragraphs where the
    // replacement gave four.
    const auto adequate = meterCabinetReportParagraphs(
        withAssessment(Json::object({{"status", "adequate"}, {"reasons", Json::array({"load", "space"})}})));
    EXPECT_EQ(adequate.size(), 2u);

    // Combines three states in one assessment: a replacement reason that does not fit the retrofit
    // status and must stay hidden, findings made of blanks only, and a stamp that does not match
    // the plan.
    Json retrofit = withAssessment(Json::object(
        {{"status", "retrofit"}, {"replacementReason", "Zu alt"}, {"findings", "  "}, {"stamp", "abc"}}));
    ReportContext context = contextFor(retrofit);
    const std::string texts = blockTexts(meterCabinetBlocks(context));
    EXPECT_FALSE(contains(texts, "Warum reicht eine Nachrüstung nicht aus?"));
    EXPECT_TRUE(contains(texts, "Was wurde festgestellt?\n  \n")) << "a blank-only field is shown";
    EXPECT_TRUE(contains(texts, "Ertüchtigung / Nachrüstung erforderlich"));
    EXPECT_TRUE(contains(texts, "Planung geändert · Bewertung erneut prüfen")) << "a stale stamp";
}

// Follows one assessment through its life: complete but unstamped is still preliminary, with a
// matching stamp it is documented, and a later change of the plan makes it stale.
TEST(MeterCabinetStatus, CompleteAndStampedIsDocumented) {
    Json project = projectWithPlan(Json::object(
        {{"version", 2},
         {"enabled", true},
         {"cabinetAssessment", Json::object({{"status", "adequate"}, {"findings", "Platz vorhanden"},
                                             {"source", "Prüfprotokoll"}, {"reviewer", "M. Muster"},
                                             {"date", "2026-03-01"}})}}));
    EXPECT_EQ(describeCabinetAssessmentStatus(project), "Vorläufige Einschätzung · fachliche Prüfung offen");
    // The stamp is computed from the project and then stored in it. The status must still match
    // afterwards, so the stored stamp itself may not count as a change.
    project["electricalDesign"]["cabinetAssessment"]["stamp"] = computeCabinetAssessmentStamp(project);
    EXPECT_EQ(describeCabinetAssessmentStatus(project), "Bewertung für diesen Planungsstand dokumentiert");
    // The inverter power lies outside electricalDesign, yet changing it outdates the assessment:
    // the stamp covers the planned system, not just the cabinet entries.
    project["system"]["inverterKw"] = 9.0;
    EXPECT_EQ(describeCabinetAssessmentStatus(project), "Planung geändert · Bewertung erneut prüfen");
}

}  // namespace
}  // namespace vantero
