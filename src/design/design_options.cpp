#include "design/design_options.hpp"

namespace vantero {

namespace {

struct OptionRule {
    const char* key;
    const char* label;
    double min;
    double max;
    bool integer;
};

// Real bounds, so that the messages read "1.0 bis 4.0" even for the count.
constexpr OptionRule kOptionRules[] = {
    {"minCellTemp", "Minimale Zelltemperatur", -50.0, 25.0, false},
    {"maxCellTemp", "Maximale Zelltemperatur", 25.0, 100.0, false},
    {"currentFactor", "Stromfaktor inkl. Mehrertrag / Toleranz", 1.0, 2.0, false},
    {"voltageFactor", "Spannungsreserve", 1.0, 1.3, false},
    {"maxInverters", "Maximale Geräteanzahl", 1.0, 4.0, true},
};

}  // namespace

Json defaultDesignOptions() {
    return Json::object({{"minCellTemp", -15.0},
                         {"maxCellTemp", 70.0},
                         {"currentFactor", 1.25},
                         {"voltageFactor", 1.03},
                         {"maxInverters", 4},
                         {"phases", 3},
                         {"hybrid", false}});
}

void validateDesignOptions(const Json& options) {
    for (const OptionRule& rule : kOptionRules) {
        requireNumberInRange(jsonAt(options, rule.key), rule.label, Json(rule.min), Json(rule.max), rule.integer);
    }
    const Json& phases = jsonAt(options, "phases");
    requireCondition((numberIs(phases, 1) || numberIs(phases, 3)) && jsonAt(options, "hybrid").is_boolean(),
                     "Netzphasen / Hybridwahl ungültig.");
}

}  // namespace vantero
