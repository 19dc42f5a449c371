/*
 * Builds the price status record from the confirmation check and the list of missing prices. A
 * confirmed project has an empty list, but an empty list alone can still mean unconfirmed prices.
 */
#include "engine/energy/price_status_summary.hpp"

#include "engine/energy/price_status.hpp"

namespace vantero {

Json describePriceStatus(const Json& project) {
    const bool complete = arePricesConfirmed(project);
    Json missing = Json::array();
    for (const auto& item : listMissingPrices(project)) missing.push_back(item);
    Json status = Json::object();
    status["complete"] = complete;
    status["label"] = complete ? "Preise vollständig bestätigt" : "Preise offen";
    status["missing"] = std::move(missing);
    status["message"] = kPricesOpenMessage;
    return status;
}

}  // namespace vantero
