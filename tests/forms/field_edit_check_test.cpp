/*
 * Tests the check that runs on a single edit before it is stored: project, path and new value go
 * in, and a refusal sentence or an empty text comes out. The edit is judged within the whole
 * project, so dependent rules take effect first and rules that were broken before do not count
 * against it.
 */
#include <gtest/gtest.h>

#include "forms/field_edit_check.hpp"
#include "forms/forms_fixture.hpp"

namespace vantero {
namespace {

using forms_test::newProject;
using forms_test::referenceData;

TEST(FieldEditCheck, RefusesWhatTheSectionValidationRefuses) {
    const Json project = newProject();
    // An empty product list is enough, since none of the edited fields refers to an article.
    const Json catalog = Json{{"products", Json::array()}};
    // Null depends on the field: an open investment or latitude passes, an open yearly consumption
    // is refused with the same sentence as -1. Numbers in a path are list positions, as in
    // "system.surfaces.0.tilt" for the first surface.
    const struct {
        const char* path;
        Json value;
        const char* sentence;
    } cases[] = {
        {"economics.invest", 500.0, ""},
        {"economics.invest", Json(), ""},
        {"consumption.annualKwh", Json(), "Jahresverbrauch: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"economics.opexRate", 0.5, "Betriebskosten in % der Investition: gültige Zahl von 0 bis 0,1 erforderlich."},
        {"location.lat", 5.0, "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
        {"location.lat", Json(), ""},
        {"system.surfaces.0.tilt", 95.0, "Dachneigung: gültige Zahl von 0 bis 90 erforderlich."},
        {"consumption.annualKwh", -1.0, "Jahresverbrauch: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"scenarios.0.yieldFactor", 3.0, "Ertragsfaktor: gültige Zahl von 0 bis 2 erforderlich."},
        {"system.installationType", "hut", "Anlagenart ungültig."},
        // The dependent rule turns full feed-in off, so this passes.
        {"economics.unpaidExport", true, ""},
        {"meta.customerName", "Familie Muster", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkProjectFieldEdit(project, c.path, c.value, referenceData(), catalog), c.sentence) << c.path;
    }
}

TEST(FieldEditCheck, AnAlreadyBrokenRuleDoesNotBlockTheRepair) {
    Json project = newProject();
    // 0.5 lies above the limit of 0,1, so the project is invalid before either edit. Editing the
    // investment must still pass, or a user could change nothing else until this field is
    // repaired; 0.02 then repairs the field itself.
    project["economics"]["opexRate"] = 0.5;
    const Json catalog = Json{{"products", Json::array()}};
    EXPECT_EQ(checkProjectFieldEdit(project, "economics.invest", 100.0, referenceData(), catalog), "");
    EXPECT_EQ(checkProjectFieldEdit(project, "economics.opexRate", 0.02, referenceData(), catalog), "");
}

}  // namespace
}  // namespace vantero
