#pragma once
// The choices made on "Verschaltung" before anything is adopted, kept in the
// project so that leaving the page or reopening the project loses none:
//
// `designChoices` (project key; JSON object; absent while nothing was chosen)
//   `options`      the design options of the next proposal run (the keys of
//                  defaultDesignOptions; a cleared field holds null)
//   `optionsBasis` the adopted design's options when they were set: options
//                  adopted since win over them
//   `moduleId`     the catalog module chosen for the next run
//   `moduleBasis`  [adopted module id, planner module id] when it was chosen:
//                  another module adopted or planned since wins over it
//   `battery`      the pair of "Speicher & Wechselrichter prüfen" under test:
//                  `inverterId`, `batteryId`, `inverterFirmware`,
//                  `batteryFirmware`, `verificationNote` (texts ≤ 2000),
//                  `ruleStamp` (≤ 100000), `conditionsConfirmed` (bool)
//
// A choice is no adoption: the plan reads `electrical` and `batterySelection`
// only. Adopting a proposal takes the options and the module over, adopting a
// combination takes the pair over; each then leaves its part of the record.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kDesignChoicesKey = "designChoices";

// Nothing when the record holds; otherwise the first broken rule.
void validateDesignChoices(const Json& record);

// The stored part (options, moduleId, battery), null when absent.
const Json& storedDesignChoice(const Json& project, const char* part);

// A copy of project with the part set (null value: taken out); the record
// goes when it holds nothing any more.
Json withDesignChoice(const Json& project, const char* part, Json value);
void setDesignChoice(Json& project, const char* part, Json value);

}  // namespace vantero
