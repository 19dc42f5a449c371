// "Berechnen" on a started workspace: the checks, the run on a worker, the
// answer installed only while no change needing a new calculation came in.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "document/battery_selection_status.hpp"
#include "document/format_error.hpp"
#include "engine/energy/calculation_inputs.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_calculation.hpp"
#include "document/project_document.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero::test {
namespace {

// Runs the calculate action end to end on a started workspace holding the example project.
// calculate() starts it and returns a record that the completion callback fills, and finish()
// pumps the dispatcher until that record is done, so a worker's answer reaches the controller only
// while a test pumps. The tests swap the calculation task to hold the worker at a gate, to throw,
// or to prove that it never ran. A last test checks, without a workspace, which form field is
// named for a given error.
class WorkspaceCalculation : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        // The menu's example: a hypothetical study, so it calculates without
        // a surveyed roof.
        createExampleProject(*controller);
    }

    // Starts the action; the returned record fills in when it completes.
    struct Outcome {
        // Needed beside error, because an empty text means success as well as "not finished yet".
        bool done = false;
        std::string error;
    };
    // The callback holds its own share of the record, so a late completion still writes to live
    // memory after the test has returned. When the action refuses, the callback runs before
    // recalculateProject returns and the record is already done.
    std::shared_ptr<Outcome> calculate(CalculationTask task = standardCalculationTask()) {
        auto outcome = std::make_shared<Outcome>();
        recalculateProject(
            *controller,
            [outcome](std::exception_ptr error) {
                outcome->done = true;
                outcome->error = errorText(error);
            },
            std::move(task));
        return outcome;
    }

    // A fatal assertion in a helper leaves only the helper: after a timeout here the test body
    // carries on.
    void finish(const std::shared_ptr<Outcome>& outcome) {
        ASSERT_TRUE(dispatcher->runUntil([&] { return outcome->done; }));
    }

    // The wait comes before the real calculation, so a test can act while the run is pending. Open
    // the gate before finish(), or the answer cannot arrive.
    static CalculationTask gated(std::shared_ptr<Gate> gate) {
        return [gate](const std::shared_ptr<const Json>& referenceData, Json message) {
            gate->wait();
            return calculationWorkerEntry(referenceData, std::move(message));
        };
    }
};

TEST_F(WorkspaceCalculation, ExampleProjectCalculatesAndInstallsBothResults) {
    std::string statusWhileRunning;
    // The running status is overwritten on completion, so it has to be caught from a notification
    // while calculating is set.
    const auto listener = controller->addListener([&] {
        if (controller->calculating) statusWhileRunning = controller->status();
    });
    const auto outcome = calculate();
    finish(outcome);
    // The listener writes to a local string by reference, and the controller outlives the test
    // body until TearDown.
    controller->removeListener(listener);

    EXPECT_EQ(outcome->error, "");
    EXPECT_EQ(statusWhileRunning, kStatusCalculating);
    EXPECT_EQ(controller->status(), kStatusCalculated);
    EXPECT_FALSE(controller->calculating);
    ASSERT_TRUE(controller->lastResult.has_value());
    ASSERT_TRUE(controller->calculationCache.has_value());
    // Both hold the same answer after a run. They part at the next edit, which clears lastResult
    // but leaves the cache.
    EXPECT_EQ(writeJson(*controller->lastResult), writeJson(*controller->calculationCache));
    const Json& result = *controller->lastResult;
    EXPECT_EQ(result["_energyReused"], false);
    EXPECT_EQ(result["project"]["installer"], controller->currentCompanyProfile());
    EXPECT_EQ(result["project"]["meta"], controller->project()["meta"]);
    EXPECT_TRUE(result["project"]["catalogDraft"].is_null());
    EXPECT_TRUE(result["project"]["revisionInfo"].is_object());
    EXPECT_EQ(result["project"]["compatibilityStatus"],
              batterySelectionStatus(controller->project(), controller->catalog()));
    EXPECT_TRUE(controller->calculationJobs.empty());
}

TEST_F(WorkspaceCalculation, AnEconomicsChangeReusesTheEnergyResults) {
    finish(calculate());
    // A copy, so the comparison at the end does not read what the second run left in the cache.
    const Json first = *controller->calculationCache;
    controller->setProjectField("economics.electricityPrice", Json(38.0));
    // Empty after the edit, so the result checked below can only come from the second run.
    EXPECT_FALSE(controller->lastResult.has_value());
    finish(calculate());
    ASSERT_TRUE(controller->lastResult.has_value());
    EXPECT_EQ(controller->status(), kStatusEconomicsUpdated);
    EXPECT_EQ((*controller->lastResult)["_energyReused"], true);
    EXPECT_EQ(writeJson((*controller->lastResult)["year1"]), writeJson(first["year1"]));
}

