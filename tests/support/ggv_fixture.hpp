#pragma once
// A shared-supply unit as the GGV tests list them.
#include <string>

#include "document/json.hpp"

namespace vantero::testing_support {

inline Json ggvUnit(const std::string& id, double annualKwh, bool participating = true) {
    return Json::object({{"id", id},
                         {"name", "Wohnung " + id},
                         {"annualKwh", annualKwh},
                         {"participating", participating},
                         {"weight", 1},
                         {"retailPriceCt", 38.0}});
}

}  // namespace vantero::testing_support
