// The studies that calculate copies of a cell-level rooftop whose storage
// was chosen from the catalog: the strict check of a copy that keeps the
// selection runs the storage check again and needs the pair's catalog
// entries, which the caller sends as input.storageCatalog (the combination
// search gets the whole catalog).
#include <gtest/gtest.h>

#include <string>

#include "design/battery_compatibility.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/electrical_rooftop_fixture.hpp"
#include "engine/energy/planning_job_dispatch.hpp"
#include "engine/energy/system_combination_search.hpp"
#include "results/analysis_workspace.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

const test::Rooftop& house() {
    static const test::Rooftop r = test::rooftopWithCatalogStorage();
    return r;
}

Json extract() { return storageCheckCatalog(house().electrical, house().catalog); }

Json withStorageCatalog(Json input, const Json& storageCatalog) {
    input["storageCatalog"] = storageCatalog;
    return input;
}

// Every size variant drops the catalog selection, so the comparison needs
// no catalog: priced sizes through the whole calculation, unpriced ones
// through the energy balance.
TEST(CatalogStorageStudies, BatterySizesNeedNoCatalog) {
    const Json& project = house().electrical;
    const double usable = project["battery"]["usableKwh"].get<double>();
    const double power = project["battery"]["powerKw"].get<double>();
    struct Case {
        const char* name;
        Json options;
    };
    const Case cases[] = {
        {"priced",
         Json::array({Json{{"capacity", 0}, {"power", 0}, {"cost", 0}, {"replacementCost", 0}},
                      Json{{"capacity", usable}, {"power", power}, {"cost", 4000}, {"replacementCost", 0}}})},
        {"unpriced", Json::array({Json{{"capacity", 0}, {"power", 0}}, Json{{"capacity", usable}, {"power", power}}})},
    };
    for (const Case& c : cases) {
        Json input{{"data", *test::studyReferenceData()}, {"project", project}, {"options", c.options}};
        const Json result = compareBatterySizes(input, nullptr);
        ASSERT_EQ(result["rows"].size(), 2u) << c.name;
        EXPECT_GT(result["rows"][1]["pv"].get<double>(), 0.0) << c.name;
        EXPECT_LT(result["rows"][1]["gridImport"].get<double>(), result["rows"][0]["gridImport"].get<double>())
            << c.name;
    }
}

// "calculate" gives what the pipeline gives with the whole catalog;
// without the extract the adopted design is refused.
TEST(CatalogStorageStudies, CalculateJobReadsTheStorageCatalog) {
    const Json& project = house().electrical;
    const Json input{{"data", *test::studyReferenceData()}, {"project", project}};
    const Json direct = calculateProject(test::studyReferenceData(), project, nullptr, {}, house().catalog);
    const Json dispatched = dispatchPlanningJob("calculate", withStorageCatalog(input, extract()), [](const Json&) {});
    EXPECT_EQ(writeJson(dispatched["year1"]), writeJson(direct["year1"]));
    EXPECT_EQ(sentenceOf([&] { dispatchPlanningJob("calculate", input, [](const Json&) {}); }),
              "Verschaltung ist nicht mehr gültig.");
}

// The combination search checks and balances every copy with its catalog.
TEST(CatalogStorageStudies, CombinationSearchKeepsTheCatalogStorage) {
    Json settings = defaultOptimizationJob();
    settings["confirmed"] = true;
    settings["source"] = "Angebot Elektro Muster 2026";
    Json input = Json::object();
    input["settings"] = settings;
    input["data"] = *test::studyReferenceData();
    input["catalog"] = house().catalog;
    Json project = house().electrical;
    confirmPriceReview(project);
    input["entries"] = Json::array({Json{{"id", "v1"}, {"name", "Haus"}, {"project", project}}});
    const Json result = searchSystemCombinations(input);
    ASSERT_EQ(result["rows"].size(), 1u) << writeJson(result["rejected"]);
    EXPECT_GT(result["rows"][0]["storageKwh"].get<double>(), 0.0);
}

}  // namespace
}  // namespace vantero
