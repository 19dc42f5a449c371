/*
 * Exercises how a cabinet assessment is checked for completeness, documented by a stamp over the
 * planning state and made stale by later changes. A Page holds the project JSON and routes field
 * edits through ElectricalDesignWrites back into it, so the stamp functions read the same plan the
 * edits have stored. Documenting means computing the stamp from the current project and storing it
 * as one more field of the assessment. The metering approval and the park review rest on stamps of
 * their own, and the tests pin which change reaches which of them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "design/park_review_stamp.hpp"
#include "electrician_plan/electrical_design_writes.hpp"
#include "electrician_plan/plan_workspace_rules.hpp"
#include "single_line/metering_stamp.hpp"
#include "support/rule_cases.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using Texts = std::vector<std::string>;

const char* const kDocumented = "Bewertung für diesen Planungsstand dokumentiert";
const char* const kStale = "Planung geändert · Bewertung erneut prüfen";
const char* const kProvisional = "Vorläufige Einschätzung · fachliche Prüfung offen";

// The plan page over a project held here, as in the workspace.
struct Page {
    Json project;
    // Counts calls of the store callback: one field edit stores the whole plan and adds one.
    int writes = 0;
    ElectricalDesignWrites edits{[this]() -> const Json& { return project; },
                                 [this](const std::string& path, const Json& value) {
                                     ++writes;
                                     project[path] = value;
                                 }};
    Page() {
        Json plan = defaultElectricalDesign();
        plan["enabled"] = true;
        // Consumption and module count lie outside the plan; tests change them to show that the
        // stamp covers more than the plan itself.
        project = Json::object({{"electricalDesign", plan},
                                {"consumption", Json::object({{"annualKwh", 4000}})},
                                {"system", Json::object({{"moduleCount", 20}})}});
    }
    // Fills the five fields an adequate assessment needs and leaves the stamp alone, so the record
    // is complete but still provisional. Each field is a separate write, so writes grows by five.
    void fill() {
        for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{{"status", "adequate"},
                                                                                  {"findings", "APZ vorhanden"},
                                                                                  {"source", "Protokoll 12"},
                                                                                  {"reviewer", "M. Elektro"},
                                                                                  {"date", "2026-03-01"}}) {
            edits.setCabinetAssessmentField(key, value);
        }
    }
    // The stamp is computed before the write and must still match after it, which works because
    // the stamp field is not part of what it covers.
    void document() { edits.setCabinetAssessmentField("stamp", computeCabinetAssessmentStamp(project)); }
};

TEST(CabinetAssessment, MissingItemsByRecord) {
    struct Case {
        const char* name;
        Json changes;
        Texts missing;
    };
    const Json complete = Json::object({{"status", "adequate"},
                                        {"findings", "Ausreichend"},
                                        {"source", "Protokoll"},
                                        {"reviewer", "M. Elektro"},
                                        {"date", "2024-02-29"}});
    // 2024 is a leap year, so 29 February passes and the 30th does not; the month needs two
    // digits, so 2024-2-05 is refused. Retrofit asks for reasons and measures, and replace asks in
    // addition why a retrofit is not enough. Findings made of spaces and a tab count as missing.
    const std::vector<Case> cases = {
        {"defaults",
         Json(),
         {"Bewertung auswählen.", "Konkreten Befund eintragen.", "Prüfprotokoll / TAB-Nachweis angeben.",
          "Prüfende Fachkraft angeben.", "Prüfdatum als TT.MM.JJJJ angeben."}},
        {"adequate, leap day", complete, {}},
        {"day that does not exist", Json::object({{"date", "2024-02-30"}}), {"Prüfdatum als TT.MM.JJJJ angeben."}},
        {"one-digit month", Json::object({{"date", "2024-2-05"}}), {"Prüfdatum als TT.MM.JJJJ angeben."}},
        {"blank findings", Json::object({{"findings", "  \t"}}), {"Konkreten Befund eintragen."}},
        {"replace without replacement reason",
         Json::object({{"status", "replace"}, {"reasons", Json::array({"load"})}, {"measures", "Neuer Schrank"}}),
         {"Begründen, warum eine Ertüchtigung nicht ausreicht."}},
        {"retrofit without reasons and measures",
         Json::object({{"status", "retrofit"}}),
         {"Mindestens einen Grund auswählen.", "Erforderliche Maßnahmen beschreiben."}},
    };
    for (const Case& c : cases) {
        // A record starts from the defaults, takes the complete answers and then the changes of
        // its case, so a case states just what differs from a complete record. The case called
        // defaults skips the middle step, and it is selected by that name.
        Json record = readCabinetAssessment(Json::object());
        if (c.name != std::string("defaults")) assignEntries(record, complete);
        if (c.changes.is_object()) assignEntries(record, c.changes);
        EXPECT_EQ(checkCabinetAssessment(record), c.missing) << c.name;
    }
}

TEST(CabinetAssessment, StatusFollowsTheDocumentedPlanningState) {
    Page page;
    EXPECT_EQ(describeCabinetAssessmentStatus(page.project), kProvisional);
    page.fill();
    // Complete answers alone are not a documented assessment; without a stamp the status stays
    // provisional.
    EXPECT_EQ(describeCabinetAssessmentStatus(page.project), kProvisional);
    page.document();
    EXPECT_EQ(describeCabinetAssessmentStatus(page.project), kDocumented);
    // No cabinet field changed, but the consumption the stamp covers did.
    page.project["consumption"]["annualKwh"] = 4500;
    EXPECT_EQ(describeCabinetAssessmentStatus(page.project), kStale);
    // The new stamp is taken over the 4500 kWh, which makes the assessment current again.
    page.document();
    EXPECT_EQ(describeCabinetAssessmentStatus(page.project), kDocumented);
    // An incomplete record with a stamp stays stale; it never returns to provisional.
    page.edits.setCabinetAssessmentField("reviewer", "");
    EXPECT_EQ(describeCabinetAssessmentStatus(page.project), kStale);
}

// The approval switch of the page: the approval record stored as the page stores it.
void approveMetering(Page& page) {
    // The approval record is built from the project as it stands, so the concept fields must be in
    // place first; changing the metering kind, reference, operator or voltage level afterwards
    // withdraws the approval.
    page.edits.storeElectricalDesign(
        meteringApprovalRecord(page.project, page.project["electricalDesign"], true));
}

// A page whose concept can be approved and whose assessment can be documented.
Page readyPage() {
    Page page;
    page.edits.setElectricalDesignField("voltageLevel", "lv");
    // A plan marked as approved is refused by validateElectricalDesign unless it has a chosen
    // concept, a grid operator and a reference.
    page.edits.setElectricalDesignField("metering", "surplus");
    page.edits.setElectricalDesignField("meteringReference", "MK-7");
    page.edits.setElectricalDesignField("gridOperator", "Netze Süd");
    // Surplus metering together with full feed-in would be reported as a conflict, so the
    // calculation is set to match the concept.
    page.project["economics"] = Json::object({{"fullFeedIn", false}});
    page.fill();
    return page;
}

TEST(CabinetAssessment, DocumentingAndApprovingHoldInEitherOrder) {
    struct Order {
        const char* name;
        bool documentFirst;
    };
    // Both confirmations are stored in the same plan. If the approval covered the stamp of the
    // assessment, or the assessment covered the approval, the later write would make the earlier
    // confirmation stale.
    for (const Order& order : {Order{"assessment first", true}, Order{"approval first", false}}) {
        Page page = readyPage();
        if (order.documentFirst) page.document();
        approveMetering(page);
        if (!order.documentFirst) page.document();
        EXPECT_TRUE(isCabinetAssessmentCurrent(page.project)) << order.name;
        EXPECT_TRUE(isMeteringApprovalCurrent(page.project)) << order.name;
        // Documenting again for the same state keeps the approval as well.
        page.document();
        EXPECT_TRUE(isMeteringApprovalCurrent(page.project)) << order.name;
    }
}

TEST(CabinetAssessment, RealChangesStillMakeTheConfirmationsStale) {
    struct Case {
        const char* name;
        std::function<void(Page&)> change;
        bool assessmentCurrent;
        bool approvalCurrent;
    };
    // Writing the connection power does not clear the approval flag, so in that row the approval
    // goes stale through its own stamp. Blanking the stamp of the assessment ends the assessment
    // but leaves the approval, because the approval covers the findings and not that stamp.
    const std::vector<Case> cases = {
        // Consumption is covered by the assessment alone.
        {"consumption", [](Page& p) { p.project["consumption"]["annualKwh"] = 4500; }, false, true},
        {"connection power", [](Page& p) { p.edits.setElectricalDesignField("connectionKw", 30); }, false, false},
        {"plant", [](Page& p) { p.project["system"]["moduleCount"] = 24; }, false, false},
        // The assessment itself is part of what the approval rests on.
        {"assessment findings",
         [](Page& p) { p.edits.setCabinetAssessmentField("findings", "Zählerplatz zu klein"); }, false, false},
        {"assessment withdrawn", [](Page& p) { p.edits.setCabinetAssessmentField("stamp", ""); }, false, true},
    };
    for (const Case& c : cases) {
        Page page = readyPage();
        page.document();
        approveMetering(page);
        // Both confirmations were made just before, so a false result below comes from this
        // change.
        c.change(page);
        EXPECT_EQ(isCabinetAssessmentCurrent(page.project), c.assessmentCurrent) << c.name;
        EXPECT_EQ(isMeteringApprovalCurrent(page.project), c.approvalCurrent) << c.name;
    }
}

TEST(CabinetAssessment, DocumentingKeepsAParkReview) {
    Page page = readyPage();
    page.project["groundPark"] = Json::object({{"enabled", true}, {"inputReview", ""}});
    // The review stamp is computed while inputReview is blank and compared later with the field
    // filled, so it must leave out its own field.
    page.project["groundPark"]["inputReview"] = computeParkReviewStamp(page.project);
    page.document();
    EXPECT_EQ(page.project["groundPark"]["inputReview"], computeParkReviewStamp(page.project));
    // The park review covers the findings but not the stamp of the assessment: documenting keeps
    // the review, a new finding ends it.
    page.edits.setCabinetAssessmentField("findings", "Zählerplatz zu klein");
    EXPECT_NE(page.project["groundPark"]["inputReview"], computeParkReviewStamp(page.project));
}

TEST(CabinetAssessment, HiddenValuesKeepTheirPlaceInTheStamp) {
    Page page;
    page.edits.setCabinetAssessmentField("status", "replace");
    page.edits.setCabinetAssessmentField("replacementReason", "Brandschaden");
    // An adequate cabinet needs no replacement reason, but the switch leaves the stored text in
    // place.
    page.edits.setCabinetAssessmentField("status", "adequate");
    EXPECT_EQ(page.project["electricalDesign"]["cabinetAssessment"]["replacementReason"], "Brandschaden");
    const std::string before = computeCabinetAssessmentStamp(page.project);
    // Clearing the reason changes the stamp even under the status adequate, so a text kept from an
    // earlier status cannot change without making the assessment stale.
    page.edits.setCabinetAssessmentField("replacementReason", "");
    EXPECT_NE(computeCabinetAssessmentStamp(page.project), before);
}

TEST(CabinetAssessment, FieldWriteStoresTheWholePlanOnceOrNothing) {
    Page page;
    // Put straight into the project, so it does not count as a write; the cable then shows that a
    // field write keeps the rest of the plan.
    page.project["electricalDesign"]["cables"].push_back(newCableRecord("W1"));
    page.edits.setCabinetAssessmentField("findings", "Alt");
    EXPECT_EQ(page.writes, 1);
    const Json& plan = page.project["electricalDesign"];
    EXPECT_EQ(plan["cables"].size(), 1u);
    // Comparing the written text pins the key order as well, and shows the untouched fields filled
    // with their defaults.
    EXPECT_EQ(writeJson(plan["cabinetAssessment"]),
              R"({"status":"unknown","reasons":[],"findings":"Alt","measures":"","replacementReason":"",)"
              R"("source":"","reviewer":"","date":"","stamp":""})");
    // A text over its limit is refused before anything is stored.
    EXPECT_EQ(sentenceOf([&] { page.edits.setCabinetAssessmentField("findings", std::string(2001, 'x')); }),
              "Konkreter Befund am vorhandenen Schrank: Text mit höchstens 2.000 Zeichen erforderlich.");
    // The count still at 1 shows that the store callback did not run for the refused text.
    EXPECT_EQ(page.writes, 1);
    EXPECT_EQ(page.project["electricalDesign"]["cabinetAssessment"]["findings"], "Alt");
}

}  // namespace
}  // namespace vantero