TEST_F(WorkspaceCalculation, AnEditDuringTheRunDropsTheAnswer) {
    finish(calculate());
    const std::string cachedBefore = writeJson(*controller->calculationCache);
    const auto gate = std::make_shared<Gate>();
    const auto outcome = calculate(gated(gate));
    // Waits until the run itself has begun, past the save that precedes it. An edit made earlier
    // would be part of the calculated project and nothing would be dropped.
    ASSERT_TRUE(dispatcher->runUntil([&] { return controller->status() == kStatusCalculating; }));
    controller->setProjectField("consumption.annualKwh", Json(5200));
    // Read while the worker is still held, so any later difference would come from the dropped
    // answer.
    const std::string statusAfterEdit = controller->status();
    gate->open();
    finish(outcome);
    // A dropped answer completes without an error; only the missing result shows it.
    EXPECT_EQ(outcome->error, "");
    EXPECT_FALSE(controller->lastResult.has_value());
    EXPECT_EQ(writeJson(*controller->calculationCache), cachedBefore);
    EXPECT_EQ(controller->status(), statusAfterEdit);
    EXPECT_FALSE(controller->calculating);
}

TEST_F(WorkspaceCalculation, AFailedRunKeepsResultsAndTheEarlierStatus) {
    finish(calculate());
    const std::string resultBefore = writeJson(*controller->lastResult);
    // Throws in place of the calculation; the exception has to travel back through the dispatcher
    // to the completion callback.
    const auto outcome = calculate([](const std::shared_ptr<const Json>&, Json) -> Json {
        throw FormatError("Verlustnachweis schließt nicht. Ergebnis nicht freigegeben.");
    });
    finish(outcome);
    EXPECT_EQ(outcome->error, "Verlustnachweis schließt nicht. Ergebnis nicht freigegeben.");
    EXPECT_EQ(writeJson(*controller->lastResult), resultBefore);
    // The status the save left before the run, not "Berechnung läuft …".
    EXPECT_EQ(controller->status(), kStatusSaved);
    EXPECT_FALSE(controller->calculating);
}

TEST_F(WorkspaceCalculation, RefusalsBeforeAnythingIsSavedOrCalculated) {
    struct Case {
        const char* name;
        const char* sentence;
        void (*change)(Json&);
    };
    const Case cases[] = {
        {"planner roofs without an adopted roof", "Dachbelegung zuerst übernehmen.",
         [](Json& p) { p["planner"] = parseJson(R"({"roofs":[{"name":"Süd"}]})"); }},
        {"ground planner roofs without an adopted area", "Flächenbelegung zuerst übernehmen.",
         [](Json& p) {
             // The same kind of planner state as above; only the installation type "ground" turns
             // the sentence from roof to area.
             p["planner"] = parseJson(R"({"roofs":[{"name":"Feld"}]})");
             p["system"]["installationType"] = "ground";
         }},
    };
    for (const Case& c : cases) {
        // Changed without markProjectChanged, so this edit reports nothing that could start an
        // autosave and blur the saveRunning check.
        c.change(controller->project());
        // Atomic because the task would set it from a worker while the test reads it.
        std::atomic<bool> ran{false};
        const auto outcome = calculate([&ran](const std::shared_ptr<const Json>&, Json) -> Json {
            ran = true;
            return Json::object();
        });
        // Checked without pumping the dispatcher: a refusal must be reported synchronously.
        EXPECT_TRUE(outcome->done) << c.name;
        EXPECT_EQ(outcome->error, c.sentence) << c.name;
        EXPECT_FALSE(controller->calculating) << c.name;
        EXPECT_FALSE(controller->saveRunning()) << c.name;
        dispatcher->runPending();
        EXPECT_FALSE(ran) << c.name;
        // The menu's example: a hypothetical study, so it calculates without
        // a surveyed roof.
        createExampleProject(*controller);
    }
}

// The sentence decides, not the type: three FormatErrors lead to the tariff field, while a fourth
// with another sentence gives nullopt. A thrown int and a null pointer must also give nullopt
// instead of failing.
TEST(CalculationRefusal, OnlyAMissingFeedInRateNamesTheFieldThatMendsIt) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::optional<std::string> field;
    } cases[] = {
        {"outside the EEG periods", std::make_exception_ptr(FormatError(kTariffEstimated)),
         "economics.manualTariffEnabled"},
        {"above the size classes", std::make_exception_ptr(FormatError(kTariffAboveClasses)),
         "economics.manualTariffEnabled"},
        {"cached estimate", std::make_exception_ptr(FormatError(kManualTariffRequired)),
         "economics.manualTariffEnabled"},
        {"layout not adopted", std::make_exception_ptr(FormatError("Dachplaner zuerst übernehmen.")), std::nullopt},
        {"not an exception", std::make_exception_ptr(42), std::nullopt},
        {"no error", nullptr, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldMendingCalculationError(c.error), c.field) << c.name;
}

}  // namespace
}  // namespace vantero::test
