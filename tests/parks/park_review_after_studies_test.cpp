// The road from a complete, reviewed park through the network studies to
// the report: what the studies store leaves the park input review (and with
// it the report's strict check) standing; a change of the park's own
// inputs still reopens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/planning_workflow.hpp"
#include "parks/grid_studies_panel_state.hpp"
#include "parks/station_fault_offer.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

constexpr const char* kReviewOpen = "Elektrische Infrastruktur: aktuellen Eingabestand anhand der Quellen prüfen";

// The fixtures' complete park on an adopted, reviewed ground field.
Json reviewedPark() {
    const Json example = loadReferenceData(assetsDirectory())["exampleProject"];
    const Json field = park_fixtures::adoptedGroundField(example);
    Json park = park_fixtures::calculableGroundPark(field);
    // The operating currents the network take-over needs, entered before the review.
    for (Json& cable : park["electricalDesign"]["cables"]) {
        cable["current"] = cable["voltage"].get<double>() > 1000.0 ? 5.0 : 130.0;
    }
    return park_fixtures::reviewedGroundPark(std::move(park), field);
}

bool reviewOpen(const Json& project) {
    const std::vector<std::string> missing = missingPlanningInputs(project);
    return std::find(missing.begin(), missing.end(), kReviewOpen) != missing.end();
}

// The electrician plan workspace around the studies panel: what the panel
// hands over is stored as electricalDesign.studies of the project.
struct StudiesWorkspace {
    Json project;
    std::unique_ptr<GridStudiesPanelState> state;

    explicit StudiesWorkspace(Json p) : project(std::move(p)) {
        GridStudiesCallbacks callbacks;
        callbacks.onStudies = [this](const Json& studies) {
            project["electricalDesign"]["studies"] = studies;
            state->setProject(project);
        };
        callbacks.confirm = [](const std::string&) { return true; };
        callbacks.shown = [] { return true; };
        state = std::make_unique<GridStudiesPanelState>(project, callbacks);
    }

    // Takes the network over from the park, enters the grid's fault level,
    // takes the station's transformer data over and runs both studies.
    void runStudies() {
        ASSERT_TRUE(state->adoptParkNetworkModel().has_value()) << state->error().value_or("");
        Json studies = state->readElectricalStudies();
        studies["source"] = "Netzauskunft 2026";
        // The take-over leaves the transformers' reactance to the planner.
        for (Json& branch : studies["network"]["branches"]) {
            branch["source"] = "Datenblatt";
            for (const char* key : {"rOhm", "xOhm"}) {
                if (branch[key].is_null()) branch[key] = 0.05;
            }
        }
        state->storeElectricalStudies(studies);
        Json fault = state->readElectricalStudies()["fault"];
        fault["gridKa"] = 12.5;
        fault["gridRx"] = 0.1;
        const std::vector<StationFaultOffer> offers = stationFaultOffers(project, fault);
        ASSERT_FALSE(offers.empty());
        fault = offers.front().fault;
        fault["ukPercent"] = 6.0;
        state->setElectricalStudy("fault", fault);
        for (const char* kind : {"network", "fault"}) {
            state->runElectricalStudy(kind);
            EXPECT_NE(state->currentResult(kind), nullptr) << kind << ": " << state->error().value_or("");
        }
    }
};

TEST(ParkReviewAfterStudies, StudiesLeaveTheReviewStandingAParkChangeReopensIt) {
    StudiesWorkspace w(reviewedPark());
    ASSERT_EQ(missingPlanningInputs(w.project), std::vector<std::string>());
    w.runStudies();
    ASSERT_TRUE(w.project["electricalDesign"].contains("studies"));
    EXPECT_EQ(w.project["groundPark"]["inputReview"], computeParkReviewStamp(w.project));
    // Nothing stands between the studied park and its report.
    EXPECT_EQ(missingPlanningInputs(w.project), std::vector<std::string>());

    struct Case {
        const char* name;
        std::function<void(Json&)> change;
    };
    const std::vector<Case> cases = {
        // What the route study's adoption does to a park cable.
        {"a park cable's length", [](Json& p) { p["electricalDesign"]["cables"][0]["length"] = 180.0; }},
        {"a station's rating", [](Json& p) { p["groundPark"]["stations"][0]["ratedKva"] = 400; }},
        {"the grid connection's export limit", [](Json& p) { p["electricalDesign"]["exportKw"] = 180.0; }},
    };
    for (const Case& c : cases) {
        Json changed = w.project;
        c.change(changed);
        EXPECT_TRUE(reviewOpen(changed)) << c.name;
    }
}

}  // namespace
}  // namespace vantero
