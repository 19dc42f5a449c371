/*
 * Checks small building blocks of the yearly calculation: which module response wins when two
 * records offer one, the length and zero fill of a fresh hour series, and the default module
 * factor read from reference data.
 */
#include <gtest/gtest.h>

#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/hour_series.hpp"
#include "engine/energy/module_response.hpp"

namespace vantero {
namespace {

TEST(CalculationServices, EffectiveModuleResponse) {
    const Json system = parseJson(R"({"pvResponse":{"version":1}})");
    EXPECT_EQ(writeJson(effectiveModuleResponse(system, parseJson(R"({"pvResponse":{"version":2}})"))),
              R"({"version":2})");
    // A null in the second record counts as absent, so version 1 of the first still applies.
    EXPECT_EQ(writeJson(effectiveModuleResponse(system, parseJson(R"({"pvResponse":null})"))), R"({"version":1})");
    EXPECT_EQ(writeJson(effectiveModuleResponse(system, Json::object())), R"({"version":1})");
    EXPECT_TRUE(effectiveModuleResponse(Json::object(), Json::object()).is_null());
}

TEST(CalculationServices, HourSeriesAndReferenceDefaults) {
    const std::vector<double> year = newHourSeries();
    EXPECT_EQ(year.size(), 8760u);
    EXPECT_EQ(year, std::vector<double>(8760, 0.0));
    EXPECT_EQ(newHourSeries(35040).size(), 35040u);
    EXPECT_EQ(CalculationEngine(parseJson(R"({"defaults":{"moduleFactor":0.96}})")).defaultModuleFactor(), 0.96);
    // Only a JSON number is read: the text "0.96" gives 0.0, just like a missing defaults block.
    EXPECT_EQ(CalculationEngine(parseJson(R"({"defaults":{"moduleFactor":"0.96"}})")).defaultModuleFactor(), 0.0);
    EXPECT_EQ(CalculationEngine(Json::object()).defaultModuleFactor(), 0.0);
}

}  // namespace
}  // namespace vantero
