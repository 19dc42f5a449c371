// The planning study "strings": the design search behind the dispatcher.
#include <gtest/gtest.h>

#include "design/design_options.hpp"
#include "design/string_design.hpp"
#include "engine/energy/planning_job_dispatch.hpp"
#include "support/design_fixtures.hpp"

namespace vantero {
namespace {

// The worker entry must return exactly what a direct design call gives for the same arguments; the
// null catalog corresponds to Json().
TEST(PlanningJobStrings, AnswersTheDesignResultOfItsInputs) {
    // Holding the clock fixed gives both calls the same time, so their JSON can be compared as
    // whole text.
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    const Json project = design_fixtures::designProject({20});
    const Json module = design_fixtures::releasedModule();
    const Json products = Json::array({module, design_fixtures::inverterVariant("a")});
    Json input = {{"project", project}, {"module", module}, {"products", products},
                  {"options", defaultDesignOptions()}, {"catalog", nullptr}};
    const Json answer = planningJobWorkerEntry({{"kind", "strings"}, {"input", input}});
    EXPECT_EQ(writeJson(answer),
              writeJson(designStringsAndInverters(project, module, products, defaultDesignOptions(), Json())));
    EXPECT_EQ(answer["matches"].size(), 1u);

    // A failed pre-check is the study's failure.
    input["options"]["maxInverters"] = 0;
    // Zero is below the lower bound of 1. The dispatcher passes the sentence of the check on to
    // its caller instead of returning an answer without matches.
    EXPECT_EQ(samples::sentenceOf([&] { dispatchPlanningJob("strings", input, [](const Json&) {}); }),
              "Maximale Geräteanzahl: gültige Zahl von 1 bis 4 erforderlich.");
}

}  // namespace
}  // namespace vantero
