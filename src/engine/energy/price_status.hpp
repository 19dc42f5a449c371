#pragma once
// Whether the project's prices are complete and confirmed for exactly the
// cost state that was reviewed: the cost fingerprint and the missing prices.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The extra cost keys of a ground park (groundPark.costs) with their
// labels, in the order the checks and the result rows name them.
struct ParkCostLabel {
    const char* key;
    const char* label;
};
extern const std::array<ParkCostLabel, 6> kGroundParkCostLabels;

// battery.enabled is true and economics.fullFeedIn is not true.
bool isBatteryCounted(const Json& project);
// A ground park whose contract kind is "market".
bool isGroundParkMarketContract(const Json& project);
// moduleKeys × unitCost + accessoryCost; none when a cost is missing.
std::optional<double> optimizerTotalCost(const Json& optimizer);

// "Parkspeicher: <key> ausdrücklich erfassen (auch 0)" per missing cost of
// an enabled park storage under a market contract.
std::vector<std::string> listMissingParkStorageCosts(const Json& project);
// Every missing or unconfirmable price as a German label; empty when complete.
std::vector<std::string> listMissingPrices(const Json& project);
// Lower-case hex SHA-256 over what the price review vouches for.
std::string computeCostFingerprint(const Json& project);
// No price missing and economics.priceReview equals the cost fingerprint.
bool arePricesConfirmed(const Json& project);
// {complete, label, missing, message} of the project's price state.
Json describePriceStatus(const Json& project);

// Stores the confirmation of the project's prices (the cost fingerprint);
// fails while a price is missing.
void confirmPriceReview(Json& project);
// Clears the confirmation of a derived project and confirms it again only
// when the source was confirmed and the copy misses no price.
void refreshPriceReview(const Json& source, Json& derived);

}  // namespace vantero
