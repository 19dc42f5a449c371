/*
 * Checks how a project document becomes the seven planning steps, and how the closing review is
 * stamped and goes out of date. The tests edit copies of one settled sensitivity project, pass
 * them to planningProgressSteps with an error count and a flag for an existing result, and compare
 * status, reason, route or target. confirmPlanningReview returns a record that the caller has to
 * store under planningWorkflow; isPlanningReviewCurrent then holds the stored stamp against the
 * project. The last test ties refused section rules to the missing inputs, the inputs step and the
 * choice of the next step. German sentences are compared literally, so a change of wording shows
 * up here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/operating_rules.hpp"
#include "document/clock.hpp"
#include "document/planning_check.hpp"
#include "document/planning_purpose.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "results/yield_uncertainty_edits.hpp"
#include "engine/energy/price_status.hpp"
#include "exports/handoff_section.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

// The reference data is loaded once for the whole suite and shared through reference_. Tests must
// not write to it; they get their own project from sensitivity(), which returns a copy.
class PlanningProgress : public ::testing::Test {
protected:
    static void SetUpTestSuite() { reference_ = new Json(loadReferenceData(assetsDirectory())); }
    static void TearDownTestSuite() {
        delete reference_;
        reference_ = nullptr;
    }

    // The shipped example as a sensitivity study whose prices, commissioning
    // and weather are settled: nothing but the result and the review open.
    static Json sensitivity() {
        // Copies the example out of the shared data, so the edits below and those of the tests
        // stay local to one project.
        Json project = (*reference_)["exampleProject"];
        project["planningWorkflow"] = Json{{"version", 1}, {"purpose", "sensitivity"}, {"reviewStamp", ""},
                                           {"reviewedAt", ""}};
        project["system"]["commissioningDate"] = "2026-05";
        // The price review is a fingerprint of the costs as they stand here. A test that changes a
        // cost afterwards, as WeatherAndInputsSteps does with economics.invest, therefore leaves
        // the review outdated without touching it.
        project["economics"]["priceReview"] = computeCostFingerprint(project);
        return project;
    }

    static std::string statuses(const Json& steps) {
        // Each entry ends with a space, the last one too, so the expected strings in the tests
        // need their trailing space.
        std::string text;
        for (const Json& step : steps) text += step["id"].get<std::string>() + ":" + step["status"].get<std::string>() + " ";
        return text;
    }

    static Json* reference_;
};

Json* PlanningProgress::reference_ = nullptr;

TEST_F(PlanningProgress, StepsInOrderWithRoutesAndTheirKeys) {
    const Json steps = planningProgressSteps(sensitivity(), 0, false);
    // ASSERT rather than EXPECT: the loop and the checks below index up to steps[6], which needs
    // all seven entries to exist.
    ASSERT_EQ(steps.size(), 7u);
    const char* ids[] = {"location", "roof", "technology", "weather", "inputs", "result", "handoff"};
    // Routes are page numbers, not positions in the list: location and weather share page 0, and
    // the fifth step, inputs, sits on page 3.
    const int routes[] = {0, 1, 2, 0, 3, 5, 7};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(steps[i]["id"], ids[i]);
        EXPECT_EQ(steps[i]["route"], routes[i]);
        // The keys are collected in iteration order and the expected list is not alphabetical, so
        // this holds the order in which the step writes its keys as well as their names.
        std::vector<std::string> keys;
        for (const auto& [key, value] : steps[i].items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "reason", "route", "status", "target"}));
    }
    EXPECT_EQ(statuses(steps),
              "location:confirmed roof:confirmed technology:confirmed weather:confirmed inputs:confirmed "
              "result:open handoff:open ");
    EXPECT_EQ(steps[1]["title"], "Dachprüfung");
    EXPECT_EQ(steps[1]["reason"], "Belegung und Quellen prüfen.");
    EXPECT_EQ(steps[2]["reason"],
              "Manuelle Anlagenannahmen für diese Sensitivität; keine bestätigte Geräteauslegung.");
    EXPECT_EQ(steps[5]["reason"], "Aktuellen Projektstand berechnen.");
    EXPECT_EQ(steps[6]["reason"], "Voraussetzungen vervollständigen und aktuelle Berechnung prüfen.");
    // Five steps are confirmed, so the first one still open, result, is the next; handoff is open
    // too but comes later.
    EXPECT_EQ(nextPlanningStep(steps)["id"], "result");
}

TEST_F(PlanningProgress, LocationStep) {
    Json project = sensitivity();
    // With neither coordinates nor street the step is open. Filling in the street alone, with lat
    // still null, moves it to inProgress, not to confirmed.
    project["location"]["lat"] = nullptr;
    project["meta"]["customerStreet"] = "";
    Json steps = planningProgressSteps(project, 0, true);
    EXPECT_EQ(steps[0]["status"], "open");
    project["meta"]["customerStreet"] = "Musterweg 1";
    steps = planningProgressSteps(project, 0, true);
    EXPECT_EQ(steps[0]["status"], "inProgress");
    EXPECT_EQ(nextPlanningStep(steps)["title"], "Standort");
    EXPECT_EQ(steps[0]["reason"], "Adresse und richtiges Gebäude zuordnen.");
    // A ground installation has no building to assign, so the reason asks for the right area
    // instead.
    project["system"]["installationType"] = "ground";
    EXPECT_EQ(planningProgressSteps(project, 0, true)[0]["reason"], "Adresse und richtige Fläche zuordnen.");
}

// A park supplies no consumption of its own: its input step asks for
// commissioning and costs alone, a home's also for its consumption.
TEST_F(PlanningProgress, InputStepNamesConsumptionOnlyWhereThereIsOne) {
    Json project = sensitivity();
    Json steps = planningProgressSteps(project, 0, true);
    EXPECT_EQ(steps[4]["title"], "Verbrauch und Kosten");
    EXPECT_EQ(steps[4]["reason"], "Verbrauch, Inbetriebnahme und vollständige Kosten bestätigen.");
    project["system"]["installationType"] = "ground";
    project["groundPark"] = Json{{"enabled", true}};
    steps = planningProgressSteps(project, 0, true);
    EXPECT_EQ(steps[4]["title"], "Inbetriebnahme und Kosten");
    EXPECT_EQ(steps[4]["reason"], "Inbetriebnahme und vollständige Kosten bestätigen.");
}

TEST_F(PlanningProgress, ReviewBecomesReadyConfirmedAndStale) {
    // Declared before the ScopedClock built from it, so that it is destroyed after it: locals go
    // in reverse order.
    const FixedClock fixed(1773576000000000LL, 3600);  // 2026-03-15 12:00 UTC
    const ScopedClock clock(fixed);
    Json project = sensitivity();
    EXPECT_FALSE(isPlanningReviewCurrent(project));
    Json steps = planningProgressSteps(project, 0, true);
    EXPECT_EQ(steps[6]["status"], "ready");
    EXPECT_EQ(steps[6]["reason"], "Offene Hinweise prüfen und Übergabestand bestätigen.");

    // The returned record has to be stored in the project; until then the review does not count as
    // current. The date in reviewedAt follows from the fixed clock.
    project["planningWorkflow"] = confirmPlanningReview(project);
    EXPECT_EQ(project["planningWorkflow"]["reviewedAt"], "2026-03-15");
    EXPECT_EQ(project["planningWorkflow"]["purpose"], "sensitivity");
    EXPECT_TRUE(isPlanningReviewCurrent(project));
    steps = planningProgressSteps(project, 0, true);
    EXPECT_EQ(statuses(steps),
              "location:confirmed roof:confirmed technology:confirmed weather:confirmed inputs:confirmed "
              "result:confirmed handoff:confirmed ");
    EXPECT_EQ(steps[6]["reason"], "Prüfung für diesen Stand bestätigt.");
    // All confirmed: the next step is the last one, the hand-over.
    EXPECT_EQ(nextPlanningStep(steps)["id"], "handoff");

    // Reopened without a result: still current, but not ready.
    steps = planningProgressSteps(project, 0, false);
    // The stamp still matches, so the missing result alone gives open. Stale is kept for a stored
    // stamp that no longer fits the project, as the next cases show.
    EXPECT_EQ(steps[6]["status"], "open");
    EXPECT_EQ(steps[6]["reason"], "Voraussetzungen vervollständigen und aktuelle Berechnung prüfen.");

    // Errors appearing after the confirmation make it stale.
    Json changed = project;
    // The customer name is part of what the stamp covers, so this copy carries a stored stamp that
    // no longer matches.
    changed["meta"]["customerName"] = "Familie Neu";
    steps = planningProgressSteps(changed, 2, true);
    EXPECT_EQ(steps[6]["status"], "stale");
    EXPECT_EQ(steps[6]["reason"], "Voraussetzungen vervollständigen und aktuelle Berechnung prüfen.");
    // An edit that keeps the result: ready again; one that drops it: stale.
    EXPECT_EQ(planningProgressSteps(changed, 0, true)[6]["status"], "ready");
    // For the changed copy the outcome depends on the other two arguments: no errors and a result
    // give ready, while two errors or a missing result give stale.
    EXPECT_EQ(planningProgressSteps(changed, 0, false)[6]["status"], "stale");
}

TEST_F(PlanningProgress, StampIgnoresTheReviewCatalogBrowserAndUpdateTime) {
    Json project = sensitivity();
    const std::string stamp = computePlanningReviewStamp(project);
    EXPECT_EQ(stamp.size(), 64u);
    Json same = project;
    // The stamp must not depend on the review record it is stored in, otherwise confirming a
    // review would invalidate it at once.
    same["planningWorkflow"]["reviewStamp"] = std::string(64, 'a');
    same["planningWorkflow"]["reviewedAt"] = "2026-01-01";
    same["browserCatalog"] = Json{{"query", "x"}};
    same["browserSettings"] = Json{{"zoom", 3}};
    same["updatedAt"] = "2026-03-15T12:00:00.000Z";
    EXPECT_EQ(computePlanningReviewStamp(same), stamp);
    // The purpose enters through its meaning, so a demonstration building
    // stamps like a sensitivity.
    Json demonstration = project;
    demonstration["planningWorkflow"]["purpose"] = "customer";
    demonstration["browserWorkflow"] = Json{{"demonstration", true}};
    // Both copies carry the demonstration flag and differ only in the stored purpose, customer
    // against sensitivity. Equal stamps show that the flag already makes the first one
    // hypothetical.
    Json demonstrationSensitivity = demonstration;
    demonstrationSensitivity["planningWorkflow"]["purpose"] = "sensitivity";
    EXPECT_EQ(computePlanningReviewStamp(demonstration), computePlanningReviewStamp(demonstrationSensitivity));
    Json other = project;
    other["installer"]["name"] = "Solar GmbH";
    EXPECT_NE(computePlanningReviewStamp(other), stamp);
    other = project;
    // Without the demonstration flag the same change of purpose turns the project into a real
    // customer planning, and the stamp changes with it.
    other["planningWorkflow"]["purpose"] = "customer";
    EXPECT_NE(computePlanningReviewStamp(other), stamp);
}

// Saving a hand-over package records what was handed over
// (handoff.lastTransfer); that is no planning change and keeps the review.
TEST_F(PlanningProgress, AnExportRecordKeepsTheReviewAndOtherHandoverDataDoNot) {
    // The lambdas in the table capture this by reference, so it has to outlive the cases.
    const Json record = Json{{"createdAt", "2026-03-15T12:00:00.000Z"}, {"positions", Json::array()}};
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        bool current;
    };
    const Case cases[] = {
        {"the first export record", [&](Json& p) { p["handoff"]["lastTransfer"] = record; }, true},
        {"a later export record",
         [&](Json& p) {
             p["handoff"]["lastTransfer"] = record;
             p["handoff"]["lastTransfer"]["createdAt"] = "2026-03-16T08:00:00.000Z";
         },
         true},
        {"the record written with the section's defaults",
         [&](Json& p) {
             // Writes the whole section with its defaults filled in, not just the record. The
             // stamp has to come out the same for this as for the project as it was confirmed.
             p["handoff"] = readHandoffSection(p);
             p["handoff"]["lastTransfer"] = record;
         },
         true},
        {"an attachment", [&](Json& p) { p["handoff"]["attachments"] = Json::array({Json{{"id", "a-1"}}}); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json project = sensitivity();
        // The confirmation comes before the edit; the other way round the stamp would already
        // include the edit and each case would look current.
        project["planningWorkflow"] = confirmPlanningReview(project);
        c.edit(project);
        EXPECT_EQ(isPlanningReviewCurrent(project), c.current);
    }

    // A stamp of an earlier version covered the whole project but the review,
    // the export record included: it still holds while nothing changed.
    const auto earlierStamp = [](const Json& p) {
        // Rebuilds the older form of the stamp: the review record is replaced by the bare purpose,
        // and handoff.lastTransfer stays in. The purpose is written as a constant, so the lambda
        // fits only projects that come from sensitivity().
        Json copy = p;
        copy.erase("planningWorkflow");
        copy["planningPurpose"] = "sensitivity";
        for (const char* key : {"browserCatalog", "browserSettings", "updatedAt"}) copy.erase(key);
        return fingerprint(copy);
    };
    Json project = sensitivity();
    project["handoff"] = readHandoffSection(project);
    project["handoff"]["lastTransfer"] = record;
    // Writing the stamp into planningWorkflow does not disturb it, since the lambda removes that
    // record before taking the fingerprint.
    project["planningWorkflow"]["reviewStamp"] = earlierStamp(project);
    EXPECT_TRUE(isPlanningReviewCurrent(project));
    project["meta"]["customerName"] = "Familie Neu";
    // After a real change neither the present form nor the older one matches.
    EXPECT_FALSE(isPlanningReviewCurrent(project));
}

TEST_F(PlanningProgress, PurposeChoiceWithdrawsTheReviewAndKeepsFurtherKeys) {
    Json project = sensitivity();
    project["planningWorkflow"] = confirmPlanningReview(project);
    // A key that the workflow code does not set itself. The expected text below shows it carried
    // over at the end of the record while stamp and date are emptied.
    project["planningWorkflow"]["note"] = "intern";
    const Json record = planningWorkflowWithPurpose(project, "customer");
    EXPECT_EQ(writeJson(record),
              R"({"version":1,"purpose":"customer","reviewStamp":"","reviewedAt":"","note":"intern"})");
    // With no workflow record at all, the purpose falls back to customer.
    project.erase("planningWorkflow");
    EXPECT_EQ(writeJson(confirmPlanningReview(project)["purpose"]), R"("customer")");
}

TEST_F(PlanningProgress, CustomerPlanningStepsWithoutLayout) {
    Json project = sensitivity();
    project["planningWorkflow"]["purpose"] = "customer";
    project["system"]["installationType"] = "rooftop";
    Json steps = planningProgressSteps(project, 0, true);
    // The real building still needs its roof capture and layout.
    EXPECT_EQ(steps[1]["status"], "open");
    EXPECT_NE(steps[1]["reason"], "Belegung und Quellen prüfen.");
    EXPECT_EQ(steps[2]["status"], "open");
    EXPECT_EQ(steps[2]["reason"], "Module, Strings und Gerätebedingungen prüfen.");
    // The same arguments, no errors and an existing result, make the hand-over ready for the
    // sensitivity. Here the open roof and technology steps hold it back.
    EXPECT_EQ(steps[6]["status"], "open");
    project["planner"] = Json{{"roofs", Json::array()}, {"obstacles", Json::array()}};
    // A stored roof result of 9.6 kWp next to a planner without roofs has nothing to back it, so
    // the step is stale. Setting it to null below leaves a started planner only, which is
    // inProgress.
    project["roof"] = Json{{"kwp", 9.6}};
    EXPECT_EQ(planningProgressSteps(project, 0, true)[1]["status"], "stale");
    project["roof"] = nullptr;
    EXPECT_EQ(planningProgressSteps(project, 0, true)[1]["status"], "inProgress");
    project["system"]["installationType"] = "ground";
    steps = planningProgressSteps(project, 0, true);
    EXPECT_EQ(steps[1]["title"], "Flächenprüfung");
}

TEST_F(PlanningProgress, WeatherAndInputsSteps) {
    Json project = sensitivity();
    project["location"]["source"] = "";
    EXPECT_EQ(planningProgressSteps(project, 0, true)[3]["status"], "open");
    project = sensitivity();
    // Twelve entries are the right length, yet a year of zeros does not count as weather data.
    project["location"]["ghiMonthly"] = Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(planningProgressSteps(project, 0, true)[3]["status"], "open");

    project = sensitivity();
    project["economics"]["invest"] = 15000;  // the review no longer fits
    EXPECT_EQ(planningProgressSteps(project, 0, true)[4]["status"], "inProgress");
    // Added on top of the outdated price review. Zero consumption weighs more and takes the step
    // from inProgress back to open, whereas the blank commissioning date below, alone, gives only
    // inProgress.
    project["consumption"]["annualKwh"] = 0;
    EXPECT_EQ(planningProgressSteps(project, 0, true)[4]["status"], "open");
    project = sensitivity();
    project["system"]["commissioningDate"] = "";
    EXPECT_EQ(planningProgressSteps(project, 0, true)[4]["status"], "inProgress");
    EXPECT_EQ(planningStepStatusLabel("inProgress"), "In Bearbeitung");
    EXPECT_EQ(planningStepStatusLabel("stale"), "Erneut prüfen");
    EXPECT_EQ(planningStepStatusLabel("ready"), "Prüfbereit");
}

// Seen: operating rules switched on without their confirmation refused
// "Berechnen", while the steps held every input as done and "Fortsetzen"
// led to "Berechnen" again and again. A rule the calculation holds a card
// to keeps that card's step open, leads to the card, and is among the
// inputs "Berechnen" names; the refusal the calculation gives is that same
// sentence.
TEST_F(PlanningProgress, ARuleTheCalculationRefusesKeepsItsStepOpenAndLeadsToItsCard) {
    // item is the sentence expected in refusal, missing input and step reason alike. target names
    // the card, and step is the page route: 3 is the route of the inputs step, 11 that of the
    // analysis page.
    struct Case {
        const char* name;
        std::function<void(Json&)> prepare;
        const char* item;
        const char* target;
        int step;
    };
    const Case cases[] = {
        {"operating rules switched on, unconfirmed",
         [](Json& p) {
             p["consumption"]["management"] = defaultOperatingRules();
             p["consumption"]["management"]["enabled"] = true;
         },
         "Tarif, Betriebsregeln und verschiebbare Verbrauchsanteile mit Quelle bestätigen", "consumption.management", 3},
        {"operating rules confirmed without a source",
         [](Json& p) {
             p["consumption"]["management"] = defaultOperatingRules();
             p["consumption"]["management"]["enabled"] = true;
             // Confirmation alone is not enough. Without a source the rules are refused with the
             // same sentence as when they are unconfirmed.
             p["consumption"]["management"]["confirmed"] = true;
         },
         "Tarif, Betriebsregeln und verschiebbare Verbrauchsanteile mit Quelle bestätigen", "consumption.management", 3},
        {"operating rules with a reserve above the storage",
         [](Json& p) {
             p["consumption"]["management"] = defaultOperatingRules();
             p["consumption"]["management"]["enabled"] = true;
             p["consumption"]["management"]["confirmed"] = true;
             p["consumption"]["management"]["source"] = "Tarifblatt 2026";
             // Confirmed and sourced, the rules get past the first refusal, so the reserve is what
             // remains to be refused.
             p["consumption"]["management"]["reserveKwh"] = 5000;
         },
         "Reserve überschreitet die Nutzkapazität", "consumption.management", 3},
        {"quarter-hour planning switched on, unconfirmed",
         [](Json& p) {
             p["consumption"]["timeline"] = defaultTimelineRecord();
             p["consumption"]["timeline"]["enabled"] = true;
         },
         "Viertelstunden-Betriebsannahmen prüfen und bestätigen", "consumption.timeline", 3},
        {"shared supply without the building's consumption",
         [](Json& p) {
             p["ggv"] = defaultGgvSection(p);
             p["ggv"]["enabled"] = true;
             // Set explicitly, so the case does not depend on the value the default section brings
             // along.
             p["ggv"]["annualBuildingKwh"] = 0;
         },
         "Gebäudeverbrauch ergänzen oder schätzen", "ggv", 3},
        {"yield uncertainty switched on, unconfirmed (on the analysis page)",
         [](Json& p) {
             p["yieldUncertainty"] = defaultYieldUncertainty();
             p["yieldUncertainty"]["enabled"] = true;
         },
         "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen",
         "yieldUncertainty", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json project = sensitivity();
        project["schemaVersion"] = kLatestSchemaVersion;
        // The starting point must be clean: inputs confirmed and no rule refused. Only then can
        // the findings below be put down to prepare().
        ASSERT_EQ(planningProgressSteps(project, 0, false)[4]["status"], "confirmed");
        ASSERT_TRUE(refusedSectionRules(project).empty());
        c.prepare(project);

        const std::vector<RefusedSectionRule> refused = refusedSectionRules(project);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].item, c.item);
        EXPECT_EQ(refused[0].target, c.target);
        EXPECT_EQ(refused[0].step, c.step);
        const std::vector<std::string> missing = missingPlanningInputs(project);
        ASSERT_FALSE(missing.empty());
        // Rule items come after the ordinary missing inputs in the list, hence back() and not
        // front().
        EXPECT_EQ(missing.back(), c.item);
        EXPECT_EQ(targetForMissingInput(project, c.item), c.target);
        EXPECT_EQ(stepForMissingInput(project, c.item), c.step);

        // Passing false for the result keeps the result step open, so nextPlanningStep has a real
        // choice between inputs and result.
        const Json steps = planningProgressSteps(project, 0, false);
        const Json next = nextPlanningStep(steps);
        if (c.step == 3) {
            // The inputs step, not "Berechnen", is the next one; it says the
            // rule and leads to the card.
            EXPECT_EQ(steps[4]["status"], "inProgress");
            EXPECT_EQ(steps[4]["reason"], c.item);
            EXPECT_EQ(steps[4]["target"], c.target);
            EXPECT_EQ(next["id"], "inputs");
        } else {
            // No step of its own: "Berechnen" leads there, as it does for every missing input.
            EXPECT_EQ(steps[4]["status"], "confirmed");
            EXPECT_EQ(next["id"], "result");
        }
        // An input still missing comes first, the card after it.
        Json open = project;
        // Combines the refused rule with a blank commissioning date. The step then leads to the
        // date and shows its general sentence; the rule's card and sentence wait until that is
        // filled in.
        open["system"]["commissioningDate"] = "";
        if (c.step == 3) {
            EXPECT_EQ(planningProgressSteps(open, 0, false)[4]["target"], "system.commissioningDate");
            EXPECT_EQ(planningProgressSteps(open, 0, false)[4]["reason"],
                      "Verbrauch, Inbetriebnahme und vollständige Kosten bestätigen.");
        }
    }
}

}  // namespace
