#include "engine/energy/invest_sums.hpp"

#include <cmath>
#include <cstdint>

#include "document/offer_items.hpp"

namespace vantero {

Json sumItemsByInvestCategory(const Json& items) {
    validateOfferItems(items);
    // Whole cents are added as integers, so a sum of many lines carries no
    // binary rounding residue (0.10 + 0.20 is 0.30, not 0.30000000000000004).
    std::int64_t investCents = 0, batteryCents = 0, otherCents = 0;
    for (const Json& item : items) {
        const double amount = readNumber(jsonAt(item, "price")) * readNumber(jsonAt(item, "quantity"));
        // std::round takes halves away from zero; the tiny addend lifts
        // amounts such as 1.005 that sit a hair below the half in binary.
        const auto cents = static_cast<std::int64_t>(std::round((amount + 2.220446049250313e-16) * 100.0));
        const Json& category = jsonAt(item, "category");
        if (textIs(category, "battery")) {
            batteryCents += cents;
        } else if (textIs(category, "other")) {
            otherCents += cents;
        } else {
            investCents += cents;
        }
    }
    Json sums = Json::object();
    sums["invest"] = static_cast<double>(investCents) / 100.0;
    sums["investBattery"] = static_cast<double>(batteryCents) / 100.0;
    sums["investOther"] = static_cast<double>(otherCents) / 100.0;
    for (const char* key : {"invest", "investBattery", "investOther"}) {
        requireNumberInRange(sums[key], "Positionssumme", Json(0.0), Json(10000000.0));
    }
    return sums;
}

}  // namespace vantero
