/*
 * Pins what ElectricalDesignWrites stores when one answer, suggestion or field of the electrical
 * plan changes. A write takes the stored plan or, without one, the default record, applies the
 * change, withdraws the metering approval if the concept really differs, validates the result and
 * hands the whole plan to the store callback. A refused record reaches neither the project nor the
 * revision counter. The last test covers setElectricalPlanScope, which returns the changed record
 * to its caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/electrical_design_writes.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "support/rule_cases.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// A plan page over a project held here; writes land in the project as the
// workspace's field write would put them.
struct Page {
    Json project = Json::object({{"battery", Json::object({{"enabled", true}})}});
    // Collects the path of each store call, which shows where a write lands and how often.
    std::vector<std::string> paths;
    ElectricalDesignWrites writes{[this]() -> const Json& { return project; },
                                  [this](const std::string& path, const Json& value) {
                                      paths.push_back(path);
                                      project[path] = value;
                                  }};
    const Json& stored() { return project["electricalDesign"]; }
};

// A document from before the plan became optional: version 1, no `enabled`,
// an approved concept and a cable.
Json versionOneRecord() {
    Json record = defaultElectricalDesign();
    // A version 1 record may lack enabled and a version 2 record may not, so a write that raises
    // the version has to supply the field.
    record.erase("enabled");
    record["version"] = 1;
    record["metering"] = "surplus";
    // An approved plan needs an operator, a reference and a chosen metering kind; with these three
    // the record passes validation.
    record["gridOperator"] = "Netz AG";
    record["meteringReference"] = "NB-2024-17";
    record["meteringApproved"] = true;
    record["meteringStamp"] = "abc123";
    record["cables"].push_back(newCableRecord("W1"));
    record["reviews"]["tab"] = Json::object({{"stamp", ""}, {"source", "TAB 2024"}, {"date", "2025-01-02"}});
    return record;
}

TEST(ElectricalDesignWrites, GridChargingAnswerWithoutStoredAnswers) {
    Page page;
    page.writes.answerMeteringQuestion("gridCharging", "yes");
    EXPECT_EQ(page.paths, std::vector<std::string>{"electricalDesign"});
    // One answer stores the four questions together, the other three as unknown.
    EXPECT_EQ(writeJson(page.stored()["meteringAdvisor"]),
              R"({"separateConsumer":"unknown","otherGenerators":"unknown","gridCharging":"yes",)"
              R"("storageExport":"unknown"})");
    EXPECT_EQ(page.stored()["meteringApproved"], false);
    // No plan was stored: the answer lands in the default record, whose
    // `enabled` false is a stored value and stays.
    EXPECT_EQ(page.stored()["enabled"], false);
    EXPECT_EQ(page.stored()["version"], 2);
    EXPECT_EQ(page.writes.revision(), 1);
    EXPECT_NO_THROW(validateElectricalDesign(page.stored()));

    // Later answers keep the earlier ones and any further stored entries.
    page.project["electricalDesign"]["meteringAdvisor"]["note"] = "extra";
    page.writes.answerMeteringQuestion("separateConsumer", "with_pv");
    const Json& answers = page.stored()["meteringAdvisor"];
    EXPECT_EQ(answers["gridCharging"], "yes");
    EXPECT_EQ(answers["separateConsumer"], "with_pv");
    EXPECT_EQ(answers["note"], "extra");
}

TEST(ElectricalDesignWrites, VersionOneRecordStaysInScope) {
    Page page;
    page.project["electricalDesign"] = versionOneRecord();
    ASSERT_NO_THROW(validateElectricalDesign(page.project["electricalDesign"]));
    page.writes.applyMeteringSuggestion("cascade");
    Json expected = versionOneRecord();
    expected["version"] = 2;
    expected["metering"] = "cascade";
    expected["meteringApproved"] = false;
    // The comparison below is of written text, so key order counts: enabled was erased from the
    // record and is appended at its end. The stamp stays as it was, since the write clears the
    // approval flag alone.
    expected["enabled"] = true;
    EXPECT_EQ(writeJson(page.stored()), writeJson(expected));
    EXPECT_NO_THROW(validateElectricalDesign(page.stored()));
    EXPECT_TRUE(isElectricalDesignEnabled(page.project));
}

TEST(ElectricalDesignWrites, FieldWritesWithdrawTheApprovalOnlyForTheConcept) {
    struct Case {
        const char* key;
        Json value;
        bool approvedAfter;
    };
    // The stored record holds surplus, NB-2024-17, Netz AG and the level unknown. The first four
    // rows differ from these values and withdraw the approval; the last four repeat them and keep
    // it. The rows for cabinet and connectionKw do change a value, but not one of the concept.
    const Case cases[] = {
        {"metering", "cascade", false},        {"meteringReference", "NB-1", false},
        {"gridOperator", "Netze Süd", false},  {"voltageLevel", "lv", false},
        {"cabinet", "Zählerschrank 1998", true}, {"connectionKw", 30.0, true},
        // The same value written again (the concept taken over once more) changes nothing.
        {"metering", "surplus", true},         {"meteringReference", "NB-2024-17", true},
        {"gridOperator", "Netz AG", true},     {"voltageLevel", "unknown", true},
    };
    for (const Case& c : cases) {
        Page page;
        page.project["electricalDesign"] = versionOneRecord();
        page.project["electricalDesign"]["version"] = 2;
        // A stored false is a choice already made. A write must not turn it into true, as it does
        // for a version 1 record that lacks the field.
        page.project["electricalDesign"]["enabled"] = false;
        page.writes.setElectricalDesignField(c.key, c.value);
        EXPECT_EQ(page.stored()[c.key], c.value) << c.key;
        EXPECT_EQ(page.stored()["meteringApproved"], c.approvedAfter) << c.key;
        EXPECT_EQ(page.stored()["enabled"], false) << c.key;  // a stored value stays
        // The stamp stays even where the approval falls, so the withdrawal is carried by the flag.
        EXPECT_EQ(page.stored()["meteringStamp"], "abc123") << c.key;
    }
}

TEST(ElectricalDesignWrites, TheSameAnswerAgainKeepsTheApproval) {
    Page page;
    page.project["electricalDesign"] = versionOneRecord();
    // One of the four questions is stored. Filling in the others as unknown must not count as a
    // change when the same yes is given again.
    page.project["electricalDesign"]["meteringAdvisor"] = Json::object({{"gridCharging", "yes"}});
    page.writes.answerMeteringQuestion("gridCharging", "yes");
    EXPECT_EQ(page.stored()["meteringApproved"], true);
    page.writes.answerMeteringQuestion("gridCharging", "no");
    EXPECT_EQ(page.stored()["meteringApproved"], false);
}

TEST(ElectricalDesignWrites, RefusedRecordsAreNotStored) {
    struct Case {
        const char* name;
        Json stored;
        void (*write)(ElectricalDesignWrites&);
        std::string sentence;
    };
    // The sparse record shows that a stored plan is not topped up from the defaults: it lacks
    // voltageLevel, and validation stops there although the suggestion itself is valid. The other
    // rows start without a plan and are refused for the value being written.
    const Case cases[] = {
        {"answer outside the question", nullptr,
         [](ElectricalDesignWrites& w) { w.answerMeteringQuestion("gridCharging", "vielleicht"); },
         "Messkonzeptauswahl: Speicher darf Strom aus dem öffentlichen Netz laden ungültig."},
        {"unknown concept kind", nullptr, [](ElectricalDesignWrites& w) { w.applyMeteringSuggestion("smart"); },
         "Messkonzept unbekannt."},
        {"sparse version-1 record", Json::object({{"version", 1}, {"gridOperator", "Netz AG"}}),
         [](ElectricalDesignWrites& w) { w.applyMeteringSuggestion("full"); }, "Anschlussebene unbekannt."},
        {"text too long", nullptr,
         [](ElectricalDesignWrites& w) { w.setElectricalDesignField("cabinet", std::string(2001, 'x')); },
         "Zählerschrank / Hauptverteilung: Text mit höchstens 2.000 Zeichen erforderlich."},
    };
    for (const Case& c : cases) {
        Page page;
        if (!c.stored.is_null()) page.project["electricalDesign"] = c.stored;
        // The snapshot is of the whole project, so a change next to the plan would be noticed too.
        // Empty paths show in addition that the store callback did not run.
        const Json before = page.project;
        EXPECT_EQ(sentenceOf([&] { c.write(page.writes); }), c.sentence) << c.name;
        EXPECT_EQ(page.project, before) << c.name;
        EXPECT_TRUE(page.paths.empty()) << c.name;
        EXPECT_EQ(page.writes.revision(), 0) << c.name;
    }
}

TEST(ElectricalDesignWrites, ScopeSwitchOfAVersionOneRecordPassesTheSectionRules) {
    Json project = Json::object({{"electricalDesign", versionOneRecord()}});
    for (const bool on : {false, true}) {
        const Json record = setElectricalPlanScope(project, on);
        EXPECT_NO_THROW(validateElectricalDesign(record)) << on;
        // The result is version 2 for both switch positions, so enabled has to be written out even
        // when it is false.
        EXPECT_EQ(record["version"], 2);
        EXPECT_EQ(record["enabled"], on);
        EXPECT_EQ(record["cables"], project["electricalDesign"]["cables"]);
    }
    // Without a stored plan the switch stores the whole default record.
    EXPECT_NO_THROW(validateElectricalDesign(setElectricalPlanScope(Json::object(), true)));
}

}  // namespace
}  // namespace vantero
