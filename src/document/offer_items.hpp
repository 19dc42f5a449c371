#pragma once
#include "document/json.hpp"

namespace vantero {

// The adopted offer positions (`offerItems`): at most 100 catalog articles,
// each with a confirmed price and a quantity.
void validateOfferItems(const Json& items);

}  // namespace vantero
