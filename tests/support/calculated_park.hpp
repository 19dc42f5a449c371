#pragma once
// A full-feed-in ground park as the new-project wizard and the park form
// leave it (no consumption, no price asked, a fixed-price contract, every
// park cost entered, park and prices reviewed), calculated: the result the
// report and the results page of a park are built from.
#include <memory>

#include "engine/energy/energy_balance.hpp"
#include "engine/energy/price_status.hpp"
#include "park_fixtures.hpp"

namespace vantero::park_fixtures {

// referenceData: the program's reference data (its exampleProject and scenarios).
inline Json calculatedFullFeedInPark(const Json& referenceData) {
    const CalculationEngine engine(std::make_shared<const Json>(referenceData));
    Json field = adoptedGroundField(referenceData["exampleProject"]);
    field["scenarios"] = referenceData["scenarios"];
    Json park = calculableGroundPark(field);
    // The park's lines as the planner names them, with their operating currents.
    struct Line {
        const char* id;
        const char* name;
        const char* from;
        const char* to;
        double currentA;
    };
    for (const Line& line : {Line{"ac1", "AC1", "WRG1", "TS1", 130.0}, Line{"mv1", "MS1", "TS1", "Sammelpunkt", 5.0},
                             Line{"col", "SL1", "Sammelpunkt", "Übergabestation", 5.0}}) {
        for (Json& cable : park["electricalDesign"]["cables"]) {
            if (cable["id"] != line.id) continue;
            cable["name"] = line.name;
            cable["from"] = line.from;
            cable["to"] = line.to;
            cable["current"] = line.currentA;
        }
    }
    Json project = reviewedGroundPark(std::move(park), field);
    Json& costs = project["groundPark"]["costs"];
    costs["connectionInvest"] = 85000;
    costs["leaseAnnual"] = 12000;
    costs["careAnnual"] = 4500;
    costs["marketingAnnual"] = 1800;
    costs["decommissioning"] = 60000;
    project["groundPark"]["inputReview"] = computeParkReviewStamp(project);
    project["consumption"]["annualKwh"] = 0;
    project["consumption"]["profile"] = "g0";
    project["economics"]["electricityPrice"] = 0.0;
    project["planningWorkflow"]["purpose"] = "customer";
    project["meta"]["title"] = "Solarpark Feld Nord";
    project["meta"]["customerName"] = "Energiegenossenschaft Nord eG";
    project["installer"]["name"] = "Sonnenbau GmbH";
    confirmPriceReview(project);
    Json result = calculateEnergyBalance(engine, project, {});
    result["project"] = project;
    return result;
}

}  // namespace vantero::park_fixtures
