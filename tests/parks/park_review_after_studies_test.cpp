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

#include "design/electrician_plan_defaults.hpp"
#include "document/planning_workflow.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "engine/energy/price_status.hpp"
#include "parks/ground_park_form_state.hpp"
#include "results/park_result_texts.hpp"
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

// The review stamp as stored before the network studies were left out of it:
// the same inputs with electricalDesign.studies kept.
std::string reviewStampWithStudies(const Json& project) {
    Json park = project["groundPark"];
    park.erase("inputReview");
    Json design = project["electricalDesign"];
    for (const char* key : {"reviews", "meteringStamp", "meteringApproved", "enabled"}) design.erase(key);
    if (design.contains("cabinetAssessment")) {
        design["cabinetAssessment"] = assessmentForOtherStamps(design["cabinetAssessment"]);
    }
    const Json& system = project["system"];
    return fingerprint(Json::object({{"park", park},
                                     {"design", design},
                                     {"surfaces", jsonAt(system, "surfaces")},
                                     {"roof", jsonAt(project, "roof")},
                                     {"losses", jsonAt(system, "losses")},
                                     {"date", jsonAt(system, "commissioningDate")}}));
}

bool reportSaysReviewed(const Json& project) {
    for (const ParkRow& row : summarizeParkGridAndContract(project)) {
        if (row.first == "Eingabestand") return row.second == "Quellen geprüft; Netzfreigabe separat";
    }
    ADD_FAILURE() << "no Eingabestand row";
    return false;
}

// A park reviewed and priced when the review stamp still covered the
// studies: opened again untouched it stays reviewed and priced everywhere
// the review is read; a real park change still reopens review and prices.
TEST(ParkReviewAfterStudies, ParkReviewedUnderTheEarlierStampStaysReviewedAndPriced) {
    StudiesWorkspace w(reviewedPark());
    w.runStudies();
    Json stored = w.project;
    Json& costs = stored["groundPark"]["costs"];
    for (const char* key : {"connectionInvest", "leaseAnnual", "careAnnual", "marketingAnnual", "decommissioning"}) {
        costs[key] = 1000;
    }
    stored["groundPark"]["inputReview"] = reviewStampWithStudies(stored);
    ASSERT_NE(stored["groundPark"]["inputReview"], computeParkReviewStamp(stored));
    ASSERT_EQ(listMissingPrices(stored), std::vector<std::string>());
    confirmPriceReview(stored);
    // The confirmation stored then carried the earlier stamp, not today's.
    Json reviewedToday = stored;
    reviewedToday["groundPark"]["inputReview"] = computeParkReviewStamp(stored);
    ASSERT_NE(computeCostFingerprint(reviewedToday), stored["economics"]["priceReview"]);

    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool reviewed;
    };
    const std::vector<Case> cases = {
        {"untouched", [](Json&) {}, true},
        {"a station's rating", [](Json& p) { p["groundPark"]["stations"][0]["ratedKva"] = 400; }, false},
        {"a park cable's length", [](Json& p) { p["electricalDesign"]["cables"][0]["length"] = 180.0; }, false},
    };
    for (const Case& c : cases) {
        Json project = stored;
        c.change(project);
        EXPECT_EQ(isParkReviewCurrent(project), c.reviewed) << c.name;
        EXPECT_EQ(reviewOpen(project), !c.reviewed) << c.name;
        EXPECT_EQ(reportSaysReviewed(project), c.reviewed) << c.name;
        EXPECT_EQ(arePricesConfirmed(project), c.reviewed) << c.name;
        GroundParkFormState form(project);
        EXPECT_EQ(form.isParkInputReviewCurrent(), c.reviewed) << c.name;
    }

    // Ticking again in the form stores the stamp of today.
    GroundParkFormState form(stored);
    ASSERT_TRUE(form.setParkInputReview(true)) << form.errorText().value_or("");
    EXPECT_EQ(form.park()["inputReview"], computeParkReviewStamp(stored));
    EXPECT_TRUE(form.isParkInputReviewCurrent());
}

}  // namespace
}  // namespace vantero
