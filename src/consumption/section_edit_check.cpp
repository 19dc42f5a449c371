#include "consumption/section_edit_check.hpp"

#include <algorithm>

#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/operating_rules.hpp"

namespace vantero {
namespace {

// The write raises schemaVersion to at least minimum; the check sees that.
Json schemaOf(const Json& project, double minimum) {
    return Json(std::max(readNumber(jsonAt(project, "schemaVersion")), minimum));
}

}  // namespace

void checkOperatingRulesEdit(const Json& project, const Json& rules) {
    // The lenient rules read only the record and the project format, so a
    // small document stands in for a copy of the whole project.
    Json probe = Json::object();
    probe["schemaVersion"] = schemaOf(project, 18);
    probe["consumption"] = Json::object();
    probe["consumption"]["management"] = rules;
    validateOperatingRules(probe, false);
}

void checkTimelineEdit(const Json& project, const Json& consumption) {
    Json probe = Json::object();
    probe["schemaVersion"] = schemaOf(project, 24);
    probe["consumption"] = Json::object();
    probe["consumption"]["timeline"] = jsonAt(consumption, "timeline");
    validateConsumptionTimeline(probe, false);
}

void checkGgvEdit(const Json& section) { validateGgvSection(section, false); }

void checkGgvEdit(const Json& section, std::size_t changedUnit) { validateGgvSectionAfterEdit(section, changedUnit); }

}  // namespace vantero
