/*
 * Holds the defaults and bounds of the design options and checks them in two strengths.
 * validateDesignOptions wants every option filled in and valid, as a run needs it;
 * validateHeldDesignOptions accepts missing and null fields but no foreign keys. Both use the same
 * table of numeric rules, while phases and hybrid are checked by hand in each path, so a change
 * there has to be made twice.
 */
#include "design/design_options.hpp"

namespace vantero {

namespace {

// One numeric option with its bounds; label is the name used in messages. The two cell temperature
// ranges meet at 25, so a valid minimum cannot exceed a valid maximum and no cross-check is
// needed.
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

// These keys are also the list of keys validateHeldDesignOptions accepts. A new option added here
// needs its rule in designOptionRefusal too, or it passes there unchecked.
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

void validateHeldDesignOptions(const Json& options) {
    requireCondition(options.is_object(), "Auslegungsoptionen ungültig.");
    const Json defaults = defaultDesignOptions();
    for (const auto& [key, value] : options.items()) {
        // Comes before the refusal test, because designOptionRefusal returns an empty text for a
        // key it does not know.
        requireCondition(defaults.contains(key), "Auslegungsoptionen ungültig.");
        const std::string refusal = designOptionRefusal(key, value);
        requireCondition(refusal.empty(), refusal);
    }
}

std::string designOptionRefusal(const std::string& key, const Json& value) {
    if (value.is_null()) return {};
    try {
        for (const OptionRule& rule : kOptionRules) {
            if (key == rule.key) {
                requireNumberInRange(value, rule.label, Json(rule.min), Json(rule.max), rule.integer);
                return {};
            }
        }
        if (key == "phases") {
            requireCondition(numberIs(value, 1) || numberIs(value, 3), "Netzphasen / Hybridwahl ungültig.");
        } else if (key == "hybrid") {
            requireCondition(value.is_boolean(), "Netzphasen / Hybridwahl ungültig.");
        }
    } catch (const FormatError& error) {
        // Turns the thrown rule into a text for the caller; validateHeldDesignOptions throws that
        // same sentence again.
        return error.what();
    }
    return {};
}

}  // namespace vantero
